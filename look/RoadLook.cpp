/*
 * Dresses a spline as a road once, on start: a ground plane, then asphalt, edge lines and dashes
 * segment by segment, then trees on both sides. Build first works out how many pieces that takes
 * and gives up before creating anything if there are too many. All pieces hang under one holder
 * object whose transform cancels the road object's own. Tree placement comes from an integer hash,
 * so the same path and settings give the same scenery.
 */
#include "look/RoadLook.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

#include "engine/render/MeshRenderer.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/serial/Registry.h"
#include "engine/spline/Spline.h"

#include <cmath>

namespace wh::look {
namespace {

// A well-mixed 0..1 value from an integer, for placing scenery the same way on every run.
float Hash01(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    // Keeps 24 bits, which a float holds exactly, and divides by 2^24, so the result can be 0 but
    // stays below 1.
    return static_cast<float>(x & 0xFFFFFF) / static_cast<float>(0x1000000);
}

} // namespace

void RoadLook::Reflect(serial::TypeInfo<RoadLook>& t) {
    using serial::NumberRange;
    // The lower bound of 0.1 on SegmentLength applies to bound values; Build still checks for
    // itself, since code can assign the members directly.
    t.Field("Path", &RoadLook::Path)
        .Field("Width", &RoadLook::Width, NumberRange{0, 1000, "a width in metres"})
        .Field("SegmentLength", &RoadLook::SegmentLength, NumberRange{0.1, 1000, "a length in metres"})
        .Field("Thickness", &RoadLook::Thickness, NumberRange{0, 100, "a thickness in metres"})
        .Field("SideWidth", &RoadLook::SideWidth, NumberRange{0, 10000, "a width in metres"})
        .Field("ExtendStart", &RoadLook::ExtendStart, NumberRange{0, 10000, "a length in metres"})
        .Field("ExtendEnd", &RoadLook::ExtendEnd, NumberRange{0, 10000, "a length in metres"})
        .Field("TreeSpacing", &RoadLook::TreeSpacing, NumberRange{0, 10000, "a spacing in metres"})
        .Field("RoadColor", &RoadLook::RoadColor)
        .Field("LineColor", &RoadLook::LineColor)
        .Field("StripeColor", &RoadLook::StripeColor)
        .Field("GrassColor", &RoadLook::GrassColor);
}

void RoadLook::OnStart() {
    Build();
}

void RoadLook::Build() {
    if (_built) return;
    // Set before the checks, so a call that stops early for a missing path or too many pieces is
    // not tried again.
    _built = true;
    spline::SplinePath* path = Path.Get();
    // Without an assigned path, a spline on the same object is used.
    if (!path) path = Object().GetComponent<spline::SplinePath>();
    if (!path || path->Points.size() < 2) return;
    const float length = path->Length();
    if (length <= 0 || SegmentLength <= 0.01f) return;
    // Counted before anything is made, in doubles: a road thousands of kilometres long (or a tiny segment
    // length set in code) would otherwise create objects without end.
    const double before = std::max(0.0f, ExtendStart), after = std::max(0.0f, ExtendEnd);
    // Rounded up, so segments come out no longer than asked. A 100 m path with 20 m added at each
    // end and a SegmentLength of 8 gives 17.5, hence 18 segments.
    const double segmentCount = std::ceil((before + length + after) / SegmentLength);
    const double treeCount = TreeSpacing > 0.5f ? std::floor(length / TreeSpacing) : 0;
    // One ground plane; per segment one slab, two edge lines and a dash on every other one; per
    // tree step a trunk and a crown on both sides. 18 segments without trees come to 64.
    const double pieceCount = 1 + 3.5 * segmentCount + 4 * treeCount;
    // Written as a negated comparison so that a NaN count is refused too.
    if (!(pieceCount <= kMaxPieces)) {
        Log::Error(
            Format("RoadLook on \"%s\": the road would take %.0f pieces (%.0f m long, SegmentLength %g, "
                   "TreeSpacing %g), more than the %d allowed; it is not built",
                   Object().Name().c_str(), pieceCount, static_cast<double>(length),
                   static_cast<double>(SegmentLength), static_cast<double>(TreeSpacing), kMaxPieces));
        return;
    }

    scene::Runtime& runtime = Engine::CurrentService<scene::Runtime>();
    scene::SceneObject& holder = runtime.CreateObject("RoadLook", &Object());
    // Position and rotation are cleared along with the scale below, leaving the holder neutral
    // whatever the road object's placement.
    holder.GetTransform().SetPosition({0, 0, 0});
    holder.GetTransform().SetRotation(math::Identity());
    // Counter the road object's scale so that the pieces keep their sizes.
    const Vector3 scale = holder.GetTransform().LossyScale();
    // A road object scaled by 2 gets a holder scaled by 0.5. The lower limit avoids dividing by
    // zero on a flattened axis.
    holder.GetTransform().SetLocalScale(Vector3(1) / glm::max(glm::abs(scale), Vector3(1e-4f)));

    // Creates one rendered object under the holder and returns it so that the caller can adjust it
    // further.
    auto piece = [&](const char* name, const Vector3& position, const Quaternion& rotation,
                     render::Primitive shape, const Vector3& size, const wh::Color& color, bool receives) {
        scene::SceneObject& o = runtime.CreateObject(name, &holder);
        o.GetTransform().SetPositionAndRotation(position, rotation);
        auto& r = o.AddComponent<render::MeshRenderer>();
        r.Shape = shape;
        r.Size = size;
        r.BaseColor = color;
        r.ReceivesShadow = receives;
        ++_pieces;
        return &o;
    };

    // One ground plane under the whole road: per-segment strips would open gaps on the outside of bends.
    Vector3 lo = path->EvaluatePosition(0), hi = lo;
    // The bounds come from 33 evenly spaced samples of the curve, not from its exact extremes.
    for (int i = 1; i <= 32; ++i) {
        const Vector3 p = path->EvaluatePosition(static_cast<float>(i) / 32);
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    // The straight extensions can reach beyond the curve's own bounds, so their far ends are
    // added.
    for (const Vector3& p :
         {path->EvaluatePosition(0) - path->EvaluateTangent(0) * std::max(0.0f, ExtendStart),
          path->EvaluatePosition(1) + path->EvaluateTangent(1) * std::max(0.0f, ExtendEnd)}) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    if (SideWidth > 0) {
        // Adds SideWidth plus half the road width on each side: for a width of 10 and a SideWidth
        // of 40, x and z grow by 90.
        const Vector3 extent = hi - lo + Vector3(2 * SideWidth + Width, 0, 2 * SideWidth + Width);
        // Half a thickness below the lowest sampled point, so the plane stays under the road
        // surface instead of flickering against it.
        piece("Ground", Vector3((lo.x + hi.x) * 0.5f, lo.y - Thickness * 0.5f, (lo.z + hi.z) * 0.5f),
              math::Identity(), render::Primitive::Plane, {extent.x, 1, extent.z}, GrassColor, true);
    }

    // Distance d along the road, extended straight past both ends.
    const Vector3 startTangent = path->EvaluateTangent(0), endTangent = path->EvaluateTangent(1);
    // Here d is 0 at the path's start, so the leading extension has negative distances, and
    // startTangent * d steps backwards from the first point.
    auto at = [&](float d, Vector3& position, Vector3& tangent) {
        if (d < 0) {
            tangent = startTangent;
            position = path->EvaluatePosition(0) + startTangent * d;
        } else if (d > length) {
            tangent = endTangent;
            position = path->EvaluatePosition(1) + endTangent * (d - length);
        } else {
            tangent = path->EvaluateTangent(path->FractionAtDistance(d));
            position = path->PositionAtDistance(d);
        }
    };
    const float total = static_cast<float>(before + after) + length;
    const int segments = std::max(1, static_cast<int>(segmentCount));
    // The total is shared out evenly so the last segment ends exactly at the road's end. In the
    // example above, 140 m over 18 segments makes each about 7.78 m.
    const float step = total / static_cast<float>(segments);
    for (int i = 0; i < segments; ++i) {
        Vector3 centre, tangent;
        // Samples the middle of the segment. With 20 m in front, the first centre lies at 3.89 -
        // 20 = -16.11.
        at((static_cast<float>(i) + 0.5f) * step - static_cast<float>(before), centre, tangent);
        // A nearly vertical tangent gives no usable heading, so +z stands in. Otherwise the
        // tangent keeps its slope and the slab tilts with the road.
        const Vector3 flat =
            glm::length(Vector3(tangent.x, 0, tangent.z)) > 1e-4f ? tangent : Vector3(0, 0, 1);
        const Quaternion rot = math::LookRotation(flat);
        const Vector3 right = rot * Vector3(1, 0, 0), up = rot * Vector3(0, 1, 0);
        const float overlap = step * 1.04f; // no gaps on bends
        // Lowered by half its thickness, which puts the top face on the path; the lines and dashes
        // then sit just above it.
        piece("Asphalt", centre - up * (Thickness * 0.5f), rot, render::Primitive::Box,
              {Width, Thickness, overlap}, RoadColor, true);
        // Each line is centred 0.25 inside the edge and is 0.18 wide, leaving 0.16 of asphalt
        // outside it.
        for (float side : {-1.0f, 1.0f})
            piece("EdgeLine", centre + right * (side * (Width * 0.5f - 0.25f)) + up * 0.005f, rot,
                  render::Primitive::Box, {0.18f, 0.01f, overlap}, LineColor, false);
        // Half a step long on every second segment, so each dash is followed by a gap three times
        // its length.
        if (i % 2 == 0)
            piece("Dash", centre + up * 0.005f, rot, render::Primitive::Box, {0.16f, 0.01f, step * 0.5f},
                  StripeColor, false);
    }

    if (TreeSpacing <= 0.5f) return;
    // Counted from the path's length alone, so the extensions carry no trees.
    const int trees = static_cast<int>(treeCount);
    for (int i = 0; i < trees; ++i)
        for (int s = 0; s < 2; ++s) {
            // A distinct number for each tree. The offsets 1, 2 and 3 below draw separate values
            // for distance, setback and height: seed 0 uses 1 to 3, seed 1 uses 4 to 6.
            const uint32_t seed = static_cast<uint32_t>(i * 2 + s);
            // Keeps each tree within the middle 60% of its slot, so neighbours on one side stay at
            // least 0.4 of the spacing apart. With a spacing of 10, slot 2 gives 22 to 28.
            const float d = (static_cast<float>(i) + 0.2f + 0.6f * Hash01(seed * 3 + 1)) * TreeSpacing;
            const Vector3 centre = path->PositionAtDistance(std::min(d, length));
            const Vector3 tangent = path->EvaluateTangent(path->FractionAtDistance(std::min(d, length)));
            // The slope is dropped so that trees stand upright on hills, and the small z term
            // keeps the direction from being zero on a vertical stretch.
            const Quaternion rot =
                math::LookRotation(Vector3(tangent.x, 0, tangent.z) + Vector3(0, 0, 1e-4f));
            // Between 2.5 and 9.5 beyond the road's edge.
            const float away = Width * 0.5f + 2.5f + 7.0f * Hash01(seed * 3 + 2);
            const float height = 1.6f + 1.6f * Hash01(seed * 3 + 3);
            const Vector3 base = centre + rot * Vector3(s == 0 ? -away : away, 0, 0);
            // Half the tree's height tall and centred at a quarter of it, so the trunk runs from
            // the base to the middle, where the crown takes over.
            piece("Trunk", base + Vector3(0, height * 0.25f, 0), rot, render::Primitive::Cylinder,
                  {0.3f, height * 0.5f, 0.3f}, {0.45f, 0.32f, 0.22f, 1}, false);
            const bool round = Hash01(seed * 7 + 5) < 0.5f;
            const wh::Color leaf =
                round ? wh::Color{0.33f, 0.62f, 0.32f, 1} : wh::Color{0.24f, 0.52f, 0.34f, 1};
            piece("Crown", base + Vector3(0, height * (round ? 0.75f : 0.85f), 0), rot,
                  round ? render::Primitive::Sphere : render::Primitive::Cone,
                  round ? Vector3(height * 0.75f) : Vector3(height * 0.7f, height * 0.9f, height * 0.7f),
                  leaf, false)
                ->GetComponent<render::MeshRenderer>()
                ->CastsShadow = false;
        }
}

} // namespace wh::look
