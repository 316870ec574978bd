#include "engine/physics/Shapes.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace wh::physics::detail {
namespace {

constexpr float Epsilon = 1e-7f;

float Clamp(float v, float lo, float hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

// A round shape as a segment and a radius.
struct Swept {
    Vector3 A, B;
    float Radius;
};

Swept SweptOf(const WorldShape& s) {
    if (s.Kind == ShapeKind::Sphere) return {s.Center, s.Center, s.Radius};
    const Vector3 half = s.Axes[0] * s.HalfExtents.x;
    return {s.Center - half, s.Center + half, s.Radius};
}

// Closest points of segments p1q1 and p2q2 (parameters s and t in [0, 1]).
void ClosestSegmentSegment(const Vector3& p1, const Vector3& q1, const Vector3& p2, const Vector3& q2,
                           Vector3& c1, Vector3& c2) {
    const Vector3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    const float a = glm::dot(d1, d1), e = glm::dot(d2, d2), f = glm::dot(d2, r);
    float s = 0, t = 0;
    if (a <= Epsilon && e <= Epsilon) {
        s = t = 0;
    } else if (a <= Epsilon) {
        t = Clamp(f / e, 0, 1);
    } else {
        const float c = glm::dot(d1, r);
        if (e <= Epsilon) {
            s = Clamp(-c / a, 0, 1);
        } else {
            const float b = glm::dot(d1, d2);
            const float denom = a * e - b * b;
            s = denom > Epsilon ? Clamp((b * f - c * e) / denom, 0, 1) : 0;
            t = (b * s + f) / e;
            if (t < 0) {
                t = 0;
                s = Clamp(-c / a, 0, 1);
            } else if (t > 1) {
                t = 1;
                s = Clamp((b - c) / a, 0, 1);
            }
        }
    }
    c1 = p1 + d1 * s;
    c2 = p2 + d2 * t;
}

Vector3 ClosestOnSegment(const Vector3& a, const Vector3& b, const Vector3& p) {
    const Vector3 ab = b - a;
    const float len2 = glm::dot(ab, ab);
    if (len2 <= Epsilon) return a;
    return a + ab * Clamp(glm::dot(p - a, ab) / len2, 0, 1);
}

Separation RoundRound(const Swept& a, const Swept& b) {
    Vector3 ca, cb;
    ClosestSegmentSegment(a.A, a.B, b.A, b.B, ca, cb);
    const Vector3 d = ca - cb;
    const float len = glm::length(d);
    Separation s;
    // Coincident centres have no preferred direction; up is as good as any and is the same on every run.
    s.Normal = len > 1e-6f ? d / len : Vector3(0, 1, 0);
    s.Distance = len - a.Radius - b.Radius;
    s.Point = ((ca - s.Normal * a.Radius) + (cb + s.Normal * b.Radius)) * 0.5f;
    return s;
}

Vector3 ToLocal(const WorldShape& box, const Vector3& p) {
    const Vector3 d = p - box.Center;
    return {glm::dot(d, box.Axes[0]), glm::dot(d, box.Axes[1]), glm::dot(d, box.Axes[2])};
}

Vector3 ToWorld(const WorldShape& box, const Vector3& q) {
    return box.Center + box.Axes[0] * q.x + box.Axes[1] * q.y + box.Axes[2] * q.z;
}

// Signed distance from p to the box, the outward normal there and the nearest surface point.
float BoxSignedDistance(const WorldShape& box, const Vector3& p, Vector3& normal, Vector3& surface) {
    const Vector3 q = ToLocal(box, p);
    const Vector3& e = box.HalfExtents;
    const Vector3 d(std::fabs(q.x) - e.x, std::fabs(q.y) - e.y, std::fabs(q.z) - e.z);
    if (d.x > 0 || d.y > 0 || d.z > 0) {
        const Vector3 clamped(Clamp(q.x, -e.x, e.x), Clamp(q.y, -e.y, e.y), Clamp(q.z, -e.z, e.z));
        surface = ToWorld(box, clamped);
        const Vector3 out = p - surface;
        const float dist = glm::length(out);
        normal = dist > 1e-9f ? out / dist : box.Axes[1];
        return dist;
    }
    int k = 0;
    if (d.y > d[k]) k = 1;
    if (d.z > d[k]) k = 2;
    const float sign = q[k] < 0 ? -1.0f : 1.0f;
    normal = box.Axes[k] * sign;
    Vector3 onFace = q;
    onFace[k] = e[k] * sign;
    surface = ToWorld(box, onFace);
    return d[k];
}

// The parameter t in [0, 1] of the point of segment q + t d (in the box's frame) deepest inside the box, or
// -1 when no point of the segment is inside or on it. Inside, the signed distance is the largest of the six
// lines s (q_i + t d_i) - e_i, a convex polyline: its minimum lies at an end or where a rising line meets
// a falling one. A flat minimum (the segment parallel to a face) gives the middle of the flat part.
float DeepestInside(const Vector3& q, const Vector3& d, const Vector3& e) {
    float slope[6], offset[6];
    for (int i = 0; i < 3; ++i) {
        slope[2 * i] = d[i], offset[2 * i] = q[i] - e[i];
        slope[2 * i + 1] = -d[i], offset[2 * i + 1] = -q[i] - e[i];
    }
    auto depth = [&](float t) {
        float v = slope[0] * t + offset[0];
        for (int k = 1; k < 6; ++k) v = std::max(v, slope[k] * t + offset[k]);
        return v;
    };
    float bestT = 0, best = depth(0);
    auto consider = [&](float t) {
        if (!(t >= 0 && t <= 1)) return;
        const float v = depth(t);
        if (v < best) best = v, bestT = t;
    };
    consider(1);
    for (int up = 0; up < 6; ++up) {
        if (!(slope[up] > 0)) continue;
        for (int down = 0; down < 6; ++down)
            if (slope[down] < 0) consider((offset[down] - offset[up]) / (slope[up] - slope[down]));
    }
    if (best > 0) return -1;
    // Where the depth stays within a hair of the minimum: rising lines bound it above, falling ones below.
    const float level = best + 1e-6f * (1 + std::fabs(best));
    float lo = 0, hi = 1;
    for (int k = 0; k < 6; ++k) {
        if (slope[k] > 0)
            hi = std::min(hi, (level - offset[k]) / slope[k]);
        else if (slope[k] < 0)
            lo = std::max(lo, (level - offset[k]) / slope[k]);
    }
    return lo <= hi ? (lo + hi) * 0.5f : bestT;
}

// The parameter t in [0, 1] of the point of segment q + t d (in the box's frame, wholly outside the box)
// nearest to the box. The squared distance is convex and continuously differentiable, quadratic between
// the parameters where a coordinate crosses a face plane; its slope, piecewise linear and rising, is
// followed across those parameters to where it passes zero. A flat minimum gives the middle of it.
float NearestOutside(const Vector3& q, const Vector3& d, const Vector3& e) {
    float cuts[8];
    int n = 0;
    cuts[n++] = 0;
    cuts[n++] = 1;
    for (int i = 0; i < 3; ++i) {
        if (d[i] == 0) continue;
        for (const float plane : {-e[i], e[i]}) {
            const float t = (plane - q[i]) / d[i];
            if (t > 0 && t < 1) cuts[n++] = t;
        }
    }
    for (int k = 1; k < n; ++k) // at most eight: an insertion sort
        for (int j = k; j > 0 && cuts[j] < cuts[j - 1]; --j) std::swap(cuts[j], cuts[j - 1]);
    // Half the slope of the squared distance at t.
    auto slope = [&](float t) {
        float v = 0;
        for (int i = 0; i < 3; ++i) {
            const float p = q[i] + t * d[i];
            if (p > e[i])
                v += (p - e[i]) * d[i];
            else if (p < -e[i])
                v += (p + e[i]) * d[i];
        }
        return v;
    };
    float slopes[8];
    for (int k = 0; k < n; ++k) slopes[k] = slope(cuts[k]);
    // The first parameter where the slope is no longer negative and the last where it is not yet positive.
    auto zeroBetween = [&](int k) { // slopes[k] and slopes[k + 1] straddle zero
        const float span = slopes[k + 1] - slopes[k];
        return span > 0 ? cuts[k] + (cuts[k + 1] - cuts[k]) * (-slopes[k] / span) : cuts[k];
    };
    float first = 1, last = 0;
    for (int k = 0; k < n; ++k)
        if (slopes[k] >= 0) {
            first = k == 0 ? 0 : zeroBetween(k - 1);
            break;
        }
    for (int k = n - 1; k >= 0; --k)
        if (slopes[k] <= 0) {
            last = k == n - 1 ? 1 : zeroBetween(k);
            break;
        }
    return Clamp((first + std::max(first, last)) * 0.5f, 0, 1);
}

// Whether segment q + t d, t in [0, 1], meets the box (in its frame): the slab test, a cheap way to skip
// the search for the deepest point when, as mostly, the segment stays outside.
bool SegmentMeetsBox(const Vector3& q, const Vector3& d, const Vector3& e) {
    float lo = 0, hi = 1;
    for (int i = 0; i < 3; ++i) {
        if (d[i] == 0) {
            if (std::fabs(q[i]) > e[i]) return false;
            continue;
        }
        float t1 = (-e[i] - q[i]) / d[i], t2 = (e[i] - q[i]) / d[i];
        if (t1 > t2) std::swap(t1, t2);
        lo = std::max(lo, t1);
        hi = std::min(hi, t2);
        if (lo > hi) return false;
    }
    return true;
}

// Normal points from the box towards the round shape.
Separation BoxRound(const WorldShape& box, const Swept& round) {
    Vector3 best = round.A;
    const Vector3 ab = round.B - round.A;
    if (glm::dot(ab, ab) > Epsilon) {
        const Vector3 q = ToLocal(box, round.A);
        const Vector3 d(glm::dot(ab, box.Axes[0]), glm::dot(ab, box.Axes[1]), glm::dot(ab, box.Axes[2]));
        float t = SegmentMeetsBox(q, d, box.HalfExtents) ? DeepestInside(q, d, box.HalfExtents) : -1;
        if (t < 0) t = NearestOutside(q, d, box.HalfExtents);
        best = round.A + ab * t;
    }
    Vector3 normal, surface;
    const float sd = BoxSignedDistance(box, best, normal, surface);
    Separation s;
    s.Normal = normal;
    s.Distance = sd - round.Radius;
    s.Point = (surface + (best - normal * round.Radius)) * 0.5f;
    return s;
}

float ProjectedRadius(const WorldShape& box, const Vector3& axis) {
    return box.HalfExtents.x * std::fabs(glm::dot(box.Axes[0], axis)) +
           box.HalfExtents.y * std::fabs(glm::dot(box.Axes[1], axis)) +
           box.HalfExtents.z * std::fabs(glm::dot(box.Axes[2], axis));
}

// The vertex (or edge or face centre, for directions along a face) of the box furthest along `dir`.
Vector3 Support(const WorldShape& box, const Vector3& dir) {
    Vector3 p = box.Center;
    for (int i = 0; i < 3; ++i) {
        const float d = glm::dot(box.Axes[i], dir);
        if (d > 1e-4f)
            p += box.Axes[i] * box.HalfExtents[i];
        else if (d < -1e-4f)
            p -= box.Axes[i] * box.HalfExtents[i];
    }
    return p;
}

// Separating-axis test; the axis of least overlap gives the normal. Face axes win ties against edge axes so
// that resting boxes keep a steady normal.
Separation BoxBox(const WorldShape& a, const WorldShape& b) {
    const Vector3 between = a.Center - b.Center;
    float best = -std::numeric_limits<float>::max();
    Vector3 bestAxis(0, 1, 0);
    int bestKind = 0; // 0: face of A, 1: face of B, 2: edge pair
    auto test = [&](Vector3 axis, int kind) {
        const float len = glm::length(axis);
        if (len < 1e-5f) return;
        axis /= len;
        const float sep =
            std::fabs(glm::dot(between, axis)) - ProjectedRadius(a, axis) - ProjectedRadius(b, axis);
        const float bias = kind == 2 ? 1e-4f : 0.0f;
        if (sep > best + bias) {
            best = sep;
            bestAxis = glm::dot(between, axis) < 0 ? -axis : axis;
            bestKind = kind;
        }
    };
    for (int i = 0; i < 3; ++i) test(a.Axes[i], 0);
    for (int i = 0; i < 3; ++i) test(b.Axes[i], 1);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) test(glm::cross(a.Axes[i], b.Axes[j]), 2);
    Separation s;
    s.Distance = best;
    s.Normal = bestAxis;
    const Vector3 onA = Support(a, -bestAxis), onB = Support(b, bestAxis);
    if (bestKind == 0)
        s.Point = onB + bestAxis * (best * 0.5f);
    else if (bestKind == 1)
        s.Point = onA - bestAxis * (best * 0.5f);
    else
        s.Point = (onA + onB) * 0.5f;
    return s;
}

bool RaySphere(const Vector3& c, float r, const Vector3& o, const Vector3& d, float& t) {
    const Vector3 m = o - c;
    const float b = glm::dot(m, d);
    const float cc = glm::dot(m, m) - r * r;
    if (cc < 0) return false;
    if (b > 0) return false;
    const float disc = b * b - cc;
    if (disc < 0) return false;
    t = -b - std::sqrt(disc);
    return t >= 0;
}

} // namespace

