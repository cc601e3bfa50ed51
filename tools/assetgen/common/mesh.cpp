/*
 * Appends shapes to one growing vertex list and one index list, so several shapes can share a
 * builder. Front faces run counter-clockwise seen from outside. The box writes its corners in a
 * fixed order, the cylinder and cone compare each triangle with an outward direction, and the
 * torus and sphere go through grid() and then orientOutward(). Those two note the list sizes
 * before calling grid(), so that only their own geometry is turned. transform(), flipWinding() and
 * smoothNormals() work on everything in the builder so far.
 */
#include "common/mesh.h"

#include <cmath>
#include <map>
#include <tuple>

#include <glm/gtc/matrix_transform.hpp>

namespace assetgen {

static constexpr float kPi = 3.14159265358979f;

// The index counts from the start of the whole builder, not of the current shape.
std::uint32_t MeshBuilder::add(vec3 p, vec3 n, vec2 uv) {
    v.push_back({p, n, uv});
    return static_cast<std::uint32_t>(v.size() - 1);
}

void MeshBuilder::tri(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    idx.push_back(a);
    idx.push_back(b);
    idx.push_back(c);
}

void MeshBuilder::quad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    tri(a, b, c);
    tri(a, c, d);
}

void MeshBuilder::flatQuad(vec3 a, vec3 b, vec3 c, vec3 d, vec2 ua, vec2 ub, vec2 uc, vec2 ud) {
    vec3 n = glm::cross(b - a, c - a);
    // When a, b and c lie on a line or two of them coincide, the first triangle has no normal and
    // the second, a-c-d, supplies it. A quad with no area in either gets the up vector instead of
    // a division by zero.
    if (glm::length(n) < 1e-9f) n = glm::cross(c - a, d - a);
    n = glm::length(n) > 1e-9f ? glm::normalize(n) : vec3(0, 1, 0);
    auto i0 = add(a, n, ua), i1 = add(b, n, ub), i2 = add(c, n, uc), i3 = add(d, n, ud);
    quad(i0, i1, i2, i3);
}

void MeshBuilder::flatTri(vec3 a, vec3 b, vec3 c) {
    vec3 n = glm::cross(b - a, c - a);
    n = glm::length(n) > 1e-9f ? glm::normalize(n) : vec3(0, 1, 0);
    tri(add(a, n, {0, 0}), add(b, n, {1, 0}), add(c, n, {0.5f, 1}));
}

