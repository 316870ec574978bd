// GLSL ES 3.00 bodies shared by desktop GLES 3 and WebGL 2; the renderer prepends the version line.
#pragma once

namespace wh::render::shaders {

// Compile puts this ahead of every body, since the version directive must come first. GLSL ES
// gives fragment shaders no default float precision, so it has to be stated; using the same one in
// both stages also keeps uniforms they share compatible.
inline constexpr const char* Header = "#version 300 es\nprecision highp float;\nprecision highp int;\n";

// The four aModel attributes are the columns of the model matrix. Example for the normals: a scale
// of (2, 1, 1) gives the cofactor diagonal (1, 2, 2), so the normal (1, 1, 0) becomes (1, 2, 0),
// which is still perpendicular to the stretched tangent (2, -1, 0). The result is not unit length;
// the fragment stage normalises it after interpolation.
inline constexpr const char* MeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aModel0;
layout(location = 3) in vec4 aModel1;
layout(location = 4) in vec4 aModel2;
layout(location = 5) in vec4 aModel3;
layout(location = 6) in vec4 aColor;
layout(location = 7) in vec4 aParams; // x: unlit
uniform mat4 uViewProjection;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColor;
out float vUnlit;
void main() {
    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
    vec4 world = model * vec4(aPosition, 1.0);
    // Normals go through the cofactor matrix (the inverse transpose up to the determinant), which keeps
    // them right under non-uniform scale; the determinant's sign keeps them outward under mirroring.
    mat3 m = mat3(model);
    mat3 cofactor = mat3(cross(m[1], m[2]), cross(m[2], m[0]), cross(m[0], m[1]));
    float det = dot(m[0], cofactor[0]);
    vNormal = cofactor * aNormal * (det < 0.0 ? -1.0 : 1.0);
    vWorld = world.xyz;
    vColor = aColor;
    vUnlit = aParams.x;
    gl_Position = uViewProjection * world;
}
)";

// uToLight has to be a unit vector, as it is not normalised here. The ambient factor is 1.0 for a
// normal pointing up, 0.775 for a level one and 0.55 for one pointing down. An unlit value of 1
// bypasses light, ambient and rim but not fog. Fog grows linearly over the range: with (50, 150),
// a distance of 100 gives 0.5. The floor of 0.001 avoids a division by zero when both ends of the
// range are equal.
inline constexpr const char* MeshFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColor;
in float vUnlit;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
uniform vec3 uCameraPosition;
out vec4 oColor;
void main() {
    vec3 n = normalize(vNormal);
    float diffuse = max(dot(n, uToLight), 0.0);
    // Hemisphere ambient: full sky light from above, less from below.
    vec3 ambient = uAmbient * mix(0.55, 1.0, n.y * 0.5 + 0.5);
    vec3 toEye = normalize(uCameraPosition - vWorld);
    float rim = pow(1.0 - max(dot(n, toEye), 0.0), 3.0) * 0.12;
    vec3 lit = vColor.rgb * (ambient + uLightColor * diffuse) + vec3(rim);
    vec3 color = mix(lit, vColor.rgb, vUnlit);
    float fog = clamp((length(vWorld - uCameraPosition) - uFogRange.x) / max(uFogRange.y - uFogRange.x, 0.001), 0.0, 1.0);
    oColor = vec4(mix(color, uFogColor, fog), vColor.a);
}
)";

// A horizontal soft disc on the ground under a character.
inline constexpr const char* ShadowVertex = R"(
layout(location = 0) in vec2 aCorner; // -1..1
layout(location = 2) in vec4 aCentreRadius;
layout(location = 3) in vec4 aParams; // x: opacity
uniform mat4 uViewProjection;
out vec2 vLocal;
out float vOpacity;
out vec3 vWorld;
void main() {
    vec3 world = aCentreRadius.xyz + vec3(aCorner.x, 0.0, aCorner.y) * aCentreRadius.w;
    vLocal = aCorner;
    vOpacity = aParams.x;
    vWorld = world;
    gl_Position = uViewProjection * vec4(world, 1.0);
}
)";

// The disc is opaque up to a quarter of its radius and gone at the edge, with half strength at
// 0.625, so the corners of the quad stay invisible. Fog lowers the alpha instead of mixing in a
// fog colour, because the ground beneath is already fogged. The result depends on alpha blending
// being enabled.
inline constexpr const char* ShadowFragment = R"(
in vec2 vLocal;
in float vOpacity;
in vec3 vWorld;
uniform vec2 uFogRange;
uniform vec3 uCameraPosition;
out vec4 oColor;
void main() {
    float d = length(vLocal);
    float fog = clamp((length(vWorld - uCameraPosition) - uFogRange.x) / max(uFogRange.y - uFogRange.x, 0.001), 0.0, 1.0);
    float a = vOpacity * (1.0 - smoothstep(0.25, 1.0, d)) * (1.0 - fog);
    oColor = vec4(0.05, 0.05, 0.1, a);
}
)";

