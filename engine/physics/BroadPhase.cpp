// Broad phase: the static grid, the sweep over loose colliders and the pair rules.
#include "engine/physics/WorldState.h"

#include "engine/core/Log.h"
#include "engine/scene/SceneObject.h"

#include <algorithm>
#include <cmath>

namespace wh::physics::detail {
namespace {

// Queries covering more cells than this scan the grid's members instead.
constexpr int64_t MaxQueryCells = 512;
// Colliders covering more cells than this are kept out of the cells and tested against every query.
constexpr int64_t MaxItemCells = 64;

int32_t CellOf(float v, float cellSize) {
    const float c = std::floor(v / cellSize);
    return static_cast<int32_t>(std::max(-1.0e9f, std::min(1.0e9f, c)));
}

uint32_t HashCell(int32_t x, int32_t y, int32_t z) {
    return (static_cast<uint32_t>(x) * 73856093u) ^ (static_cast<uint32_t>(y) * 19349663u) ^
           (static_cast<uint32_t>(z) * 83492791u);
}

const GridCell* FindCell(const Grid& g, int32_t x, int32_t y, int32_t z) {
    if (g.Table.empty()) return nullptr;
    const size_t mask = g.Table.size() - 1;
    for (size_t i = HashCell(x, y, z) & mask;; i = (i + 1) & mask) {
        const GridCell& c = g.Table[i];
        if (!c.Used) return nullptr;
        if (c.X == x && c.Y == y && c.Z == z) return &c;
    }
}

void Emit(WorldState& w, int32_t a, int32_t b) {
    PairKind kind;
    if (!Classify(w, a, b, kind)) return;
    const Proxy& pa = w.Proxies[static_cast<size_t>(a)];
    const Proxy& pb = w.Proxies[static_cast<size_t>(b)];
    if (pa.Serial > pb.Serial) std::swap(a, b);
    const uint32_t lo = std::min(pa.Serial, pb.Serial), hi = std::max(pa.Serial, pb.Serial);
    w.Candidates.push_back({(static_cast<uint64_t>(lo) << 32) | hi, a, b, kind});
}

void QueryGrid(WorldState& w, int32_t query) {
    const Grid& g = w.StaticGrid;
    if (g.Members.empty()) return;
    const Aabb box = w.Proxies[static_cast<size_t>(query)].SweptBounds;
    auto test = [&](const GridItem& item) {
        if (item.Bounds.Overlaps(box) && w.Proxies[static_cast<size_t>(item.Proxy)].Where == Tier::Grid)
            Emit(w, query, item.Proxy);
    };
    const float size = g.CellSize;
    const int32_t x0 = CellOf(box.Min.x, size), x1 = CellOf(box.Max.x, size);
    const int32_t y0 = CellOf(box.Min.y, size), y1 = CellOf(box.Max.y, size);
    const int32_t z0 = CellOf(box.Min.z, size), z1 = CellOf(box.Max.z, size);
    const int64_t cells = (int64_t(x1) - x0 + 1) * (int64_t(y1) - y0 + 1) * (int64_t(z1) - z0 + 1);
    if (cells > MaxQueryCells) {
        for (int32_t m : g.Members) {
            const Proxy& p = w.Proxies[static_cast<size_t>(m)];
            if (p.Where == Tier::Grid && p.Bounds.Overlaps(box)) Emit(w, query, m);
        }
        return;
    }
    for (int32_t x = x0; x <= x1; ++x)
        for (int32_t y = y0; y <= y1; ++y)
            for (int32_t z = z0; z <= z1; ++z) {
                const GridCell* c = FindCell(g, x, y, z);
                if (!c) continue;
                for (uint32_t i = c->Start; i < c->Start + c->Count; ++i) {
                    const GridItem& item = g.Items[i];
                    if (!item.Bounds.Overlaps(box)) continue;
                    // A member sits in every cell it covers; the pair is taken in the one cell that holds
                    // the low corner of the overlap, so it comes once without marks on the proxies.
                    const Vector3 corner = glm::max(item.Bounds.Min, box.Min);
                    if (CellOf(corner.x, size) != x || CellOf(corner.y, size) != y ||
                        CellOf(corner.z, size) != z)
                        continue;
                    if (w.Proxies[static_cast<size_t>(item.Proxy)].Where == Tier::Grid)
                        Emit(w, query, item.Proxy);
                }
            }
    for (const GridItem& item : g.Oversized) test(item);
}

// The object's layer as it is now; a layer outside 0..31 meets nothing and is reported once.
int LayerOf(const Proxy& p) {
    const scene::SceneObject& object = p.Owner->Object();
    const int layer = object.Layer();
    if ((layer < 0 || layer >= LayerCount) && !p.WarnedLayer) {
        p.WarnedLayer = true;
        Log::Warning(
            Format("physics: object \"%s\" is on layer %d, outside 0..31; its colliders meet nothing",
                   object.Name().c_str(), layer));
    }
    return layer;
}

} // namespace

bool WorldState::Meet(const Proxy& a, const Proxy& b) const {
    const int la = LayerOf(a), lb = LayerOf(b);
    if (la < 0 || la >= LayerCount || lb < 0 || lb >= LayerCount) return false;
    return (Masks[static_cast<size_t>(la)] >> lb) & 1u;
}

void MakeLoose(WorldState& w, int32_t proxy) {
    Proxy& p = w.Proxies[static_cast<size_t>(proxy)];
    if (p.Where == Tier::Grid) ++w.StaticGrid.Stale;
    p.Where = Tier::Loose;
    p.StableSteps = 0;
    if (p.LooseIndex >= 0) return;
    p.LooseIndex = static_cast<int32_t>(w.Loose.size());
    w.Loose.push_back(proxy);
}

void DropLoose(WorldState& w, int32_t proxy) {
    Proxy& p = w.Proxies[static_cast<size_t>(proxy)];
    if (p.LooseIndex < 0) return;
    const int32_t last = w.Loose.back();
    w.Loose[static_cast<size_t>(p.LooseIndex)] = last;
    w.Proxies[static_cast<size_t>(last)].LooseIndex = p.LooseIndex;
    w.Loose.pop_back();
    p.LooseIndex = -1;
}

bool Classify(const WorldState& w, int32_t a, int32_t b, PairKind& kind) {
    const Proxy& pa = w.Proxies[static_cast<size_t>(a)];
    const Proxy& pb = w.Proxies[static_cast<size_t>(b)];
    if (pa.Body >= 0 && pa.Body == pb.Body) return false;
    if (!w.Meet(pa, pb)) return false;
    const Motion ma = w.MotionOf(pa), mb = w.MotionOf(pb);
    if (pa.Params.IsTrigger || pb.Params.IsTrigger) {
        if (ma == Motion::Static && mb == Motion::Static) return false;
        kind = PairKind::Trigger;
        return true;
    }
    if (ma != Motion::Dynamic && mb != Motion::Dynamic) return false;
    if (pa.Body >= 0 && pb.Body >= 0 && !w.JoinedBodies.empty()) {
        const uint64_t lo = static_cast<uint64_t>(std::min(pa.Body, pb.Body));
        const uint64_t hi = static_cast<uint64_t>(std::max(pa.Body, pb.Body));
        if (std::binary_search(w.JoinedBodies.begin(), w.JoinedBodies.end(), (lo << 32) | hi)) return false;
    }
    kind = PairKind::Collision;
    return true;
}

void RebuildGrid(WorldState& w) {
    Grid& g = w.StaticGrid;
    g.Items.clear();
    g.Oversized.clear();
    g.Stale = 0;
    w.GridBuild.clear();
    w.SortKeys.clear();
    // The members that stayed, then the loose static colliders that settled; those leave the loose list.
    size_t kept = 0;
    for (int32_t m : g.Members)
        if (const Proxy& p = w.Proxies[static_cast<size_t>(m)]; p.Owner && p.Where == Tier::Grid)
            g.Members[kept++] = m;
    g.Members.resize(kept);
    for (size_t i = 0; i < w.Loose.size();) {
        const int32_t m = w.Loose[i];
        const Proxy& p = w.Proxies[static_cast<size_t>(m)];
        if (p.Body < 0 && p.StableSteps >= SettleSteps) {
            DropLoose(w, m); // swaps the last loose proxy into slot i
            g.Members.push_back(m);
        } else {
            ++i;
        }
    }
    for (int32_t m : g.Members) {
        const Proxy& p = w.Proxies[static_cast<size_t>(m)];
        const Vector3 size = p.Bounds.Max - p.Bounds.Min;
        w.SortKeys.push_back(std::max(size.x, std::max(size.y, size.z)));
    }
    g.Table.clear();
    if (g.Members.empty()) return;
    // Cells twice the median size: most colliders cover one to eight cells whatever the level's scale.
    auto middle = w.SortKeys.begin() + static_cast<std::ptrdiff_t>(w.SortKeys.size() / 2);
    std::nth_element(w.SortKeys.begin(), middle, w.SortKeys.end());
    g.CellSize = std::max(0.25f, std::min(100.0f, *middle * 2));
    for (int32_t m : g.Members) {
        Proxy& p = w.Proxies[static_cast<size_t>(m)];
        p.Where = Tier::Grid;
        const int32_t x0 = CellOf(p.Bounds.Min.x, g.CellSize), x1 = CellOf(p.Bounds.Max.x, g.CellSize);
        const int32_t y0 = CellOf(p.Bounds.Min.y, g.CellSize), y1 = CellOf(p.Bounds.Max.y, g.CellSize);
        const int32_t z0 = CellOf(p.Bounds.Min.z, g.CellSize), z1 = CellOf(p.Bounds.Max.z, g.CellSize);
        const int64_t cells = (int64_t(x1) - x0 + 1) * (int64_t(y1) - y0 + 1) * (int64_t(z1) - z0 + 1);
        if (cells > MaxItemCells) {
            g.Oversized.push_back({p.Bounds, m});
            continue;
        }
        for (int32_t x = x0; x <= x1; ++x)
            for (int32_t y = y0; y <= y1; ++y)
                for (int32_t z = z0; z <= z1; ++z) w.GridBuild.push_back({x, y, z, m});
    }
    std::sort(w.GridBuild.begin(), w.GridBuild.end(), [](const GridEntry& a, const GridEntry& b) {
        if (a.X != b.X) return a.X < b.X;
        if (a.Y != b.Y) return a.Y < b.Y;
        if (a.Z != b.Z) return a.Z < b.Z;
        return a.Proxy < b.Proxy;
    });
    size_t distinct = 0;
    for (size_t i = 0; i < w.GridBuild.size(); ++i) {
        const GridEntry& e = w.GridBuild[i];
        if (i == 0 || e.X != w.GridBuild[i - 1].X || e.Y != w.GridBuild[i - 1].Y ||
            e.Z != w.GridBuild[i - 1].Z)
            ++distinct;
    }
    size_t size = 16;
    while (size < distinct * 2) size *= 2;
    g.Table.assign(size, GridCell{});
    g.Items.reserve(w.GridBuild.size());
    for (size_t i = 0; i < w.GridBuild.size();) {
        const GridEntry& e = w.GridBuild[i];
        size_t j = i;
        while (j < w.GridBuild.size() && w.GridBuild[j].X == e.X && w.GridBuild[j].Y == e.Y &&
               w.GridBuild[j].Z == e.Z) {
            const int32_t m = w.GridBuild[j++].Proxy;
            g.Items.push_back({w.Proxies[static_cast<size_t>(m)].Bounds, m});
        }
        size_t slot = HashCell(e.X, e.Y, e.Z) & (size - 1);
        while (g.Table[slot].Used) slot = (slot + 1) & (size - 1);
        g.Table[slot] = {e.X, e.Y, e.Z, static_cast<uint32_t>(i), static_cast<uint32_t>(j - i), true};
        i = j;
    }
}

void FindCandidates(WorldState& w) {
    w.Candidates.clear();
    Vector3 sum(0), sumSq(0);
    for (int32_t i : w.Loose) {
        const Proxy& p = w.Proxies[static_cast<size_t>(i)];
        const Vector3 c = (p.SweptBounds.Min + p.SweptBounds.Max) * 0.5f;
        sum += c;
        sumSq += c * c;
    }
    // Sweep along the axis over which the loose colliders spread most.
    const float n = static_cast<float>(w.Loose.size());
    const Vector3 variance = n > 0 ? sumSq / n - (sum / n) * (sum / n) : Vector3(0);
    int axis = 0;
    if (variance.y > variance[axis]) axis = 1;
    if (variance.z > variance[axis]) axis = 2;
    w.Sorted.assign(w.Loose.begin(), w.Loose.end());
    std::sort(w.Sorted.begin(), w.Sorted.end(), [&](int32_t a, int32_t b) {
        const float ka = w.Proxies[static_cast<size_t>(a)].SweptBounds.Min[axis];
        const float kb = w.Proxies[static_cast<size_t>(b)].SweptBounds.Min[axis];
        return ka < kb || (ka == kb && a < b);
    });
    for (size_t i = 0; i < w.Sorted.size(); ++i) {
        const int32_t a = w.Sorted[i];
        const Proxy& pa = w.Proxies[static_cast<size_t>(a)];
        const float end = pa.SweptBounds.Max[axis];
        for (size_t j = i + 1; j < w.Sorted.size(); ++j) {
            const int32_t b = w.Sorted[j];
            const Proxy& pb = w.Proxies[static_cast<size_t>(b)];
            if (pb.SweptBounds.Min[axis] > end) break;
            if (pa.Body < 0 && pb.Body < 0) continue;
            if (pa.SweptBounds.Overlaps(pb.SweptBounds)) Emit(w, a, b);
        }
    }
    for (int32_t a : w.Loose)
        if (w.Proxies[static_cast<size_t>(a)].Body >= 0) QueryGrid(w, a);
    std::sort(w.Candidates.begin(), w.Candidates.end(),
              [](const Candidate& a, const Candidate& b) { return a.Key < b.Key; });
}

} // namespace wh::physics::detail
