// Broad phase: the static grid, the sweep over loose colliders and the pair rules.
#include "engine/physics/WorldState.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>

namespace wh::physics::detail {
namespace {

// Queries covering more cells than this scan the grid's members instead.
constexpr int64_t MaxQueryCells = 512;

// The grid never has more cells than this many per member (or than MinCells); sparse levels get larger
// cells instead.
constexpr double CellsPerMember = 8;
constexpr double MinCells = 4096;
constexpr size_t MaxLevels = 12;

// The cell along `axis` holding v, clamped to the level: insertion and queries agree on it. (Truncation is
// the floor here, the value being positive; it spares a call to floorf.)
inline int32_t CellOf(const Grid& g, const GridLevel& level, float v, int axis) {
    const float c = (v - g.Origin[axis]) * level.InverseCellSize[axis];
    const int32_t last = level.Cells[axis] - 1;
    if (!(c > 0)) return 0;
    if (c >= static_cast<float>(last)) return last;
    return static_cast<int32_t>(c);
}

size_t CellIndex(const GridLevel& level, int32_t x, int32_t y, int32_t z) {
    return level.FirstCell +
           (static_cast<size_t>(z) * static_cast<size_t>(level.Cells[1]) + static_cast<size_t>(y)) *
               static_cast<size_t>(level.Cells[0]) +
           static_cast<size_t>(x);
}

size_t CellCount(const GridLevel& level) {
    return static_cast<size_t>(level.Cells[0]) * static_cast<size_t>(level.Cells[1]) *
           static_cast<size_t>(level.Cells[2]);
}

bool Fits(const GridLevel& level, const Aabb& b) {
    for (int axis = 0; axis < 3; ++axis)
        if (level.Cells[axis] > 1 && !((b.Max[axis] - b.Min[axis]) * 0.5f <= level.CellSize)) return false;
    return true;
}

void PushCandidate(WorldState& w, int32_t a, uint32_t serialA, int32_t b, uint32_t serialB, PairKind kind) {
    if (serialA > serialB) {
        std::swap(a, b);
        std::swap(serialA, serialB);
    }
    w.Candidates.push_back({(static_cast<uint64_t>(serialA) << 32) | serialB, a, b, kind});
}

void Emit(WorldState& w, int32_t a, int32_t b) {
    PairKind kind;
    if (!Classify(w, a, b, kind)) return;
    PushCandidate(w, a, w.Proxies[static_cast<size_t>(a)].Serial, b, w.Proxies[static_cast<size_t>(b)].Serial,
                  kind);
}

// Classify for a body's collider against a grid member (static, so of no body and never joined).
bool ClassifyWithStatic(const WorldState& w, const Proxy& body, const GridMember& m, PairKind& kind) {
    if (!w.Meet(body.Layer, m.Layer)) return false;
    if (body.Params.IsTrigger || m.Trigger) {
        kind = PairKind::Trigger;
        return true;
    }
    if (w.MotionOf(body) != Motion::Dynamic) return false;
    kind = PairKind::Collision;
    return true;
}

// The slots whose bounds overlap a query box, gathered without a branch per slot (most do not overlap).
struct SlotScan {
    const float *MinX, *MinY, *MinZ, *MaxX, *MaxY, *MaxZ;
    Aabb Box;
    uint32_t* Hits; // room for every slot: a query scans each at most once
    size_t Count = 0;

    SlotScan(Grid& g, const Aabb& box)
        : MinX(g.Min[0].data()), MinY(g.Min[1].data()), MinZ(g.Min[2].data()), MaxX(g.Max[0].data()),
          MaxY(g.Max[1].data()), MaxZ(g.Max[2].data()), Box(box), Hits(g.Hits.data()) {}

