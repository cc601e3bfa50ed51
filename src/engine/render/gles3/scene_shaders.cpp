#include "engine/render/gles3/scene_shaders.h"

namespace engine::gles3::shaders {

// Lighting is worked out per vertex: the software rasteriser of the desktop tests and the
// phones the game is for both pay per pixel, and the cars are finely tessellated.
// Without SHEEN defined: the same for surfaces of no reflectivity, with less work per vertex.
const char* const kLitVertexSheen = "#version 300 es\n#define SHEEN 1\n";
const char* const kLitVertexPlain = "#version 300 es\n";
const char* const kLitVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMatrix;
uniform vec2 uTiling;
uniform vec3 uLightDir;     // towards the light
uniform vec3 uLightColor;
layout(location = 4) in vec4 aSurface;  // gloss, reflectivity (sky sheen of paint, chrome, glass), unlit, light probe
uniform vec3 uAmbient;
uniform vec3 uAmbientProbe;
uniform vec3 uSkyTop;
uniform vec3 uSkyBottom;
uniform vec3 uCameraPos;
uniform float uFogDensity;
uniform float uDoubleSided;
uniform vec4 uColor;
uniform float uAlphaScale;
uniform vec3 uFogColor;
// Only what the fragment needs is interpolated: the rasteriser sets up every value for every
// triangle. A plain colour (no TEXTURED) is the light, the colour and the fog in one; an
// opaque surface (no BLENDED) needs no alpha.
#ifdef TEXTURED
out vec2 vUv;
out vec3 vScale;  // times the texel
out vec3 vAdd;    // then added
#else
out vec3 vColor;
#endif
#ifdef BLENDED
out float vAlpha;
#endif
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vec3 scale, add;
    vec3 toEye = uCameraPos - world.xyz;
    float dist = length(toEye);
    toEye /= max(dist, 1e-4);
    float gloss = aSurface.x;
    if (aSurface.z > 0.5) {
        scale = vec3(1.0);
        add = vec3(0.0);
    } else {
        vec3 n = normalize(uNormalMatrix * aNormal);
        if (uDoubleSided > 0.5 && dot(n, toEye) < 0.0) n = -n;
        float diffuse = max(dot(n, uLightDir), 0.0);
        vec3 h = normalize(uLightDir + toEye);
        float specular = pow(max(dot(n, h), 0.0), mix(8.0, 96.0, gloss)) * gloss;
        scale = (aSurface.w > 0.5 ? uAmbientProbe : uAmbient) + uLightColor * diffuse;
#ifdef SHEEN
        vec3 r = reflect(-toEye, n);
        vec3 sky = mix(uSkyBottom, uSkyTop, clamp(r.y * 0.5 + 0.5, 0.0, 1.0));
        float fresnel = aSurface.y * (0.35 + 0.65 * pow(1.0 - max(dot(n, toEye), 0.0), 3.0));
        scale *= 1.0 - fresnel;
        add = uLightColor * specular + sky * fresnel;
#else
        add = uLightColor * specular;  // what the sheen gives with no reflectivity
#endif
    }
    float d = uFogDensity * dist;
    float fog = clamp(exp(-d * d), 0.0, 1.0);
    // The colour, the light and the fog folded into one factor and one term for the texel:
    // the rasteriser then sets up and interpolates 8 values a triangle (3 for a plain
    // colour), not 13.
    scale = uColor.rgb * aColor.rgb * scale * fog;
    add = add * fog + uFogColor * (1.0 - fog);
#ifdef TEXTURED
    vUv = aUv * uTiling;
    vScale = scale;
    vAdd = add;
#else
    vColor = scale + add;
#endif
#ifdef BLENDED
    vAlpha = uColor.a * aColor.a * uAlphaScale;
#endif
    gl_Position = uViewProj * world;
}
)";

// With BLENDED (decals, glass, the gloss over floors) a fragment too clear to see is dropped,
// so that a decal's clear parts cost no blending; opaque surfaces go without the discard and
// write an alpha of 1. Without TEXTURED (a plain colour) no texel is fetched. The vertex
// shader is given the same defines.
const char* const kLitFragmentHeader = "#version 300 es\n";
const char* const kLitFragment = R"(
precision mediump float;
#ifdef TEXTURED
in vec2 vUv;
in vec3 vScale;
in vec3 vAdd;
uniform sampler2D uTexture;
#else
in vec3 vColor;
#endif
#ifdef BLENDED
in float vAlpha;
#endif
out vec4 fragColor;
void main() {
#ifdef TEXTURED
    vec4 base = texture(uTexture, vUv);
    vec3 color = base.rgb * vScale + vAdd;
#else
    const vec4 base = vec4(1.0);
    vec3 color = vColor;
#endif
#ifdef BLENDED
    float alpha = base.a * vAlpha;
    if (alpha < 0.004) discard;
#else
    const float alpha = 1.0;  // opaque: only the colour shows
#endif
    fragColor = vec4(color, alpha);
}
)";