// Corner numbers are bit masks: bit 0 picks +x, bit 1 +y, bit 2 +z, so corner 5 (binary 101) lies
// at +x, -y, +z. The faces share no vertices, which keeps the edges hard.
void MeshBuilder::box(vec3 c, vec3 h, float s) {
    vec3 p[8];
    for (int i = 0; i < 8; ++i) p[i] = c + vec3((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z);
    auto face = [&](int a, int b, int cc, int d, float w, float hh) {
        // With s = 0.5, a face 4 units wide spans 0 to 2 in u, so a repeating texture keeps its
        // size on boxes of different dimensions.
        vec2 e = s > 0 ? vec2(w * s, hh * s) : vec2(1, 1);
        // Listed inward; wound outward (counter-clockwise seen from outside).
        flatQuad(p[a], p[d], p[cc], p[b], {0, 0}, {0, e.y}, {e.x, e.y}, {e.x, 0});
    };
    face(1, 5, 7, 3, 2 * h.z, 2 * h.y);  // +x
    face(4, 0, 2, 6, 2 * h.z, 2 * h.y);  // -x
    face(2, 3, 7, 6, 2 * h.x, 2 * h.z);  // +y
    face(4, 5, 1, 0, 2 * h.x, 2 * h.z);  // -y
    face(5, 4, 6, 7, 2 * h.x, 2 * h.y);  // +z
    face(0, 1, 3, 2, 2 * h.x, 2 * h.y);  // -z
}

void MeshBuilder::taperedBox(vec3 c, vec3 h, float sx, float sz) {
    vec3 p[8];
    for (int i = 0; i < 8; ++i) {
        bool top = i & 2;
        float hx = h.x - (top ? sx : 0), hz = h.z - (top ? sz : 0);
        p[i] = c + vec3((i & 1) ? hx : -hx, top ? h.y : -h.y, (i & 4) ? hz : -hz);
    }
    flatQuad(p[1], p[3], p[7], p[5]);
    flatQuad(p[4], p[6], p[2], p[0]);
    flatQuad(p[2], p[6], p[7], p[3]);
    flatQuad(p[4], p[0], p[1], p[5]);
    flatQuad(p[5], p[7], p[6], p[4]);
    flatQuad(p[0], p[2], p[3], p[1]);
}

// For axis 1 the turn from a to b runs the other way round the axis than for 0 and 2. Callers
// therefore test their winding instead of assuming it.
static vec3 axisVec(int axis, float a, float b, float along) {
    // (a, b) around the axis, `along` on it.
    if (axis == 0) return {along, a, b};
    if (axis == 1) return {a, along, b};
    return {a, b, along};
}

// Each segment adds its own vertices. Neighbours still shade smoothly because both use the same
// radial normal at the shared edge, and the last segment can end at u = 1 instead of jumping back
// to 0. With 12 segments, segment 3 covers 90 to 120 degrees and u from 0.25 to 0.333.
void MeshBuilder::cylinder(vec3 c, float r, float hl, int seg, int axis, bool caps, bool smooth) {
    for (int i = 0; i < seg; ++i) {
        float a0 = 2 * kPi * i / seg, a1 = 2 * kPi * (i + 1) / seg;
        vec3 n0 = axisVec(axis, std::cos(a0), std::sin(a0), 0), n1 = axisVec(axis, std::cos(a1), std::sin(a1), 0);
        vec3 p00 = c + n0 * r + axisVec(axis, 0, 0, -hl), p01 = c + n0 * r + axisVec(axis, 0, 0, hl);
        vec3 p10 = c + n1 * r + axisVec(axis, 0, 0, -hl), p11 = c + n1 * r + axisVec(axis, 0, 0, hl);
        float u0 = float(i) / seg, u1 = float(i + 1) / seg;
        if (smooth) {
            auto a = add(p00, n0, {u0, 0}), b = add(p10, n1, {u1, 0}), cc = add(p11, n1, {u1, 1}), d = add(p01, n0, {u0, 1});
            // Winding so that the outside faces out.
            vec3 fn = glm::cross(p10 - p00, p11 - p00);
            // n0 + n1 points outward from the middle of the segment. Axes 0 and 2 pass this test,
            // while axis 1 takes the other order.
            if (glm::dot(fn, n0 + n1) >= 0) quad(a, b, cc, d);
            else quad(a, d, cc, b);
        } else {
            // flatQuad derives its normal from the corner order, so this choice settles both the
            // winding and the shading.
            vec3 fn = glm::cross(p10 - p00, p11 - p00);
            if (glm::dot(fn, n0 + n1) >= 0) flatQuad(p00, p10, p11, p01);
            else flatQuad(p00, p01, p11, p10);
        }
        if (caps) {
            // The cap direction comes from normalising this offset, so hl must be greater than
            // zero when caps are wanted.
            vec3 e = axisVec(axis, 0, 0, hl);
            vec3 ax = glm::normalize(e);
            vec3 top0 = c + n0 * r + e, top1 = c + n1 * r + e;
            vec3 bot0 = c + n0 * r - e, bot1 = c + n1 * r - e;
            vec2 uvc(0.5f, 0.5f), uv0(0.5f + 0.5f * std::cos(a0), 0.5f + 0.5f * std::sin(a0)),
                uv1(0.5f + 0.5f * std::cos(a1), 0.5f + 0.5f * std::sin(a1));
            // Caps need vertices of their own, because their normals point along the axis and not
            // outward. Each segment adds one triangle of the fan, mapped onto a disc in the middle
            // of the texture.
            auto ct = add(c + e, ax, uvc), t0 = add(top0, ax, uv0), t1 = add(top1, ax, uv1);
            if (glm::dot(glm::cross(top0 - (c + e), top1 - (c + e)), ax) >= 0) tri(ct, t0, t1);
            else tri(ct, t1, t0);
            auto cb = add(c - e, -ax, uvc), b0 = add(bot0, -ax, uv0), b1 = add(bot1, -ax, uv1);
            if (glm::dot(glm::cross(bot0 - (c - e), bot1 - (c - e)), -ax) >= 0) tri(cb, b0, b1);
            else tri(cb, b1, b0);
        }
    }
}

// i goes round the ring in the y-z plane and j round the tube. Both loops include the end value,
// doubling the seam so that UVs reach 1 there. With R = 0.3 and r = 0.1, the distance from the
// axis swings between 0.4 and 0.2.
void MeshBuilder::torusX(vec3 c, float R, float r, int seg, int sides) {
    std::vector<std::vector<vec3>> rows;
    std::vector<std::vector<vec2>> uvs;
    for (int i = 0; i <= seg; ++i) {
        float a = 2 * kPi * i / seg;
        std::vector<vec3> row;
        std::vector<vec2> uvr;
        for (int j = 0; j <= sides; ++j) {
            float b = 2 * kPi * j / sides;
            float rr = R + r * std::cos(b);
            row.push_back(c + vec3(r * std::sin(b), rr * std::cos(a), rr * std::sin(a)));
            uvr.push_back({float(i) / seg, float(j) / sides});
        }
        rows.push_back(row);
        uvs.push_back(uvr);
    }
    std::size_t fv = v.size(), fi = idx.size();
    grid(rows, uvs);
    // The reference is the nearest point on the circle in the middle of the tube. The centre c
    // would not do, since the inner wall faces towards the axis. A point on the axis has no
    // nearest one, so c is returned.
    orientOutward(fv, fi, [c, R](vec3 p) {
        vec3 d = p - c;
        d.x = 0;
        float l = glm::length(d);
        return l > 1e-6f ? c + d / l * R : c;
    });
}

// rad scales each axis separately, so unequal radii give an ellipsoid. Rows run from the top (+y)
// to the bottom, and at the poles a whole row falls on one point.
void MeshBuilder::sphere(vec3 c, vec3 rad, int seg, int rings) {
    std::vector<std::vector<vec3>> rows;
    std::vector<std::vector<vec2>> uvs;
    for (int i = 0; i <= rings; ++i) {
        float t = kPi * i / rings;
        std::vector<vec3> row;
        std::vector<vec2> uvr;
        for (int j = 0; j <= seg; ++j) {
            float a = 2 * kPi * j / seg;
            row.push_back(c + rad * vec3(std::sin(t) * std::cos(a), std::cos(t), std::sin(t) * std::sin(a)));
            uvr.push_back({float(j) / seg, float(i) / rings});
        }
        rows.push_back(row);
        uvs.push_back(uvr);
    }
    std::size_t fv = v.size(), fi = idx.size();
    grid(rows, uvs);
    orientOutward(fv, fi, [c](vec3) { return c; });
}

// Builds the side only, with no disc over the base.
void MeshBuilder::cone(vec3 base, vec3 axis, float r, float length, int seg) {
    vec3 ax = glm::normalize(axis);
    // A cross product with the up vector fades to nothing as the axis nears vertical, so x is used
    // there.
    vec3 t = std::fabs(ax.y) < 0.9f ? glm::normalize(glm::cross(ax, vec3(0, 1, 0))) : vec3(1, 0, 0);
    vec3 b = glm::cross(ax, t);
    vec3 tip = base + ax * length;
    for (int i = 0; i < seg; ++i) {
        float a0 = 2 * kPi * i / seg, a1 = 2 * kPi * (i + 1) / seg;
        vec3 p0 = base + (t * std::cos(a0) + b * std::sin(a0)) * r;
        vec3 p1 = base + (t * std::cos(a1) + b * std::sin(a1)) * r;
        // Tilts the radial direction towards the tip to stand square on the slope. For r = 1 and
        // length = 2 the normal is (2 out, 1 along) and the slope (-1 out, 2 along): -2 + 2 = 0.
        vec3 n0 = glm::normalize((p0 - base) / r * length + ax * r);
        vec3 n1 = glm::normalize((p1 - base) / r * length + ax * r);
        auto i0 = add(p0, n0, {float(i) / seg, 0}), i1 = add(p1, n1, {float(i + 1) / seg, 0});
        // Each segment has its own tip vertex with the normal of its middle; one shared tip could
        // only point along the axis.
        auto it = add(tip, glm::normalize(n0 + n1), {(i + 0.5f) / seg, 1});
        if (glm::dot(glm::cross(p1 - p0, tip - p0), n0) >= 0) tri(i0, i1, it);
        else tri(i0, it, i1);
    }
}

// Fewer than two rows add nothing. All rows, and the matching UV rows, must be at least as long as
// the first. Row ends are not joined here: a closed surface repeats its first point, as the torus
// does.
void MeshBuilder::grid(const std::vector<std::vector<vec3>>& rows, const std::vector<std::vector<vec2>>& uvs, bool flip) {
    if (rows.size() < 2) return;
    std::size_t cols = rows[0].size();
    std::uint32_t base = static_cast<std::uint32_t>(v.size());
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < cols; ++c) v.push_back({rows[r][c], vec3(0), uvs[r][c]});
    for (std::size_t r = 0; r + 1 < rows.size(); ++r)
        for (std::size_t c = 0; c + 1 < cols; ++c) {
            // With base 0 and 4 columns, cell r = 1, c = 2 joins vertices 6 and 7 with 10 and 11
            // of the next row.
            std::uint32_t a = base + static_cast<std::uint32_t>(r * cols + c), b = a + 1;
            std::uint32_t d = base + static_cast<std::uint32_t>((r + 1) * cols + c), cc = d + 1;
            if (flip) quad(a, d, cc, b);
            else quad(a, b, cc, d);
        }
    // Area-weighted smooth normals over the grid.
    for (std::size_t k = 0; k + 2 < idx.size(); k += 3) {
        // The scan covers the whole index list, so triangles of earlier shapes have to be skipped
        // to leave their normals alone.
        if (idx[k] < base) continue;
        vec3 p0 = v[idx[k]].p, p1 = v[idx[k + 1]].p, p2 = v[idx[k + 2]].p;
        // Left at full length on purpose: it is twice the triangle's area, so larger triangles
        // weigh more in the sum.
        vec3 n = glm::cross(p1 - p0, p2 - p0);
        for (int j = 0; j < 3; ++j) v[idx[k + j]].n += n;
    }
    for (std::size_t i = base; i < v.size(); ++i) {
        float l = glm::length(v[i].n);
        v[i].n = l > 1e-12f ? v[i].n / l : vec3(0, 1, 0);
    }
}

