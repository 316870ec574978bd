/*
 * Evaluates a smooth curve through control points by distance travelled, and moves followers along
 * it. Distances and fractions go through a cached table of world-space samples with running
 * lengths, which turns them into a curve parameter; positions and tangents then come from the
 * cubic itself. A follower holds its place as a fraction of the length, and each service step
 * advances it, places its transform and signals arrival at the end once. Followers join the
 * service when enabled and leave when disabled or destroyed, which may happen in the middle of a
 * step.
 */
#include "engine/spline/Spline.h"

#include "engine/core/Engine.h"
#include "engine/scene/SceneObject.h"
#include "engine/serial/Registry.h"

#include <algorithm>
#include <cmath>

namespace wh::spline {

namespace {
// Picks the four points that shape one segment; `segment + 1` must be a valid index, so callers
// need two points or more. A missing neighbour at either end is mirrored: with only x = 0 and x =
// 10, p0 becomes -10 and p3 becomes 20, which gives a straight line.
void Controls(const std::vector<Vector3>& p, int segment, Vector3& p0, Vector3& p1, Vector3& p2,
              Vector3& p3) {
    const int n = static_cast<int>(p.size());
    p1 = p[segment];
    p2 = p[segment + 1];
    p0 = segment > 0 ? p[segment - 1] : p1 * 2.0f - p2;
    p3 = segment + 2 < n ? p[segment + 2] : p2 * 2.0f - p1;
}
} // namespace

// ---- SplinePath -----------------------------------------------------------------------------------

void SplinePath::Reflect(serial::TypeInfo<SplinePath>& t) {
    t.Field("Points", &SplinePath::Points,
            serial::NumberRange{-kMaxCoordinate, kMaxCoordinate, "a coordinate"})
        .Field("SamplesPerSegment", &SplinePath::SamplesPerSegment,
               serial::IntegerRange{1, kMaxSamplesPerSegment, "a sample count"});
}

// The whole part of `param` picks the segment and the rest is the place within it. Clamping the
// segment to n - 2 lets the last point be reached: with 4 points, param 3 gives segment 2 and t =
// 1.
Vector3 SplinePath::LocalAt(float param) const {
    const int n = static_cast<int>(Points.size());
    if (n == 0) return Vector3(0);
    if (n == 1) return Points[0];
    const int segment = std::clamp(static_cast<int>(std::floor(param)), 0, n - 2);
    const float t = std::clamp(param - static_cast<float>(segment), 0.0f, 1.0f);
    Vector3 p0, p1, p2, p3;
    Controls(Points, segment, p0, p1, p2, p3);
    const float t2 = t * t, t3 = t2 * t;
    return 0.5f * (2.0f * p1 + (p2 - p0) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 +
                   (-p0 + 3.0f * p1 - 3.0f * p2 + p3) * t3);
}

// Derivative by t of the cubic in LocalAt, so its coefficients must change together with those.
// Its length varies along the curve, and it can be zero where control points repeat.
Vector3 SplinePath::LocalDerivativeAt(float param) const {
    const int n = static_cast<int>(Points.size());
    if (n < 2) return Vector3(0, 0, 1);
    const int segment = std::clamp(static_cast<int>(std::floor(param)), 0, n - 2);
    const float t = std::clamp(param - static_cast<float>(segment), 0.0f, 1.0f);
    Vector3 p0, p1, p2, p3;
    Controls(Points, segment, p0, p1, p2, p3);
    return 0.5f * ((p2 - p0) + 2.0f * (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t +
                   3.0f * (-p0 + 3.0f * p1 - 3.0f * p2 + p3) * t * t);
}

// Rebuilds the table only when an input differs from the one it was built with. Points are
// compared by value, so direct edits to the public vector are noticed without any notification.
void SplinePath::EnsureTable() const {
    const scene::Transform& tr = GetTransform();
    // Counted in a wider type: points times samples may not fit an int, and the table stays bounded.
    const int64_t segments = std::max<int64_t>(1, static_cast<int64_t>(Points.size()) - 1);
    // The cap applies per segment, so a path with many points gets fewer samples on each, but
    // never below one.
    const int samples = static_cast<int>(
        std::clamp<int64_t>(SamplesPerSegment, 1, std::max<int64_t>(1, kMaxTableSamples / segments)));
    if (_built && _builtVersion == tr.Version() && _builtSamples == samples && _builtPoints == Points) return;
    _builtPoints = Points;
    _builtVersion = tr.Version();
    _builtSamples = samples;
    _built = true;
    _samples.clear();
    _cumulative.clear();
    const int n = static_cast<int>(Points.size());
    if (n == 0) return;
    // Segments share their end samples: 4 points at 8 samples each give 3 * 8 + 1 = 25 entries,
    // and entry k lies at param k / 8.
    const int64_t count = n == 1 ? 1 : int64_t{n - 1} * samples + 1;
    const Matrix4& m = tr.LocalToWorld();
    float total = 0;
    _samples.reserve(static_cast<size_t>(count));
    _cumulative.reserve(static_cast<size_t>(count));
    for (int64_t k = 0; k < count; ++k) {
        // Samples are taken to world space before measuring, so the object's scale counts towards
        // the length.
        const Vector3 p =
            Vector3(m * Vector4(LocalAt(static_cast<float>(static_cast<double>(k) / samples)), 1));
        if (k > 0) total += glm::length(p - _samples.back());
        _samples.push_back(p);
        _cumulative.push_back(total);
    }
}

float SplinePath::Length() const {
    EnsureTable();
    return _cumulative.empty() ? 0 : _cumulative.back();
}

// Inverts the running lengths. With 2 samples per segment and lengths 0, 3, 5, distance 4 falls
// halfway through span 1, so the result is (1 + 0.5) / 2 = 0.75.
float SplinePath::ParamAtDistance(float distance) const {
    EnsureTable();
    if (_cumulative.size() < 2) return 0;
    const float length = _cumulative.back();
    const float d = std::clamp(distance, 0.0f, length);
    // Finding the first entry beyond `d` and stepping back one passes over zero-length spans that
    // end at the same distance.
    auto it = std::upper_bound(_cumulative.begin(), _cumulative.end(), d);
    size_t k = it == _cumulative.begin() ? 0 : static_cast<size_t>(it - _cumulative.begin()) - 1;
    // At the full length the search ends on the last entry, which starts no span; the one before
    // it keeps k + 1 in range.
    if (k >= _cumulative.size() - 1) k = _cumulative.size() - 2;
    const float span = _cumulative[k + 1] - _cumulative[k];
    const float alpha = span > 0 ? std::clamp((d - _cumulative[k]) / span, 0.0f, 1.0f) : 0;
    // Divides by the count the table was built with, as the cap may have made it smaller than
    // SamplesPerSegment.
    return (static_cast<float>(k) + alpha) / static_cast<float>(_builtSamples);
}

float SplinePath::DistanceAtFraction(float fraction) const {
    return math::Clamp01(fraction) * Length();
}

float SplinePath::FractionAtDistance(float distance) const {
    const float length = Length();
    return length > 0 ? math::Clamp01(distance / length) : 0;
}

Vector3 SplinePath::PositionAtDistance(float distance) const {
    if (Points.empty()) return GetTransform().Position();
    return GetTransform().TransformPoint(LocalAt(ParamAtDistance(distance)));
}

Vector3 SplinePath::EvaluatePosition(float fraction) const {
    return PositionAtDistance(DistanceAtFraction(fraction));
}

Vector3 SplinePath::EvaluateTangent(float fraction) const {
    const scene::Transform& tr = GetTransform();
    if (Points.size() < 2) return tr.Forward();
    const float param = ParamAtDistance(DistanceAtFraction(fraction));
    // The zero w leaves out the translation, since this is a direction.
    Vector3 d = Vector3(tr.LocalToWorld() * Vector4(LocalDerivativeAt(param), 0));
    if (glm::dot(d, d) < 1e-12f) {
        // Repeated control points: fall back to the chord of the sampled polyline around the point.
        const size_t k = std::min(static_cast<size_t>(param * _builtSamples), _samples.size() - 2);
        d = _samples[k + 1] - _samples[k];
        if (glm::dot(d, d) < 1e-12f) return tr.Forward();
    }
    return glm::normalize(d);
}

PathFrame SplinePath::EvaluateFrame(float fraction) const {
    PathFrame f;
    f.Position = EvaluatePosition(fraction);
    f.Forward = EvaluateTangent(fraction);
    // With forward along +Z this gives right = +X, and the second cross product gives up = +Y.
    Vector3 right = glm::cross(Vector3(0, 1, 0), f.Forward);
    if (glm::dot(right, right) < 1e-10f) right = GetTransform().Right(); // path going straight up or down
    f.Right = glm::normalize(right);
    f.Up = glm::cross(f.Forward, f.Right);
    return f;
}

// Projects the point onto each chord of the sampled polyline, so precision depends on the sample
// count. On a tie the earlier chord wins.
float SplinePath::ClosestFraction(const Vector3& worldPoint) const {
    EnsureTable();
    if (_samples.size() < 2 || _cumulative.back() <= 0) return 0;
    float bestDistance2 = INFINITY;
    float bestAlong = 0;
    for (size_t k = 0; k + 1 < _samples.size(); ++k) {
        const Vector3 a = _samples[k], ab = _samples[k + 1] - a;
        const float len2 = glm::dot(ab, ab);
        const float t = len2 > 0 ? std::clamp(glm::dot(worldPoint - a, ab) / len2, 0.0f, 1.0f) : 0;
        const Vector3 p = a + ab * t;
        const float d2 = glm::dot(worldPoint - p, worldPoint - p);
        if (d2 < bestDistance2) {
            bestDistance2 = d2;
            bestAlong = _cumulative[k] + t * (_cumulative[k + 1] - _cumulative[k]);
        }
    }
    return math::Clamp01(bestAlong / _cumulative.back());
}

// ---- SplineFollower -------------------------------------------------------------------------------

void SplineFollower::Reflect(serial::TypeInfo<SplineFollower>& t) {
    t.Field("Spline", &SplineFollower::Spline)
        .Field("Follow", &SplineFollower::Follow)
        .Field("FollowSpeed", &SplineFollower::FollowSpeed)
        .Field("MotionOffset", &SplineFollower::MotionOffset)
        .Field("StartPosition", &SplineFollower::StartPosition)
        .Field("ApplyRotation", &SplineFollower::ApplyRotation);
}

void SplineFollower::SetSpline(SplinePath* path) {
    Spline = scene::Ref<SplinePath>(path);
    _endSignalled = false;
    Place();
}

void SplineFollower::SetStartPosition(float fraction) {
    StartPosition = math::Clamp01(fraction);
    SetCurrentPosition(StartPosition);
}

// Marks the position as set, so that OnStart does not replace it with StartPosition, and lets the
// end be signalled again.
void SplineFollower::SetCurrentPosition(float fraction) {
    _position = math::Clamp01(fraction);
    _positionSet = true;
    _endSignalled = false;
    Place();
}

// The end depends on direction: fraction 0 when moving backwards, otherwise 1. A speed of zero
// counts as forwards.
bool SplineFollower::AtEnd() const {
    return FollowSpeed >= 0 ? _position >= 1.0f : _position <= 0.0f;
}

void SplineFollower::Place() {
    const SplinePath* path = Spline.Get();
    if (!path || path->Points.empty()) return;
    const PathFrame f = path->EvaluateFrame(_position);
    scene::Transform& tr = GetTransform();
    const Vector3 p = f.Position + f.Right * MotionOffset.x + f.Up * MotionOffset.y;
    if (ApplyRotation)
        tr.SetPositionAndRotation(p, math::LookRotation(f.Forward, f.Up));
    else
        tr.SetPosition(p);
}

// Steps in distance rather than fraction, so speed does not depend on path length: at 0.5 of a
// length of 20, speed 4 over 0.25 s moves from 10 to 11, or 0.55.
void SplineFollower::Advance(float deltaSeconds) {
    if (!Follow) return;
    const SplinePath* path = Spline.Get();
    if (!path || path->Points.empty()) return;
    const float length = path->Length();
    if (length > 0 && FollowSpeed != 0) {
        const float distance = std::clamp(_position * length + FollowSpeed * deltaSeconds, 0.0f, length);
        _position = distance / length;
        if (distance >= length && FollowSpeed > 0) _position = 1;
    }
    Place();
    if (FollowSpeed != 0 && AtEnd()) {
        if (!_endSignalled) {
            // Set before the callback, so a callback that restarts the follower through
            // SetCurrentPosition can clear it and have the next arrival signalled.
            _endSignalled = true;
            if (OnEndReached) OnEndReached();
        }
    } else if (!AtEnd()) {
        _endSignalled = false;
    }
}

void SplineFollower::OnStart() {
    if (!_positionSet) _position = math::Clamp01(StartPosition);
    Place();
}

void SplineFollower::OnEnabled() {
    if (SplineService* s = SplineService::Find()) {
        s->Add(this);
        _registered = true;
    }
}

void SplineFollower::OnDisabled() {
    // The service is looked up again instead of being kept as a pointer, so a null result is
    // simply skipped.
    if (_registered)
        if (SplineService* s = SplineService::Find()) s->Remove(this);
    _registered = false;
}

// Covers a follower still registered at destruction; otherwise the service would keep a dangling
// pointer.
SplineFollower::~SplineFollower() {
    if (_registered)
        if (SplineService* s = SplineService::Find()) s->Remove(this);
}

// ---- SplineService --------------------------------------------------------------------------------

SplineService::SplineService() {
    _followers.reserve(64);
}

SplineService::~SplineService() = default;

SplineService& SplineService::Install(Engine& engine) {
    SplineService& s = engine.AddService<SplineService>();
    // The hook holds references to both the service and the engine, so neither may go away while
    // it can still run.
    engine.AddHook(FrameOrder::PathFollowers, [&s, &engine] { s.Step(engine.Time().DeltaTime); });
    return s;
}

SplineService* SplineService::Find() {
    return Engine::FindCurrentService<SplineService>();
}

void SplineService::Add(SplineFollower* f) {
    _followers.push_back(f);
}

// Blanks the slot first, because erasing during a step would shift the entries under Step's index.
// Outside a step the holes are erased at once.
void SplineService::Remove(SplineFollower* f) {
    for (auto& p : _followers)
        if (p == f) {
            p = nullptr;
            _hasHoles = true;
        }
    if (_stepping == 0 && _hasHoles) {
        std::erase(_followers, nullptr);
        _hasHoles = false;
    }
}

void SplineService::Step(float deltaSeconds) {
    ++_stepping;
    // The count is fixed up front, so followers added during the step wait for the next one.
    // Indexing stays valid if such an addition reallocates the vector.
    const size_t count = _followers.size();
    for (size_t i = 0; i < count; ++i)
        if (SplineFollower* f = _followers[i]) f->Advance(deltaSeconds);
    --_stepping;
    if (_hasHoles) {
        std::erase(_followers, nullptr);
        _hasHoles = false;
    }
}

// Leaves out the slots blanked during a step, so the vector's size may be larger.
size_t SplineService::FollowerCount() const {
    return static_cast<size_t>(
        std::count_if(_followers.begin(), _followers.end(), [](auto* f) { return f; }));
}

void RegisterTypes(serial::Registry& registry) {
    registry.Behaviour<SplinePath>("SplinePath");
    registry.Behaviour<SplineFollower>("SplineFollower");
}

} // namespace wh::spline
