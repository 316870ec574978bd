// Broad phase: the static grid, the sweep over loose colliders and the pair rules.
#include "engine/physics/WorldState.h"

#include <algorithm>
#include <cmath>

namespace wh::physics::detail {
namespace {

// Queries covering more cells than this scan the grid's members instead.
constexpr int64_t MaxQueryCells = 512;
// Colliders covering more cells than this are kept out of the cells and tested against every query.
constexpr int64_t MaxItemCells = 64;

// The grid never has more cells than this many per member (or than MinCells); sparse levels get larger
// cells instead.
constexpr double CellsPerMember = 8;
constexpr double MinCells = 4096;
constexpr size_t CellsOfAColliderToCome = 8;

// The cell along `axis` holding v, clamped to the grid: insertion and queries agree on it.
// The cell along `axis` holding v, clamped to the grid: insertion and queries agree on it. (Truncation is
// the floor here, the value being positive; it spares a call to floorf.)
inline int32_t CellOf(const Grid& g, float v, int axis) {
    const float c = (v - g.Origin[axis]) * g.InverseCellSize[axis];
    const int32_t last = g.Cells[axis] - 1;
    if (!(c > 0)) return 0;
    if (c >= static_cast<float>(last)) return last;
    return static_cast<int32_t>(c);
}

// Overlap of two boxes without a branch per comparison: the grid tests many, and most fail.
inline bool OverlapsBranchless(const Aabb& a, const Aabb& b) {
    return ((a.Min.x <= b.Max.x) & (b.Min.x <= a.Max.x) & (a.Min.y <= b.Max.y) & (b.Min.y <= a.Max.y) &
            (a.Min.z <= b.Max.z) & (b.Min.z <= a.Max.z)) != 0;
}

struct CellRange {
    int32_t Lo[3], Hi[3];
    int64_t Count() const {
        return (int64_t(Hi[0]) - Lo[0] + 1) * (int64_t(Hi[1]) - Lo[1] + 1) * (int64_t(Hi[2]) - Lo[2] + 1);
    }
};

CellRange CellsOf(const Grid& g, const Aabb& box) {
    CellRange r;
    for (int axis = 0; axis < 3; ++axis) {
        r.Lo[axis] = CellOf(g, box.Min[axis], axis);
        r.Hi[axis] = CellOf(g, box.Max[axis], axis);
    }
    return r;
}

size_t CellIndex(const Grid& g, int32_t x, int32_t y, int32_t z) {
    return (static_cast<size_t>(z) * static_cast<size_t>(g.Cells[1]) + static_cast<size_t>(y)) *
               static_cast<size_t>(g.Cells[0]) +
           static_cast<size_t>(x);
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
    for (const GridItem& item : g.Oversized) test(item);
    if (g.Items.empty()) return;
    for (int axis = 0; axis < 3; ++axis)
        if (box.Max[axis] < g.Origin[axis] || box.Min[axis] > g.Top[axis]) return;
    const CellRange r = CellsOf(g, box);
    if (r.Count() > MaxQueryCells) {
        for (int32_t m : g.Members) {
            const Proxy& p = w.Proxies[static_cast<size_t>(m)];
            if (p.Where == Tier::Grid && p.Bounds.Overlaps(box)) Emit(w, query, m);
        }
        return;
    }
    for (int32_t z = r.Lo[2]; z <= r.Hi[2]; ++z)
        for (int32_t y = r.Lo[1]; y <= r.Hi[1]; ++y) {
            const size_t row = CellIndex(g, 0, y, z);
            for (int32_t x = r.Lo[0]; x <= r.Hi[0]; ++x) {
                const uint32_t end = g.CellStart[row + static_cast<size_t>(x) + 1];
                for (uint32_t i = g.CellStart[row + static_cast<size_t>(x)]; i < end; ++i) {
                    const GridItem& item = g.Items[i];
                    if (!OverlapsBranchless(item.Bounds, box)) continue;
                    // A member sits in every cell it covers; the pair is taken in the one cell that holds
                    // the low corner of the overlap, so it comes once without marks on the proxies.
                    const Vector3 corner = glm::max(item.Bounds.Min, box.Min);
                    if (CellOf(g, corner.x, 0) != x || CellOf(g, corner.y, 1) != y ||
                        CellOf(g, corner.z, 2) != z)
                        continue;
                    if (w.Proxies[static_cast<size_t>(item.Proxy)].Where == Tier::Grid)
                        Emit(w, query, item.Proxy);
                }
            }
        }
}

// The grid's lists are sized for every live collider of the world, not only for this rebuild's members:
// loose static colliders settle and join the grid later, in play (pickups that stop moving), and the
// rebuild that takes them in then finds room. The first rebuild comes when a level's colliders have
// settled, at its spawn. The lists of cells are bounded by the cell cap; the items are not (a member is
// listed in each cell it covers), so each collider not yet in the grid is given room for up to two cells
// along each axis: what one no larger than a cell covers (cells are twice the median collider).
size_t ReserveForEveryCollider(WorldState& w) {
    Grid& g = w.StaticGrid;
    const size_t colliders = w.Proxies.size() - w.FreeProxies.size();
    g.Members.reserve(colliders);
    g.Oversized.reserve(colliders);
    w.SortKeys.reserve(colliders);
    const double cells = std::max(MinCells, CellsPerMember * static_cast<double>(colliders));
    g.CellStart.reserve(static_cast<size_t>(cells) + 1);
    w.GridCursor.reserve(static_cast<size_t>(cells));
    return colliders;
}

} // namespace

bool WorldState::Meet(const Proxy& a, const Proxy& b) const {
    const int la = a.Layer, lb = b.Layer;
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
    const size_t colliders = ReserveForEveryCollider(w);
    g.Items.clear();
    g.Oversized.clear();
    g.Stale = 0;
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
    g.CellStart.clear();
    g.Cells[0] = g.Cells[1] = g.Cells[2] = 0;
    if (g.Members.empty()) return;
    // Cells twice the median size: most colliders cover one to eight cells whatever the level's scale.
    auto middle = w.SortKeys.begin() + static_cast<std::ptrdiff_t>(w.SortKeys.size() / 2);
    std::nth_element(w.SortKeys.begin(), middle, w.SortKeys.end());
    g.CellSize = std::max(0.25f, std::min(100.0f, *middle * 2));
    for (int32_t m : g.Members) w.Proxies[static_cast<size_t>(m)].Where = Tier::Grid;
    Aabb all = w.Proxies[static_cast<size_t>(g.Members[0])].Bounds;
    for (int32_t m : g.Members) {
        const Aabb& b = w.Proxies[static_cast<size_t>(m)].Bounds;
        all.Min = glm::min(all.Min, b.Min);
        all.Max = glm::max(all.Max, b.Max);
    }
    g.Origin = all.Min;
    const double cap = std::max(MinCells, CellsPerMember * static_cast<double>(g.Members.size()));
    for (int attempt = 0; attempt < 64; ++attempt) {
        double total = 1;
        for (int axis = 0; axis < 3; ++axis) {
            double n = std::floor(static_cast<double>(all.Max[axis] - all.Min[axis]) / g.CellSize) + 1;
            if (!(n >= 1)) n = 1; // not a number: bounds or cells at infinity
            g.Cells[axis] = static_cast<int32_t>(std::min(n, 1.0e6));
            total *= static_cast<double>(g.Cells[axis]);
        }
        if (total <= cap) break;
        g.CellSize *= static_cast<float>(std::max(1.05, std::cbrt(total / cap)));
    }
    // An axis only a few cells across prunes next to nothing (a level's height, often): one cell there keeps
    // members from being listed, and scanned, once per cell along it.
    g.Top = all.Max;
    for (int axis = 0; axis < 3; ++axis) {
        if (g.Cells[axis] <= 3) g.Cells[axis] = 1;
        g.InverseCellSize[axis] = g.Cells[axis] == 1 ? 0.0f : 1 / g.CellSize;
    }
    // A counting sort of the members into their cells; the largest stay out of the cells.
    const size_t cellCount = CellIndex(g, g.Cells[0] - 1, g.Cells[1] - 1, g.Cells[2] - 1) + 1;
    g.CellStart.assign(cellCount + 1, 0);
    auto eachCell = [&](const CellRange& r, auto&& fn) {
        for (int32_t z = r.Lo[2]; z <= r.Hi[2]; ++z)
            for (int32_t y = r.Lo[1]; y <= r.Hi[1]; ++y)
                for (int32_t x = r.Lo[0]; x <= r.Hi[0]; ++x) fn(CellIndex(g, x, y, z));
    };
    for (int32_t m : g.Members) {
        const Proxy& p = w.Proxies[static_cast<size_t>(m)];
        const CellRange r = CellsOf(g, p.Bounds);
        if (r.Count() > MaxItemCells)
            g.Oversized.push_back({p.Bounds, m});
        else
            eachCell(r, [&](size_t c) { ++g.CellStart[c + 1]; });
    }
    for (size_t c = 0; c < cellCount; ++c) g.CellStart[c + 1] += g.CellStart[c];
    const size_t listed = g.CellStart[cellCount];
    const size_t notMembers = colliders > g.Members.size() ? colliders - g.Members.size() : 0;
    g.Items.reserve(listed + CellsOfAColliderToCome * notMembers);
    g.Items.resize(listed);
    w.GridCursor.assign(g.CellStart.begin(), g.CellStart.end() - 1);
    for (int32_t m : g.Members) {
        const Proxy& p = w.Proxies[static_cast<size_t>(m)];
        const CellRange r = CellsOf(g, p.Bounds);
        if (r.Count() > MaxItemCells) continue;
        eachCell(r, [&](size_t c) { g.Items[w.GridCursor[c]++] = {p.Bounds, m}; });
    }
}

void FindCandidates(WorldState& w) {
    w.Candidates.clear();
    // The sweep list: last step's order first (mostly still in order, since things move little in a step),
    // then the loose proxies new to it; each proxy once.
    if (++w.SweepStamp == 0) { // wrapped round: no proxy may keep a stamp from before
        for (Proxy& p : w.Proxies) p.SweepStamp = 0;
        w.SweepStamp = 1;
    }
    const uint32_t stamp = w.SweepStamp;
    w.Sweep.clear();
    auto take = [&](int32_t i) {
        Proxy& p = w.Proxies[static_cast<size_t>(i)];
        if (p.LooseIndex < 0 || p.SweepStamp == stamp) return;
        p.SweepStamp = stamp;
        w.Sweep.push_back({p.SweptBounds, i, p.Body >= 0});
    };
    for (const SweepEntry& e : w.SweepOrder) take(e.Proxy);
    for (int32_t i : w.Loose) take(i);
    Vector3 sum(0), sumSq(0);
    for (const SweepEntry& e : w.Sweep) {
        const Vector3 c = (e.Bounds.Min + e.Bounds.Max) * 0.5f;
        sum += c;
        sumSq += c * c;
    }
    // Sweep along the axis over which the loose colliders spread most.
    const float n = static_cast<float>(w.Sweep.size());
    const Vector3 variance = n > 0 ? sumSq / n - (sum / n) * (sum / n) : Vector3(0);
    int axis = 0;
    if (variance.y > variance[axis]) axis = 1;
    if (variance.z > variance[axis]) axis = 2;
    // An insertion sort: near linear on last step's order, and the order (key, then slot) is total.
    auto before = [axis](const SweepEntry& a, const SweepEntry& b) {
        const float ka = a.Bounds.Min[axis], kb = b.Bounds.Min[axis];
        return ka < kb || (ka == kb && a.Proxy < b.Proxy);
    };
    for (size_t i = 1; i < w.Sweep.size(); ++i) {
        const SweepEntry e = w.Sweep[i];
        size_t j = i;
        for (; j > 0 && before(e, w.Sweep[j - 1]); --j) w.Sweep[j] = w.Sweep[j - 1];
        w.Sweep[j] = e;
    }
    for (size_t i = 0; i < w.Sweep.size(); ++i) {
        const SweepEntry& a = w.Sweep[i];
        const float end = a.Bounds.Max[axis];
        for (size_t j = i + 1; j < w.Sweep.size(); ++j) {
            const SweepEntry& b = w.Sweep[j];
            if (b.Bounds.Min[axis] > end) break;
            if (!a.HasBody && !b.HasBody) continue;
            if (a.Bounds.Overlaps(b.Bounds)) Emit(w, a.Proxy, b.Proxy);
        }
    }
    for (const SweepEntry& e : w.Sweep)
        if (e.HasBody) QueryGrid(w, e.Proxy);
    w.SweepOrder.swap(w.Sweep);
    std::sort(w.Candidates.begin(), w.Candidates.end(),
              [](const Candidate& a, const Candidate& b) { return a.Key < b.Key; });
}

} // namespace wh::physics::detail