void MeshBuilder::orientOutward(std::size_t firstVertex, std::size_t firstIndex, const std::function<vec3(vec3)>& inside) {
    float vote = 0;
    for (std::size_t k = firstIndex; k + 2 < idx.size(); k += 3) {
        vec3 p0 = v[idx[k]].p, p1 = v[idx[k + 1]].p, p2 = v[idx[k + 2]].p;
        vec3 c = (p0 + p1 + p2) / 3.0f;
        // Every triangle has one vote whatever its size. One without area, such as at a sphere's
        // pole, yields 0 and counts as -1.
        vote += glm::dot(glm::cross(p1 - p0, p2 - p0), c - inside(c)) > 0 ? 1.0f : -1.0f;
    }
    if (vote >= 0) return;
    // Winding and normals turn together, since grid() derived the normals from the winding. A tied
    // vote changes nothing.
    for (std::size_t k = firstIndex; k + 2 < idx.size(); k += 3) std::swap(idx[k + 1], idx[k + 2]);
    for (std::size_t i = firstVertex; i < v.size(); ++i) v[i].n = -v[i].n;
}

void MeshBuilder::transform(const mat4& m) {
    // The inverse transpose keeps normals square to the surface under uneven scaling. Scaling x by
    // 2 takes the surface direction (1, -1, 0) to (2, -1, 0) and the normal (1, 1, 0) to (0.5, 1,
    // 0), still at right angles. m must be invertible.
    glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(m)));
    for (auto& x : v) {
        x.p = vec3(m * glm::vec4(x.p, 1));
        vec3 n = nm * x.n;
        x.n = glm::length(n) > 1e-12f ? glm::normalize(n) : vec3(0, 1, 0);
    }
    // A mirroring matrix reverses the order in which corners are seen, so the triangles are turned
    // back.
    if (glm::determinant(glm::mat3(m)) < 0) flipWinding();
}