    void Scan(size_t begin, size_t end) {
        size_t n = Count;
        for (size_t i = begin; i < end; ++i) {
            Hits[n] = static_cast<uint32_t>(i);
            n +=
                static_cast<size_t>((MinX[i] <= Box.Max.x) & (Box.Min.x <= MaxX[i]) & (MinZ[i] <= Box.Max.z) &
                                    (Box.Min.z <= MaxZ[i]) & (MinY[i] <= Box.Max.y) & (Box.Min.y <= MaxY[i]));
        }
        Count = n;
    }
};

// Sorts the candidates by key. Past a handful, a radix sort by bytes, skipping the bytes every key shares
// (the serials' high ones, mostly): a few passes with no comparison to mispredict. Keys are unique, so any
// sort gives the same order.
void SortCandidates(WorldState& w) {
    std::vector<Candidate>& list = w.Candidates;
    if (list.size() < 48) {
        std::sort(list.begin(), list.end(),
                  [](const Candidate& a, const Candidate& b) { return a.Key < b.Key; });
        return;
    }
    std::vector<Candidate>& spare = w.CandidateSpare;
    spare.resize(list.size());
    uint64_t common = ~uint64_t(0), any = 0;
    for (const Candidate& c : list) {
        common &= c.Key;
        any |= c.Key;
    }
    const uint64_t varying = common ^ any;
    for (int shift = 0; shift < 64; shift += 8) {
        if (((varying >> shift) & 0xFF) == 0) continue;
        std::array<uint32_t, 257> start{};
        for (const Candidate& c : list) ++start[((c.Key >> shift) & 0xFF) + 1];
        for (size_t i = 0; i < 256; ++i) start[i + 1] += start[i];
        for (const Candidate& c : list) spare[start[(c.Key >> shift) & 0xFF]++] = c;
        list.swap(spare);
    }
}

void QueryLevel(const Grid& g, const GridLevel& level, SlotScan& scan) {
    const size_t first = g.CellStart[level.FirstCell], last = g.CellStart[level.FirstCell + CellCount(level)];
    if (first == last) return;
    int32_t lo[3], hi[3];
    int64_t count = 1;
    for (int axis = 0; axis < 3; ++axis) {
        lo[axis] = CellOf(g, level, scan.Box.Min[axis] - level.Reach[axis], axis);
        hi[axis] = CellOf(g, level, scan.Box.Max[axis] + level.Reach[axis], axis);
        count *= int64_t(hi[axis]) - lo[axis] + 1;
    }
    if (count > MaxQueryCells) {
        scan.Scan(first, last);
        return;
    }
    for (int32_t z = lo[2]; z <= hi[2]; ++z)
        for (int32_t y = lo[1]; y <= hi[1]; ++y) {
            const size_t row = CellIndex(level, 0, y, z);
            scan.Scan(g.CellStart[row + static_cast<size_t>(lo[0])],
                      g.CellStart[row + static_cast<size_t>(hi[0]) + 1]);
        }
}

void QueryGrid(WorldState& w, int32_t query) {
    Grid& g = w.StaticGrid;
    if (g.Members.empty()) return;
    const Proxy& q = w.Proxies[static_cast<size_t>(query)];
    const Aabb& box = q.SweptBounds;
    for (int axis = 0; axis < 3; ++axis)
        if (box.Max[axis] < g.Origin[axis] || box.Min[axis] > g.Top[axis]) return;
    SlotScan scan(g, box);
    for (const GridLevel& level : g.Levels) QueryLevel(g, level, scan);
    for (size_t k = 0; k < scan.Count; ++k) {
        const GridMember& m = g.Members[scan.Hits[k]];
        PairKind kind;
        if (ClassifyWithStatic(w, q, m, kind)) PushCandidate(w, query, q.Serial, m.Proxy, m.Serial, kind);
    }
}

// The grid's lists are sized for every live collider of the world, not only for this rebuild's members:
// loose static colliders settle and join the grid later, in play (pickups that stop moving), and the
// rebuild that takes them in then finds room. The first rebuild comes when a level's colliders have
// settled, at its spawn. Each level is at least four times coarser than the last along two axes, so all
// levels together hold at most 16/15 of the finest level's cells.
void ReserveForEveryCollider(WorldState& w) {
    Grid& g = w.StaticGrid;
    const size_t colliders = w.Proxies.size() - w.FreeProxies.size();
    for (std::vector<float>* list : {&g.Min[0], &g.Min[1], &g.Min[2], &g.Max[0], &g.Max[1], &g.Max[2]})
        list->reserve(colliders);
    g.Members.reserve(colliders);
    g.Hits.reserve(colliders);
    g.Levels.reserve(MaxLevels);
    w.GridScratch.reserve(colliders);
    w.GridCellOf.reserve(colliders);
    w.SortKeys.reserve(colliders);
    const double finest = std::max(MinCells, CellsPerMember * static_cast<double>(colliders));
    const size_t cells = static_cast<size_t>(finest * 16 / 15) + MaxLevels + 1;
    g.CellStart.reserve(cells);
    w.GridCursor.reserve(cells);
}

} // namespace

bool WorldState::Meet(int32_t layerA, int32_t layerB) const {
    if (layerA < 0 || layerA >= LayerCount || layerB < 0 || layerB >= LayerCount) return false;
    return (Masks[static_cast<size_t>(layerA)] >> layerB) & 1u;
}

void LeaveGrid(WorldState& w, int32_t proxy) {
    Proxy& p = w.Proxies[static_cast<size_t>(proxy)];
    if (p.Where != Tier::Grid) return;
    Grid& g = w.StaticGrid;
    const auto slot = static_cast<size_t>(p.GridSlot);
    g.Members[slot].Proxy = -1;
    for (int axis = 0; axis < 3; ++axis) {
        g.Min[axis][slot] = std::numeric_limits<float>::infinity();
        g.Max[axis][slot] = -std::numeric_limits<float>::infinity();
    }
    p.GridSlot = -1;
    p.Where = Tier::None;
    ++g.Stale;
}

bool GridCopyCurrent(const WorldState& w, const Proxy& p) {
    const GridMember& m = w.StaticGrid.Members[static_cast<size_t>(p.GridSlot)];
    return m.Layer == p.Layer && m.Trigger == p.Params.IsTrigger;
}

void MakeLoose(WorldState& w, int32_t proxy) {
    LeaveGrid(w, proxy);
    Proxy& p = w.Proxies[static_cast<size_t>(proxy)];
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
    if (!w.Meet(pa.Layer, pb.Layer)) return false;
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
    ReserveForEveryCollider(w);
    // The members that stayed, then the loose static colliders that settled; those leave the loose list.
    std::vector<int32_t>& members = w.GridScratch;
    members.clear();
    for (const GridMember& m : g.Members)
        if (m.Proxy >= 0) members.push_back(m.Proxy);
    for (size_t i = 0; i < w.Loose.size();) {
        const int32_t m = w.Loose[i];
        const Proxy& p = w.Proxies[static_cast<size_t>(m)];
        if (p.Body < 0 && p.StableSteps >= SettleSteps) {
            DropLoose(w, m); // swaps the last loose proxy into slot i
            members.push_back(m);
        } else {
            ++i;
        }
    }
    g.Members.clear();
    for (int axis = 0; axis < 3; ++axis) {
        g.Min[axis].clear();
        g.Max[axis].clear();
    }
    g.Stale = 0;
    g.CellStart.clear();
    g.Levels.clear();
    if (members.empty()) return;
    w.SortKeys.clear();
    for (int32_t m : members) {
        const Proxy& p = w.Proxies[static_cast<size_t>(m)];
        const Vector3 size = p.Bounds.Max - p.Bounds.Min;
        w.SortKeys.push_back(std::max(size.x, std::max(size.y, size.z)));
    }
    // The finest cells are the median member's size: a query then scans little more than the members near
    // it, and members up to twice that size go in them.
    auto middle = w.SortKeys.begin() + static_cast<std::ptrdiff_t>(w.SortKeys.size() / 2);
    std::nth_element(w.SortKeys.begin(), middle, w.SortKeys.end());
    float cellSize = std::max(0.25f, std::min(100.0f, *middle));
    Aabb all = w.Proxies[static_cast<size_t>(members[0])].Bounds;
    for (int32_t m : members) {
        const Aabb& b = w.Proxies[static_cast<size_t>(m)].Bounds;
        all.Min = glm::min(all.Min, b.Min);
        all.Max = glm::max(all.Max, b.Max);
    }
    g.Origin = all.Min;
    g.Top = all.Max;
    const double cap = std::max(MinCells, CellsPerMember * static_cast<double>(members.size()));
    auto cellsFor = [&](float size, int32_t cells[3]) {
        double total = 1;
        for (int axis = 0; axis < 3; ++axis) {
            double n = std::floor(static_cast<double>(all.Max[axis] - all.Min[axis]) / size) + 1;
            if (!(n >= 1)) n = 1; // not a number: bounds or cells at infinity
            cells[axis] = static_cast<int32_t>(std::min(n, 1.0e6));
            total *= static_cast<double>(cells[axis]);
        }
        return total;
    };
    for (int attempt = 0; attempt < 64; ++attempt) {
        int32_t cells[3];
        const double total = cellsFor(cellSize, cells);
        if (total <= cap) break;
        cellSize *= static_cast<float>(std::max(1.05, std::cbrt(total / cap)));
    }
    // Levels up to one of a single cell, which takes every member still too large. An axis only a few cells
    // across prunes next to nothing (a level's height, often): one cell there keeps a member from being
    // pushed up a level by its size along it.
    size_t cellTotal = 0;
    for (;;) {
        GridLevel level;
        level.CellSize = cellSize;
        cellsFor(cellSize, level.Cells);
        // Bounds at infinity (or a runaway hierarchy) get the single cell at once.
        const bool last = g.Levels.size() + 1 == MaxLevels || !std::isfinite(all.Max.x - all.Min.x) ||
                          !std::isfinite(all.Max.y - all.Min.y) || !std::isfinite(all.Max.z - all.Min.z);
        bool single = true;
        for (int axis = 0; axis < 3; ++axis) {
            if (level.Cells[axis] <= 3 || last) level.Cells[axis] = 1;
            level.InverseCellSize[axis] = level.Cells[axis] == 1 ? 0.0f : 1 / cellSize;
            single = single && level.Cells[axis] == 1;
        }
        level.FirstCell = cellTotal;
        cellTotal += CellCount(level);
        g.Levels.push_back(level);
        if (single) break;
        cellSize *= 4;
    }
    // A counting sort of the members into the cells of their centres on the finest level they fit.
    g.CellStart.assign(cellTotal + 1, 0);
    w.GridCellOf.clear();
    for (int32_t m : members) {
        const Aabb& b = w.Proxies[static_cast<size_t>(m)].Bounds;
        size_t at = 0;
        while (!Fits(g.Levels[at], b)) ++at; // the top level fits all
        GridLevel& level = g.Levels[at];
        const Vector3 c = (b.Min + b.Max) * 0.5f;
        const size_t cell =
            CellIndex(level, CellOf(g, level, c.x, 0), CellOf(g, level, c.y, 1), CellOf(g, level, c.z, 2));
        w.GridCellOf.push_back(static_cast<uint32_t>(cell));
        ++g.CellStart[cell + 1];
        for (int axis = 0; axis < 3; ++axis)
            if (level.Cells[axis] > 1)
                level.Reach[axis] = std::max(level.Reach[axis], (b.Max[axis] - b.Min[axis]) * 0.5f);
    }
    // A hair more, so that rounding in a centre or a query bound never loses a cell.
    for (GridLevel& level : g.Levels)
        for (int axis = 0; axis < 3; ++axis)
            if (level.Cells[axis] > 1) level.Reach[axis] += level.CellSize / 64;
    for (size_t c = 0; c < cellTotal; ++c) g.CellStart[c + 1] += g.CellStart[c];
    const size_t slots = members.size();
    g.Members.resize(slots);
    g.Hits.resize(slots);
    for (int axis = 0; axis < 3; ++axis) {
        g.Min[axis].resize(slots);
        g.Max[axis].resize(slots);
    }
    w.GridCursor.assign(g.CellStart.begin(), g.CellStart.end() - 1);
    for (size_t i = 0; i < members.size(); ++i) {
        const int32_t m = members[i];
        Proxy& p = w.Proxies[static_cast<size_t>(m)];
        const size_t slot = w.GridCursor[w.GridCellOf[i]]++;
        g.Members[slot] = {m, p.Serial, p.Layer, p.Params.IsTrigger};
        for (int axis = 0; axis < 3; ++axis) {
            g.Min[axis][slot] = p.Bounds.Min[axis];
            g.Max[axis][slot] = p.Bounds.Max[axis];
        }
        p.Where = Tier::Grid;
        p.GridSlot = static_cast<int32_t>(slot);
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
    const size_t kept = w.Sweep.size();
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
    // The order (key, then slot) is total, so either sort gives the same list. An insertion sort is near
    // linear on last step's order; a list mostly new (a level just loaded) would make it quadratic.
    auto before = [axis](const SweepEntry& a, const SweepEntry& b) {
        const float ka = a.Bounds.Min[axis], kb = b.Bounds.Min[axis];
        return ka < kb || (ka == kb && a.Proxy < b.Proxy);
    };
    if (w.Sweep.size() - kept > 32 + w.Sweep.size() / 16) {
        std::sort(w.Sweep.begin(), w.Sweep.end(), before);
    } else {
        for (size_t i = 1; i < w.Sweep.size(); ++i) {
            const SweepEntry e = w.Sweep[i];
            size_t j = i;
            for (; j > 0 && before(e, w.Sweep[j - 1]); --j) w.Sweep[j] = w.Sweep[j - 1];
            w.Sweep[j] = e;
        }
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
    SortCandidates(w);
}

} // namespace wh::physics::detail