// Tyre marks: the lit shader's arithmetic for one flat, double-sided, unreflective surface
// under uniforms, with the fog folded into one factor and one term per vertex, so the
// rasteriser sets up and interpolates two colours and the texture coordinate, nothing more.
// The coordinate along a track counts whole repeats, hence high precision for it.
const char* const kMarkVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;  // world
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uViewProj;
uniform vec2 uTiling;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uCameraPos;
uniform vec3 uFogColor;
uniform float uFogDensity;
uniform float uGloss;
uniform float uUnlit;
out highp vec2 vUv;
out vec3 vScale;  // times the texel
out vec3 vAdd;    // then added
void main() {
    vUv = aUv * uTiling;
    vec3 toEye = uCameraPos - aPosition;
    float dist = length(toEye);
    toEye /= max(dist, 1e-4);
    vec3 light = vec3(1.0);
    vec3 add = vec3(0.0);
    if (uUnlit < 0.5) {
        vec3 n = normalize(aNormal);
        if (dot(n, toEye) < 0.0) n = -n;
        float diffuse = max(dot(n, uLightDir), 0.0);
        vec3 h = normalize(uLightDir + toEye);
        light = uAmbient + uLightColor * diffuse;
        add = uLightColor * (pow(max(dot(n, h), 0.0), mix(8.0, 96.0, uGloss)) * uGloss);
    }
    float d = uFogDensity * dist;
    float fog = clamp(exp(-d * d), 0.0, 1.0);
    vScale = light * fog;
    vAdd = add * fog + uFogColor * (1.0 - fog);
    gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

const char* const kMarkFragment = R"(#version 300 es
precision mediump float;
in highp vec2 vUv;
in vec3 vScale;
in vec3 vAdd;
uniform vec4 uColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    vec4 base = uColor * texture(uTexture, vUv);
    if (base.a < 0.004) discard;
    fragColor = vec4(base.rgb * vScale + vAdd, base.a);
}
)";

const char* const kSkyVertex = R"(#version 300 es
out vec2 vNdc;
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    vNdc = p;
    gl_Position = vec4(p, 1.0, 1.0);  // on the far plane: only where nothing was drawn
}
)";

const char* const kSkyFragment = R"(#version 300 es
precision highp float;
in vec2 vNdc;
uniform mat4 uInvViewProj;
uniform vec3 uTop;
uniform vec3 uBottom;
out vec4 fragColor;
void main() {
    vec4 a = uInvViewProj * vec4(vNdc, -1.0, 1.0);
    vec4 b = uInvViewProj * vec4(vNdc, 1.0, 1.0);
    vec3 dir = normalize(b.xyz / b.w - a.xyz / a.w);
    float t = smoothstep(-0.05, 0.6, dir.y);
    fragColor = vec4(mix(uBottom, uTop, t), 1.0);
}
)";

const char* const kParticleVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
uniform vec3 uCameraPos;
uniform vec3 uFogColor;
uniform float uFogDensity;
out vec2 vUv;
out vec4 vColor;
out float vFog;     // times the colour
out vec3 vFogAdd;   // then added
void main() {
    vUv = aUv;
    vColor = aColor;
    float d = uFogDensity * length(uCameraPos - aPosition);
    vFog = clamp(exp(-d * d), 0.0, 1.0);
    vFogAdd = uFogColor * (1.0 - vFog);
    gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

const char* const kParticleFragmentHeader = R"(#version 300 es
precision highp float;
)";

// With SOFT_DISC (no picture) the puff is a disc fading to its rim.
const char* const kParticleFragment = R"(
in vec2 vUv;
in vec4 vColor;
in float vFog;
in vec3 vFogAdd;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
#ifdef SOFT_DISC
    vec4 c = vColor;
    c.a *= clamp(1.0 - length(vUv * 2.0 - 1.0), 0.0, 1.0);
#else
    vec4 c = vColor * texture(uTexture, vUv);
#endif
    // The fog, worked out per corner: a puff is small against the distance it fades over.
    c.rgb = c.rgb * vFog + vFogAdd;
    fragColor = c;
}
)";

}  // namespace engine::gles3::shaders