// Incoming indices are shifted past the present vertices: with 24 here, index 3 becomes 27. o must
// be a different builder, as a vector cannot insert its own range.
void MeshBuilder::append(const MeshBuilder& o) {
    std::uint32_t base = static_cast<std::uint32_t>(v.size());
    v.insert(v.end(), o.v.begin(), o.v.end());
    for (auto i : o.idx) idx.push_back(i + base);
}

// Leaves the normals as they are; callers that need them reversed do it themselves.
void MeshBuilder::flipWinding() {
    for (std::size_t k = 0; k + 2 < idx.size(); k += 3) std::swap(idx[k + 1], idx[k + 2]);
}

void MeshBuilder::smoothNormals(float crease) {
    float cosCrease = std::cos(crease * kPi / 180.0f);
    // Sums area-weighted triangle normals per vertex. The stored normals serve only where that sum
    // is zero.
    std::vector<vec3> face(v.size(), vec3(0));
    for (std::size_t k = 0; k + 2 < idx.size(); k += 3) {
        vec3 p0 = v[idx[k]].p, p1 = v[idx[k + 1]].p, p2 = v[idx[k + 2]].p;
        vec3 n = glm::cross(p1 - p0, p2 - p0);
        for (int j = 0; j < 3; ++j) face[idx[k + j]] += n;
    }
    std::map<std::tuple<long, long, long>, std::vector<std::size_t>> byPos;
    for (std::size_t i = 0; i < v.size(); ++i) {
        // Positions are rounded to steps of 0.0001 to find vertices that coincide. 0.12341 and
        // 0.12344 share key 1234, but 0.12346 falls under 1235.
        auto key = std::make_tuple(std::lround(v[i].p.x * 1e4), std::lround(v[i].p.y * 1e4), std::lround(v[i].p.z * 1e4));
        byPos[key].push_back(i);
    }
    // Results are kept apart until the end, because v[j].n may still be read as a fallback for
    // other vertices.
    std::vector<vec3> out(v.size());
    for (auto& [key, list] : byPos)
        for (auto i : list) {
            vec3 ni = glm::length(face[i]) > 1e-12f ? glm::normalize(face[i]) : v[i].n;
            vec3 sum(0);
            for (auto j : list) {
                vec3 nj = glm::length(face[j]) > 1e-12f ? glm::normalize(face[j]) : v[j].n;
                // At 50 degrees the limit is about 0.643. Box faces meet at 90 degrees (0) and
                // stay hard, while sides of a 12-part cylinder meet at 30 (0.866) and blend. Each
                // vertex compares with its own direction, so vertices at one spot can end up with
                // different normals.
                if (glm::dot(ni, nj) >= cosCrease) sum += face[j];
            }
            out[i] = glm::length(sum) > 1e-12f ? glm::normalize(sum) : ni;
        }
    for (std::size_t i = 0; i < v.size(); ++i) v[i].n = out[i];
}

// The rightmost factor acts first: scale, rotate, then move. With s = 2, t = (1, 0, 0) and no
// rotation, the point (1, 0, 0) lands at x = 3.
mat4 trs(vec3 t, quat r, vec3 s) {
    return glm::translate(mat4(1), t) * glm::mat4_cast(r) * glm::scale(mat4(1), s);
}

quat eulerDeg(float x, float y, float z) {
    // Applied z, then x, then y, as the engine's quatFromEulerDegrees.
    quat qx = glm::angleAxis(glm::radians(x), vec3(1, 0, 0));
    quat qy = glm::angleAxis(glm::radians(y), vec3(0, 1, 0));
    quat qz = glm::angleAxis(glm::radians(z), vec3(0, 0, 1));
    return qy * qx * qz;
}

}  // namespace assetgen