// Camera-facing round particles.
inline constexpr const char* ParticleVertex = R"(
layout(location = 0) in vec2 aCorner; // -1..1
layout(location = 2) in vec4 aCentreSize;
layout(location = 3) in vec4 aColor;
uniform mat4 uViewProjection;
uniform vec3 uCameraRight;
uniform vec3 uCameraUp;
out vec2 vLocal;
out vec4 vColor;
void main() {
    vec3 world = aCentreSize.xyz + (uCameraRight * aCorner.x + uCameraUp * aCorner.y) * (0.5 * aCentreSize.w);
    vLocal = aCorner;
    vColor = aColor;
    gl_Position = uViewProjection * vec4(world, 1.0);
}
)";

// Full alpha up to 0.55 of the radius, then a smooth fade that reaches half at 0.775 and zero at
// the rim, which turns the square quad into a round dot. Fog is not applied.
inline constexpr const char* ParticleFragment = R"(
in vec2 vLocal;
in vec4 vColor;
out vec4 oColor;
void main() {
    float d = length(vLocal);
    oColor = vec4(vColor.rgb, vColor.a * (1.0 - smoothstep(0.55, 1.0, d)));
}
)";

// Screen-space quads: solid rounded rectangles and glyphs from the font atlas.
inline constexpr const char* UiVertex = R"(
layout(location = 0) in vec2 aCorner; // 0..1
layout(location = 2) in vec4 aRect;   // x, y, width, height in pixels, y up
layout(location = 3) in vec4 aUv;     // u0, v0 (top), u1, v1 (bottom)
layout(location = 4) in vec4 aColor;
layout(location = 5) in vec4 aParams; // x: mode, y: corner radius
uniform vec2 uScreenSize;
out vec2 vUv;
out vec4 vColor;
out vec2 vLocal;
flat out vec4 vParams;
void main() {
    vec2 pixel = aRect.xy + aCorner * aRect.zw;
    vUv = vec2(mix(aUv.x, aUv.z, aCorner.x), mix(aUv.w, aUv.y, aCorner.y));
    vColor = aColor;
    vLocal = (aCorner - 0.5) * aRect.zw;
    vParams = vec4(aParams.xy, aRect.zw);
    gl_Position = vec4(pixel / uScreenSize * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Text takes its coverage from the atlas's red channel. Solid quads use the signed distance to a
// rounded rectangle, negative inside, with the radius capped at half the shorter side. Since
// vLocal is in pixels, the clamp makes an edge one pixel wide. For a 100 by 40 quad with radius
// 10, the centre has d = -20 and alpha 1, the middle of the right edge d = 0 and alpha 0.5, and
// the outer corner d of about 4.1 and alpha 0.
inline constexpr const char* UiFragment = R"(
in vec2 vUv;
in vec4 vColor;
in vec2 vLocal;
flat in vec4 vParams;
uniform sampler2D uAtlas;
out vec4 oColor;
void main() {
    if (vParams.x > 0.5) {
        oColor = vec4(vColor.rgb, vColor.a * texture(uAtlas, vUv).r);
        return;
    }
    vec2 halfSize = vParams.zw * 0.5;
    float r = min(vParams.y, min(halfSize.x, halfSize.y));
    vec2 q = abs(vLocal) - halfSize + vec2(r);
    float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
    oColor = vec4(vColor.rgb, vColor.a * clamp(0.5 - d, 0.0, 1.0));
}
)";

// The sky: a full-screen triangle whose colour goes from the horizon (the fog colour, so that distant
// things melt into it) to the zenith by the height of the view ray.
inline constexpr const char* SkyVertex = R"(
out vec2 vNdc;
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    vNdc = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// The view ray runs between the pixel's points on the near and far planes; both need the divide by
// w after the inverse projection. The blend is halfway at dir.y = 0.275 and complete at 0.55,
// about 33 degrees up. Rays at or below the horizon keep the horizon colour.
inline constexpr const char* SkyFragment = R"(
in vec2 vNdc;
uniform mat4 uInverseViewProjection;
uniform vec3 uHorizon;
uniform vec3 uZenith;
out vec4 oColor;
void main() {
    vec4 nearPoint = uInverseViewProjection * vec4(vNdc, -1.0, 1.0);
    vec4 farPoint = uInverseViewProjection * vec4(vNdc, 1.0, 1.0);
    vec3 dir = normalize(farPoint.xyz / farPoint.w - nearPoint.xyz / nearPoint.w);
    float t = smoothstep(0.0, 0.55, dir.y);
    oColor = vec4(mix(uHorizon, uZenith, t), 1.0);
}
)";

} // namespace wh::render::shaders
