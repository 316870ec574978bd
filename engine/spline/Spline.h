// Spline paths and the behaviour that walks an object along one.
//
// SplinePath: a smooth curve through control points given in its object's local space (uniform
// Catmull-Rom, ends extrapolated), with a table of arc lengths sampled in world space so that a fraction
// 0..1 means a share of the path's length and a follow speed means world units per second. The table is
// rebuilt when the points or the path's transform change.
//
// SplineFollower: moves its object along a path at a follow speed and places it by a motion offset in the
// path's frame (x to the side, y up). Followers advance in FrameStep::Update after every behaviour's frame
// callback (hook order 100), so a speed or offset set by the game's frame pipeline applies that frame.
#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Handle.h"

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace wh {
class Engine;
}
namespace wh::serial {
class Registry;
template <class T> class TypeInfo;
} // namespace wh::serial

namespace wh::spline {

struct PathFrame {
    Vector3 Position{0};
    Vector3 Forward{0, 0, 1};
    Vector3 Right{1, 0, 0};
    Vector3 Up{0, 1, 0};
};

class SplinePath : public scene::Behaviour {
public:
    std::vector<Vector3> Points; // local space; the curve passes through every point
    int SamplesPerSegment = 16;  // arc-length table resolution, 1 to kMaxSamplesPerSegment
    // The file format's bounds, and the table's: a long path gets fewer samples per segment.
    static constexpr float kMaxCoordinate = 100000;
    static constexpr int kMaxSamplesPerSegment = 1024;
    static constexpr int64_t kMaxTableSamples = int64_t{1} << 20;

    std::string_view TypeName() const override { return "SplinePath"; }
    static void Reflect(serial::TypeInfo<SplinePath>& t);

    float Length() const;
    Vector3 EvaluatePosition(float fraction) const; // world space
    Vector3 EvaluateTangent(float fraction) const;  // world space, unit length
    PathFrame EvaluateFrame(float fraction) const;  // forward along the path, right and up around world up
    Vector3 PositionAtDistance(float distance) const;
    float FractionAtDistance(float distance) const;
    float DistanceAtFraction(float fraction) const;
    // The fraction and point of the path nearest to a world point.
    float ClosestFraction(const Vector3& worldPoint) const;
    Vector3 ClosestPoint(const Vector3& worldPoint) const {
        return EvaluatePosition(ClosestFraction(worldPoint));
    }

private:
    void EnsureTable() const;
    // Curve parameter (segment index + local t) of a distance along the path.
    float ParamAtDistance(float distance) const;
    Vector3 LocalAt(float param) const;
    Vector3 LocalDerivativeAt(float param) const;

    mutable std::vector<Vector3> _builtPoints;
    mutable std::vector<Vector3> _samples; // world positions
    mutable std::vector<float> _cumulative;
    mutable uint32_t _builtVersion = 0;
    mutable int _builtSamples = 0;
    mutable bool _built = false;
};

class SplineFollower : public scene::Behaviour {
public:
    scene::Ref<SplinePath> Spline;
    bool Follow = true;         // on: the follower advances by itself
    float FollowSpeed = 1;      // world units per second along the path; negative runs backwards
    Vector2 MotionOffset{0, 0}; // x to the side of the path, y up
    float StartPosition = 0;    // fraction 0..1 where following starts
    bool ApplyRotation = true;  // face along the path
    // Called once each time the follower runs into an end of its path.
    std::function<void()> OnEndReached;

    std::string_view TypeName() const override { return "SplineFollower"; }
    static void Reflect(serial::TypeInfo<SplineFollower>& t);

    void SetSpline(SplinePath* path);
    // Sets the start and moves the follower there at once.
    void SetStartPosition(float fraction);
    void SetCurrentPosition(float fraction);
    float CurrentPosition() const { return _position; }
    bool AtEnd() const;
    // Places and orients the object at the current position (also done every frame while following).
    void Place();
    void Advance(float deltaSeconds);

    void OnEnabled() override;
    void OnDisabled() override;
    void OnStart() override;
    ~SplineFollower() override;

private:
    float _position = 0;
    bool _endSignalled = false;
    bool _registered = false;
    bool _positionSet = false; // set before the first frame: OnStart keeps it
};

// Advances every enabled follower once per frame.
class SplineService {
public:
    SplineService();
    ~SplineService();
    SplineService(const SplineService&) = delete;
    SplineService& operator=(const SplineService&) = delete;

    static SplineService& Install(Engine& engine);
    // The current engine's service; null when it has none.
    static SplineService* Find();

    void Step(float deltaSeconds);
    size_t FollowerCount() const;

private:
    friend class SplineFollower;
    void Add(SplineFollower* f);
    void Remove(SplineFollower* f);

    std::vector<SplineFollower*> _followers;
    bool _hasHoles = false;
    int _stepping = 0;
};

void RegisterTypes(serial::Registry& registry);

} // namespace wh::spline
