#pragma once
// Triangle-mesh building blocks for the generated models: boxes, cylinders, lofted
// surfaces, transforms and normal smoothing. Coordinates follow glTF: y up, a car faces +z.
#include <cstdint>
#include <functional>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace assetgen {

using glm::mat4;
using glm::quat;
using glm::vec2;
using glm::vec3;

struct Vertex {
    vec3 p;
    vec3 n;
    vec2 uv;
};

class MeshBuilder {
public:
    std::vector<Vertex> v;
    std::vector<std::uint32_t> idx;

    std::uint32_t add(vec3 p, vec3 n, vec2 uv);
    void tri(std::uint32_t a, std::uint32_t b, std::uint32_t c);
    // Quad a-b-c-d counter-clockwise seen from the front.
    void quad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d);
    // Flat-shaded quad from four positions (counter-clockwise from the front), UVs in order.
    void flatQuad(vec3 a, vec3 b, vec3 c, vec3 d, vec2 ua = {0, 0}, vec2 ub = {1, 0}, vec2 uc = {1, 1}, vec2 ud = {0, 1});
    void flatTri(vec3 a, vec3 b, vec3 c);
    // Axis-aligned box; UVs scaled by `uvScale` per scene unit (0: each face 0..1).
    void box(vec3 center, vec3 half, float uvScale = 0.0f);
    // Box with a bevel-like taper: the top face is `topShrink` smaller on x and z.
    void taperedBox(vec3 center, vec3 half, float topShrinkX, float topShrinkZ);
    // Cylinder along an axis through `center`; `axis` 0 = x, 1 = y, 2 = z.
    void cylinder(vec3 center, float radius, float halfLength, int segments, int axis, bool caps = true,
                  bool smooth = true);
    // Ring (tube wall, both faces) along x: a tyre's tread and sidewalls.
    void torusX(vec3 center, float majorR, float minorR, int seg, int sides);
    void sphere(vec3 center, vec3 radii, int seg, int rings);
    // Cone along +axis from `base` with radius r to the tip at base + axis*length.
    void cone(vec3 base, vec3 axis, float r, float length, int seg);
    // Grid surface: rows of points (each row the same count), joined into quads.
    // Normals are smoothed; `closedRows` joins the last point of a row to its first.
    void grid(const std::vector<std::vector<vec3>>& rows, const std::vector<std::vector<vec2>>& uvs, bool flip = false);

    // Makes the triangles from `firstIndex` on (and the vertices from `firstVertex` on) face
    // away from `inside(p)`, a point inside the surface near p, by majority vote.
    void orientOutward(std::size_t firstVertex, std::size_t firstIndex, const std::function<vec3(vec3)>& inside);

    void transform(const mat4& m);
    void append(const MeshBuilder& other);
    void flipWinding();
    // Averages normals of vertices at the same position whose normals differ by less than
    // `creaseDegrees`.
    void smoothNormals(float creaseDegrees = 50.0f);
    bool empty() const { return idx.empty(); }
};

mat4 trs(vec3 t, quat r = quat(1, 0, 0, 0), vec3 s = vec3(1));
quat eulerDeg(float x, float y, float z);

}  // namespace assetgen
