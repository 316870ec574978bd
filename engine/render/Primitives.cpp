/*
 * Generates the built-in meshes as positions, normals and triangle indices. Flat faces come from
 * quads and discs; round shapes sweep a profile of rings around the y axis. BuildPrimitive rounds
 * the segment count, picks the builder and then measures the bounds of the result. The helpers
 * append to the mesh they are given, so a body and its caps share one vertex list. Triangles wind
 * counter-clockwise seen from the side their normals face.
 */
#include "engine/render/Primitives.h"

#include <cmath>

namespace wh::render {
namespace {

// Splits the quad along a-c; the corners must run counter-clockwise seen from the side n points
// to. Faces do not share vertices, so each keeps its own flat normal.
void AddQuad(MeshData& m, Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector3 n) {
    const auto base = static_cast<uint16_t>(m.Vertices.size());
    for (const Vector3& p : {a, b, c, d}) m.Vertices.push_back({p, n});
    for (int i : {0, 1, 2, 0, 2, 3}) m.Indices.push_back(static_cast<uint16_t>(base + i));
}

MeshData Box() {
    MeshData m;
    const float h = 0.5f;
    // Each face: four corners counter-clockwise seen from outside.
    AddQuad(m, {h, -h, -h}, {h, h, -h}, {h, h, h}, {h, -h, h}, {1, 0, 0});
    AddQuad(m, {-h, -h, h}, {-h, h, h}, {-h, h, -h}, {-h, -h, -h}, {-1, 0, 0});
    AddQuad(m, {-h, h, -h}, {-h, h, h}, {h, h, h}, {h, h, -h}, {0, 1, 0});
    AddQuad(m, {-h, -h, h}, {-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {0, -1, 0});
    AddQuad(m, {h, -h, h}, {h, h, h}, {-h, h, h}, {-h, -h, h}, {0, 0, 1});
    AddQuad(m, {-h, -h, -h}, {-h, h, -h}, {h, h, -h}, {h, -h, -h}, {0, 0, -1});
    return m;
}

MeshData Plane() {
    MeshData m;
    const float h = 0.5f;
    AddQuad(m, {-h, 0, -h}, {-h, 0, h}, {h, 0, h}, {h, 0, -h}, {0, 1, 0});
    return m;
}

// A grid of rings x (segments + 1) vertices; ring r at height y(r), radius rad(r) and normal from `normal`.
// Rings go from the top down, so that quads (r, s) -> (r + 1, s) face outwards.
template <class RingFn> void AddLathe(MeshData& m, int rings, int segments, RingFn ring) {
    // Taken before any vertex is added, so the indices stay right when the mesh already holds
    // other parts.
    const auto base = static_cast<uint16_t>(m.Vertices.size());
    for (int r = 0; r < rings; ++r) {
        float y = 0, radius = 0;
        Vector2 normalRY{0, 0}; // radial and vertical parts of the normal
        ring(r, y, radius, normalRY);
        if (radius < 1e-6f) radius = 0; // exact poles, so that their collapsed triangles are recognised
        // One vertex more than segments: the last repeats the first angle, so a quad can join
        // columns s and s + 1 without wrapping round.
        for (int s = 0; s <= segments; ++s) {
            const float a = 2 * math::Pi * static_cast<float>(s) / static_cast<float>(segments);
            const float cx = std::cos(a), sz = std::sin(a);
            m.Vertices.push_back({{cx * radius, y, sz * radius},
                                  glm::normalize(Vector3(cx * normalRY.x, normalRY.y, sz * normalRY.x))});
        }
    }
    const int stride = segments + 1;
    for (int r = 0; r + 1 < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            // i0 and i1 lie on the upper ring, i2 and i3 below them. With 16 segments the stride
            // is 17, so the vertex under 3 is 20.
            const auto i0 = static_cast<uint16_t>(base + r * stride + s);
            const auto i1 = static_cast<uint16_t>(i0 + 1);
            const auto i2 = static_cast<uint16_t>(i0 + stride);
            const auto i3 = static_cast<uint16_t>(i2 + 1);
            // Skip the triangles that collapse at a pole.
            if (m.Vertices[i0].Position != m.Vertices[i1].Position) {
                m.Indices.push_back(i0);
                m.Indices.push_back(i1);
                m.Indices.push_back(i2);
            }
            if (m.Vertices[i2].Position != m.Vertices[i3].Position) {
                m.Indices.push_back(i1);
                m.Indices.push_back(i3);
                m.Indices.push_back(i2);
            }
        }
}

// The rim vertices are the disc's own, not those of the side, because their normals point straight
// up or down; this keeps the edge sharp.
void AddDisc(MeshData& m, float y, float radius, int segments, bool up) {
    const auto centre = static_cast<uint16_t>(m.Vertices.size());
    const Vector3 n{0, up ? 1.0f : -1.0f, 0};
    m.Vertices.push_back({{0, y, 0}, n});
    for (int s = 0; s <= segments; ++s) {
        const float a = 2 * math::Pi * static_cast<float>(s) / static_cast<float>(segments);
        m.Vertices.push_back({{std::cos(a) * radius, y, std::sin(a) * radius}, n});
    }
    for (int s = 0; s < segments; ++s) {
        const auto a = static_cast<uint16_t>(centre + 1 + s), b = static_cast<uint16_t>(a + 1);
        m.Indices.push_back(centre);
        // Angles grow from x towards z, which is clockwise seen from above, so an upward disc
        // swaps its two rim vertices.
        m.Indices.push_back(up ? b : a);
        m.Indices.push_back(up ? a : b);
    }
}

MeshData Sphere(int segments) {
    MeshData m;
    // 16 segments give 9 rings an eighth of pi apart; ring 4 is the equator, with radius 0.5.
    const int rings = segments / 2 + 1;
    AddLathe(m, rings, segments, [&](int r, float& y, float& radius, Vector2& n) {
        const float phi = math::Pi * static_cast<float>(r) / static_cast<float>(rings - 1);
        y = 0.5f * std::cos(phi);
        radius = 0.5f * std::sin(phi);
        n = {std::sin(phi), std::cos(phi)};
    });
    return m;
}

// A sphere cut at the equator with its halves moved 0.5 up and down, 2 units tall in all. Both
// halves keep an equator ring, and the quads between those two form the straight wall. With 16
// segments half is 5, so ring 4 sits at y 0.5 and ring 5 at -0.5.
MeshData Capsule(int segments) {
    MeshData m;
    const int half = segments / 4 + 1; // rings per hemisphere, equator included
    AddLathe(m, half * 2, segments, [&](int r, float& y, float& radius, Vector2& n) {
        const bool top = r < half;
        const int k = top ? r : r - half; // 0..half-1 in each hemisphere
        const float phi = top ? 0.5f * math::Pi * static_cast<float>(k) / static_cast<float>(half - 1)
                              : 0.5f * math::Pi * (1 + static_cast<float>(k) / static_cast<float>(half - 1));
        y = 0.5f * std::cos(phi) + (top ? 0.5f : -0.5f);
        radius = 0.5f * std::sin(phi);
        n = {std::sin(phi), std::cos(phi)};
    });
    return m;
}

MeshData Cylinder(int segments) {
    MeshData m;
    AddLathe(m, 2, segments, [](int r, float& y, float& radius, Vector2& n) {
        y = r == 0 ? 0.5f : -0.5f;
        radius = 0.5f;
        n = {1, 0};
    });
    AddDisc(m, 0.5f, 0.5f, segments, true);
    AddDisc(m, -0.5f, 0.5f, segments, false);
    return m;
}

MeshData Cone(int segments) {
    MeshData m;
    // Slant normal of a cone of radius 0.5 and height 1: (1, 0.5) normalised.
    AddLathe(m, 2, segments, [](int r, float& y, float& radius, Vector2& n) {
        y = r == 0 ? 0.5f : -0.5f;
        // The tip has radius 0 but still one vertex per column, so each side keeps its own slanted
        // normal there.
        radius = r == 0 ? 0.0f : 0.5f;
        n = {1, 0.5f};
    });
    AddDisc(m, -0.5f, 0.5f, segments, false);
    return m;
}

} // namespace

std::string_view ToString(Primitive p) {
    switch (p) {
    case Primitive::Box:
        return "Box";
    case Primitive::Sphere:
        return "Sphere";
    case Primitive::Cylinder:
        return "Cylinder";
    case Primitive::Capsule:
        return "Capsule";
    case Primitive::Plane:
        return "Plane";
    case Primitive::Cone:
        return "Cone";
    case Primitive::Count:
        break;
    }
    return "?";
}

MeshData BuildPrimitive(Primitive p, int segments) {
    // The capsule divides by segments / 4, so fewer than 4 would divide by zero. A request for 10
    // becomes 12.
    if (segments < 4) segments = 4;
    segments += segments % 4 == 0 ? 0 : 4 - segments % 4; // hemispheres need a multiple of four
    MeshData m;
    switch (p) {
    case Primitive::Box:
        m = Box();
        break;
    case Primitive::Sphere:
        m = Sphere(segments);
        break;
    case Primitive::Cylinder:
        m = Cylinder(segments);
        break;
    case Primitive::Capsule:
        m = Capsule(segments);
        break;
    case Primitive::Plane:
        m = Plane();
        break;
    case Primitive::Cone:
        m = Cone(segments);
        break;
    case Primitive::Count:
        break;
    }
    // An empty mesh, as for Count, keeps its default bounds. Starting from a real vertex keeps the
    // box tight.
    if (!m.Vertices.empty()) {
        m.BoundsMin = m.BoundsMax = m.Vertices[0].Position;
        for (const auto& v : m.Vertices) {
            m.BoundsMin = glm::min(m.BoundsMin, v.Position);
            m.BoundsMax = glm::max(m.BoundsMax, v.Position);
        }
    }
    return m;
}

} // namespace wh::render
