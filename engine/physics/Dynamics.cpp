// Dynamics: position-based, translation only. Each step is split into substeps; a substep moves every
// dynamic body by its velocity (gravity first), then projects the joints and the contacts, then takes the
// velocity from the distance moved; last, every contact that pushed loses its normal velocity (no bounce).
// Contacts push only along their normal and take away sliding motion up to a friction limit, so a body or
// a ragdoll that lands comes to rest. Bodies keep their orientation.
#include "engine/physics/WorldState.h"

#include "engine/core/Log.h"
#include "engine/scene/SceneObject.h"

#include <algorithm>
#include <cmath>

namespace wh::physics::detail {
namespace {

constexpr int Substeps = 8;
constexpr float Friction = 0.6f;

uint64_t ObjectKey(scene::SlotId id) {
    return (static_cast<uint64_t>(id.Index) << 32) | id.Generation;
}

int32_t BodyOn(const WorldState& w, const scene::SceneObject& object) {
    const uint64_t key = ObjectKey(object.Id());
    auto it = std::lower_bound(w.BodyByObject.begin(), w.BodyByObject.end(), key,
                               [](const std::pair<uint64_t, int32_t>& e, uint64_t k) { return e.first < k; });
    return it != w.BodyByObject.end() && it->first == key ? it->second : -1;
}

float WeightOf(const WorldState& w, int32_t body) {
    if (body < 0) return 0;
    const Body& b = w.Bodies[static_cast<size_t>(body)];
    return b.Kind == Motion::Dynamic ? b.InverseMass : 0;
}

// The distance a body moved during the current substep, less the pushes out of older overlaps: those are
// corrections, not motion, and counting them would turn the next contact's push into velocity.
Vector3 SubstepMotion(const WorldState& w, int32_t body, float h) {
    if (body < 0) return Vector3(0);
    const Body& b = w.Bodies[static_cast<size_t>(body)];
    return b.Kind == Motion::Dynamic ? b.Position - b.Previous - b.Depenetration : b.KinematicVelocity * h;
}

WorldShape ShapeNow(const WorldState& w, const Proxy& p) {
    WorldShape s = p.Shape;
    if (p.Body >= 0) {
        const Body& b = w.Bodies[static_cast<size_t>(p.Body)];
        if (b.Kind == Motion::Dynamic) s.Translate(b.Position - b.StepStart);
    }
    return s;
}

// Colliders of bodies are always loose, so the loose list holds every one of them.
void PredictBounds(WorldState& w, float dt) {
    for (const int32_t i : w.Loose) {
        Proxy& p = w.Proxies[static_cast<size_t>(i)];
        if (p.Body < 0) continue;
        const Body& b = w.Bodies[static_cast<size_t>(p.Body)];
        if (b.Kind != Motion::Dynamic) continue;
        const Rigidbody& rb = *b.Owner;
        const Vector3 motion = rb.Velocity * dt + (rb.UseGravity ? w.Gravity * (dt * dt) : Vector3(0));
        const float margin = PhysicsWorld::ContactOffset + glm::length(motion);
        const Vector3 m(margin, margin, margin);
        p.SweptBounds.Min = glm::min(p.Bounds.Min, p.Bounds.Min + motion) - m;
        p.SweptBounds.Max = glm::max(p.Bounds.Max, p.Bounds.Max + motion) + m;
    }
}

void SolveJoints(WorldState& w) {
    for (const JointRow& row : w.JointRows) {
        const float wa = WeightOf(w, row.A), wb = WeightOf(w, row.B);
        if (wa + wb <= 0) continue;
        Body& a = w.Bodies[static_cast<size_t>(row.A)];
        const Vector3 pa = a.Position + row.OffsetA;
        const Vector3 pb =
            row.B >= 0 ? w.Bodies[static_cast<size_t>(row.B)].Position + row.OffsetB : row.OffsetB;
        const Vector3 d = pa - pb;
        const float len = glm::length(d);
        if (len < 1e-9f) continue;
        const Vector3 correction = d * ((len - row.Length) / (len * (wa + wb)));
        a.Position -= correction * wa;
        if (row.B >= 0) w.Bodies[static_cast<size_t>(row.B)].Position += correction * wb;
    }
}

void SolveContacts(WorldState& w, float h) {
    for (const Candidate& c : w.Candidates) {
        if (c.Kind != PairKind::Collision) continue;
        const Proxy& pa = w.Proxies[static_cast<size_t>(c.A)];
        const Proxy& pb = w.Proxies[static_cast<size_t>(c.B)];
        const float wa = WeightOf(w, pa.Body), wb = WeightOf(w, pb.Body);
        const float wsum = wa + wb;
        if (wsum <= 0) continue;
        const Separation s = Separate(ShapeNow(w, pa), ShapeNow(w, pb));
        if (s.Distance >= 0) continue;
        const float depth = -s.Distance;
        Vector3 moveA = s.Normal * (depth * wa / wsum);
        Vector3 moveB = -s.Normal * (depth * wb / wsum);
        const Vector3 relative = SubstepMotion(w, pa.Body, h) - SubstepMotion(w, pb.Body, h);
        // Only the overlap this substep's motion made is turned into velocity; an older one (bodies placed
        // inside each other) is pushed apart without sending them flying.
        const float approach = std::max(0.0f, -glm::dot(relative, s.Normal));
        const float older = std::max(0.0f, depth - approach);
        if (wa > 0) w.Bodies[static_cast<size_t>(pa.Body)].Depenetration += s.Normal * (older * wa / wsum);
        if (wb > 0) w.Bodies[static_cast<size_t>(pb.Body)].Depenetration -= s.Normal * (older * wb / wsum);
        // Friction: cancel the sliding of this substep, at most Friction times the depth pushed out.
        const Vector3 sliding = relative - s.Normal * glm::dot(relative, s.Normal);
        const float slide = glm::length(sliding);
        if (slide > 1e-9f) {
            const float f = std::min(1.0f, Friction * depth / slide);
            moveA -= sliding * (f * wa / wsum);
            moveB += sliding * (f * wb / wsum);
        }
        if (wa > 0) w.Bodies[static_cast<size_t>(pa.Body)].Position += moveA;
        if (wb > 0) w.Bodies[static_cast<size_t>(pb.Body)].Position += moveB;
        w.ContactRows.push_back({wa > 0 ? pa.Body : -1, wb > 0 ? pb.Body : -1, s.Normal});
    }
}

// Joints are rigid: the two anchors' relative velocity along the joint goes to zero.
void SolveJointVelocities(WorldState& w) {
    for (const JointRow& row : w.JointRows) {
        const float wa = WeightOf(w, row.A), wb = WeightOf(w, row.B);
        const float wsum = wa + wb;
        if (wsum <= 0) continue;
        const Body& a = w.Bodies[static_cast<size_t>(row.A)];
        const Body* b = row.B >= 0 ? &w.Bodies[static_cast<size_t>(row.B)] : nullptr;
        const Vector3 d = (a.Position + row.OffsetA) - (b ? b->Position + row.OffsetB : row.OffsetB);
        const float len = glm::length(d);
        if (len < 1e-9f) continue;
        const Vector3 n = d / len;
        Vector3& va = a.Owner->Velocity;
        const Vector3 vb = b ? b->Owner->Velocity : Vector3(0);
        const float vn = glm::dot(va - vb, n);
        if (wa > 0) va -= n * (vn * wa / wsum);
        if (b && wb > 0) b->Owner->Velocity += n * (vn * wb / wsum);
    }
}

// Inelastic contacts: the pair's relative velocity along the normal goes to zero.
void SolveContactVelocities(WorldState& w) {
    for (const ContactRow& c : w.ContactRows) {
        const float wa = WeightOf(w, c.A), wb = WeightOf(w, c.B);
        const float wsum = wa + wb;
        if (wsum <= 0) continue;
        Rigidbody* a = c.A >= 0 ? w.Bodies[static_cast<size_t>(c.A)].Owner : nullptr;
        Rigidbody* b = c.B >= 0 ? w.Bodies[static_cast<size_t>(c.B)].Owner : nullptr;
        const Vector3 relative = (a ? a->Velocity : Vector3(0)) - (b ? b->Velocity : Vector3(0));
        const float vn = glm::dot(relative, c.Normal);
        if (a) a->Velocity -= c.Normal * (vn * wa / wsum);
        if (b) b->Velocity += c.Normal * (vn * wb / wsum);
    }
}

int DepthOf(const scene::SceneObject& o) {
    int depth = 0;
    for (const scene::SceneObject* p = o.Parent(); p; p = p->Parent()) ++depth;
    return depth;
}

void WriteBack(WorldState& w) {
    // Parents first: writing a parent moves its children, whose own positions are written after.
    w.WriteOrder.clear();
    for (int32_t i : w.DynamicBodies)
        w.WriteOrder.emplace_back(DepthOf(w.Bodies[static_cast<size_t>(i)].Owner->Object()), i);
    std::sort(w.WriteOrder.begin(), w.WriteOrder.end());
    for (const auto& [depth, i] : w.WriteOrder) {
        Body& b = w.Bodies[static_cast<size_t>(i)];
        b.Owner->GetTransform().SetPosition(b.Position);
    }
    for (int32_t i : w.DynamicBodies) {
        Body& b = w.Bodies[static_cast<size_t>(i)];
        b.WrittenVersion = b.Owner->GetTransform().Version();
    }
    for (const int32_t i : w.Loose) {
        Proxy& p = w.Proxies[static_cast<size_t>(i)];
        if (p.Body < 0 || w.Bodies[static_cast<size_t>(p.Body)].Kind != Motion::Dynamic) continue;
        const scene::Transform& t = p.Owner->GetTransform();
        ShapeFromMatrix(p, t.LocalToWorld(), false);
        p.Bounds = BoundsOf(p.Shape);
        p.TransformVersion = t.Version();
    }
}

} // namespace

void BuildJointRows(WorldState& w) {
    w.JointRows.clear();
    w.JoinedBodies.clear();
    for (Joint& j : w.Joints) {
        if (!j.Owner) continue;
        DistanceJoint& joint = *j.Owner;
        JointRow row;
        row.A = BodyOn(w, joint.Object());
        if (row.A < 0) { // a joint acts through the body on its own object
            if (!j.Warned) {
                j.Warned = true;
                Log::Warning(
                    Format("physics: the DistanceJoint on \"%s\" has no enabled Rigidbody on its object; "
                           "it holds nothing",
                           joint.Object().Name().c_str()));
            }
            continue;
        }
        const scene::Transform& ta = joint.GetTransform();
        row.OffsetA = ta.TransformPoint(joint.Anchor) - ta.Position();
        Vector3 anchorB = joint.ConnectedAnchor;
        if (!joint.ConnectedBody.Id().IsNull()) {
            const Rigidbody* other = joint.ConnectedBody.Get();
            if (!other) continue; // the connected body is gone: the joint is broken
            row.B = BodyOn(w, other->Object());
            if (row.B < 0 || row.B == row.A) continue;
            const scene::Transform& tb = other->GetTransform();
            anchorB = tb.TransformPoint(joint.ConnectedAnchor);
            row.OffsetB = anchorB - tb.Position();
        } else {
            row.OffsetB = anchorB;
        }
        if (joint.Distance < 0) joint.Distance = glm::length(ta.TransformPoint(joint.Anchor) - anchorB);
        row.Length = joint.Distance;
        w.JointRows.push_back(row);
        if (row.B >= 0 && !joint.EnableCollision) {
            const uint64_t lo = static_cast<uint64_t>(std::min(row.A, row.B));
            const uint64_t hi = static_cast<uint64_t>(std::max(row.A, row.B));
            w.JoinedBodies.push_back((lo << 32) | hi);
        }
    }
    std::sort(w.JoinedBodies.begin(), w.JoinedBodies.end());
}

void SolveDynamics(WorldState& w, float dt) {
    w.DynamicBodies.clear();
    for (size_t i = 0; i < w.Bodies.size(); ++i)
        if (w.Bodies[i].Owner && w.Bodies[i].Kind == Motion::Dynamic)
            w.DynamicBodies.push_back(static_cast<int32_t>(i));
    if (!w.DynamicBodies.empty()) PredictBounds(w, dt);
    FindCandidates(w);
    // At most one contact row per candidate pair: the rows grow with the candidates, in the same step,
    // not later when bodies first come to rest on something.
    w.ContactRows.reserve(w.Candidates.capacity());
    if (w.DynamicBodies.empty() || !(dt > 0)) return;

    const float h = dt / Substeps;
    for (int32_t i : w.DynamicBodies)
        w.Bodies[static_cast<size_t>(i)].StepStart = w.Bodies[static_cast<size_t>(i)].Position;
    for (int s = 0; s < Substeps; ++s) {
        for (int32_t i : w.DynamicBodies) {
            Body& b = w.Bodies[static_cast<size_t>(i)];
            Rigidbody& rb = *b.Owner;
            b.Previous = b.Position;
            b.Depenetration = Vector3(0);
            if (rb.UseGravity) rb.Velocity += w.Gravity * h;
            b.Position += rb.Velocity * h;
        }
        w.ContactRows.clear();
        SolveJoints(w);
        SolveContacts(w, h);
        for (int32_t i : w.DynamicBodies) {
            Body& b = w.Bodies[static_cast<size_t>(i)];
            b.Owner->Velocity = (b.Position - b.Previous - b.Depenetration) / h;
        }
        for (int pass = 0; pass < 2; ++pass) {
            SolveJointVelocities(w);
            SolveContactVelocities(w);
        }
    }
    WriteBack(w);
}

} // namespace wh::physics::detail
