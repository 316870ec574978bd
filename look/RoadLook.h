// Dresses a spline road for the eye: asphalt slabs along the path with edge lines and centre dashes, grass
// on both sides and a few trees, built once as child mesh renderers when the road starts. Purely visual:
// no colliders, no use of the shared random generator (the scenery is placed by a hash of its index).
#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Handle.h"

#include <string_view>

namespace wh::spline {
class SplinePath;
}
namespace wh::serial {
template <class T> class TypeInfo;
}

namespace wh::look {

class RoadLook : public scene::Behaviour {
public:
    scene::Ref<spline::SplinePath> Path; // empty: the spline path on this object
    float Width = 6;
    float SegmentLength = 4;
    float Thickness = 0.4f;
    float SideWidth = 40;   // grass on each side
    float ExtendStart = 12; // straight road before the path's start and after its end, so that the
    float ExtendEnd = 12;   // camera behind the start or past the finish sees road, not the road's end
    float TreeSpacing = 9;  // along the road, per side; 0 for none
    // A road needing more pieces than this is reported and not built.
    static constexpr int kMaxPieces = 200000;
    wh::Color RoadColor{0.36f, 0.38f, 0.44f, 1};
    wh::Color LineColor{0.96f, 0.96f, 0.96f, 1};
    wh::Color StripeColor{1.0f, 0.85f, 0.3f, 1};
    wh::Color GrassColor{0.55f, 0.80f, 0.45f, 1};

    std::string_view TypeName() const override { return "RoadLook"; }
    static void Reflect(serial::TypeInfo<RoadLook>& t);

    void OnStart() override;
    // Builds the pieces now (OnStart calls it); a second call does nothing.
    void Build();
    int PieceCount() const { return _pieces; }

private:
    bool _built = false;
    int _pieces = 0;
};

} // namespace wh::look