WorldShape MakeShape(const ShapeParams& params, const Matrix4& m) {
    WorldShape s;
    s.Kind = params.Kind;
    s.Center = Vector3(m * Vector4(params.Center, 1));
    float scale[3];
    for (int i = 0; i < 3; ++i) {
        const Vector3 column(m[i]);
        scale[i] = glm::length(column);
        s.Axes[i] = scale[i] > 1e-12f ? column / scale[i] : Vector3(i == 0, i == 1, i == 2);
    }
    switch (params.Kind) {
    case ShapeKind::Box:
        s.HalfExtents = glm::abs(params.Size) * 0.5f * Vector3(scale[0], scale[1], scale[2]);
        break;
    case ShapeKind::Sphere:
        s.Radius = std::fabs(params.Radius) * std::max(scale[0], std::max(scale[1], scale[2]));
        break;
    case ShapeKind::Capsule: {
        const int axis = params.Direction < 0 || params.Direction > 2 ? 1 : params.Direction;
        const float across = std::max(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
        s.Radius = std::fabs(params.Radius) * across;
        s.HalfExtents =
            Vector3(std::max(0.0f, std::fabs(params.Height) * scale[axis] * 0.5f - s.Radius), 0, 0);
        const Vector3 dir = s.Axes[axis];
        s.Axes[axis] = s.Axes[0];
        s.Axes[0] = dir;
        break;
    }
    }
    return s;
}

Aabb BoundsOf(const WorldShape& s) {
    if (s.Kind == ShapeKind::Box) {
        Vector3 ext(0, 0, 0);
        for (int i = 0; i < 3; ++i) ext += glm::abs(s.Axes[i]) * s.HalfExtents[i];
        return {s.Center - ext, s.Center + ext};
    }
    const Swept w = SweptOf(s);
    const Vector3 r(w.Radius, w.Radius, w.Radius);
    return {glm::min(w.A, w.B) - r, glm::max(w.A, w.B) + r};
}

Separation Separate(const WorldShape& a, const WorldShape& b) {
    const bool boxA = a.Kind == ShapeKind::Box, boxB = b.Kind == ShapeKind::Box;
    if (boxA && boxB) return BoxBox(a, b);
    if (!boxA && !boxB) return RoundRound(SweptOf(a), SweptOf(b));
    if (boxB) return BoxRound(b, SweptOf(a));
    Separation s = BoxRound(a, SweptOf(b));
    s.Normal = -s.Normal;
    return s;
}

Vector3 ClosestPoint(const WorldShape& s, const Vector3& p) {
    if (s.Kind == ShapeKind::Box) {
        const Vector3 q = ToLocal(s, p);
        const Vector3& e = s.HalfExtents;
        return ToWorld(s, {Clamp(q.x, -e.x, e.x), Clamp(q.y, -e.y, e.y), Clamp(q.z, -e.z, e.z)});
    }
    const Swept w = SweptOf(s);
    const Vector3 c = ClosestOnSegment(w.A, w.B, p);
    const Vector3 d = p - c;
    const float len = glm::length(d);
    if (len <= w.Radius) return p;
    return c + d * (w.Radius / len);
}

bool RayCast(const WorldShape& s, const Vector3& origin, const Vector3& direction, float maxDistance,
             float& t, Vector3& normal) {
    if (s.Kind == ShapeKind::Box) {
        const Vector3 o = ToLocal(s, origin);
        const Vector3 d(glm::dot(direction, s.Axes[0]), glm::dot(direction, s.Axes[1]),
                        glm::dot(direction, s.Axes[2]));
        const Vector3& e = s.HalfExtents;
        if (std::fabs(o.x) <= e.x && std::fabs(o.y) <= e.y && std::fabs(o.z) <= e.z) return false;
        float tMin = -std::numeric_limits<float>::max(), tMax = std::numeric_limits<float>::max();
        int enterAxis = -1;
        float enterSign = 1;
        for (int i = 0; i < 3; ++i) {
            if (std::fabs(d[i]) < 1e-9f) {
                if (std::fabs(o[i]) > e[i]) return false;
                continue;
            }
            float t1 = (-e[i] - o[i]) / d[i], t2 = (e[i] - o[i]) / d[i];
            float sign = -1; // entering through the negative face
            if (t1 > t2) {
                std::swap(t1, t2);
                sign = 1;
            }
            if (t1 > tMin) {
                tMin = t1;
                enterAxis = i;
                enterSign = sign;
            }
            tMax = std::min(tMax, t2);
        }
        if (enterAxis < 0 || tMin > tMax || tMin < 0 || tMin > maxDistance) return false;
        t = tMin;
        normal = s.Axes[enterAxis] * enterSign;
        return true;
    }
    const Swept w = SweptOf(s);
    {
        const Vector3 c = ClosestOnSegment(w.A, w.B, origin);
        if (glm::dot(origin - c, origin - c) < w.Radius * w.Radius) return false;
    }
    float best = std::numeric_limits<float>::max();
    Vector3 bestNormal(0, 1, 0);
    const Vector3 axis = w.B - w.A;
    const float length = glm::length(axis);
    if (length > 1e-6f) {
        const Vector3 u = axis / length;
        const Vector3 m = origin - w.A;
        const float md = glm::dot(m, u), dd = glm::dot(direction, u);
        const Vector3 mp = m - u * md, dp = direction - u * dd;
        const float qa = glm::dot(dp, dp), qb = glm::dot(mp, dp), qc = glm::dot(mp, mp) - w.Radius * w.Radius;
        if (qa > 1e-12f) {
            const float disc = qb * qb - qa * qc;
            if (disc >= 0) {
                const float tc = (-qb - std::sqrt(disc)) / qa;
                const float along = md + tc * dd;
                if (tc >= 0 && along >= 0 && along <= length) {
                    best = tc;
                    bestNormal = glm::normalize(mp + dp * tc);
                }
            }
        }
    }
    for (const Vector3& c : {w.A, w.B}) {
        float ts;
        if (RaySphere(c, w.Radius, origin, direction, ts) && ts < best) {
            best = ts;
            bestNormal = glm::normalize(origin + direction * ts - c);
        }
    }
    if (best > maxDistance) return false;
    t = best;
    normal = bestNormal;
    return true;
}

} // namespace wh::physics::detail
