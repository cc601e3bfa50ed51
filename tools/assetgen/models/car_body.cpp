/*
 * Turns a CarDesign into surface geometry by evaluating its key profiles at a station t and
 * building half a ring of control points, mirrored for the other side. The profile functions feed
 * section, section feeds at, and normalAt differentiates at, so a changed profile moves the body
 * and the patches alike. The constructor first adjusts its own copy of the design, then measures
 * the tallest cabin, which cabin uses as its scale. body samples the whole surface at the
 * positions from stations, while patch samples a window of it and lifts that along the normals.
 */
#include "models/car_body.h"

#include <algorithm>
#include <cmath>

namespace assetgen {

static float smooth01(float x) {
    x = std::clamp(x, 0.0f, 1.0f);
    return x * x * (3 - 2 * x);
}

BodyShape::BodyShape(const CarDesign& s) : s_(s) {
    // Drop the waist under the greenhouse a little so the side glass reads taller.
    if (!s_.openTop)
        for (auto& k : s_.belt) {
            // The product is 0 at rearBase and at screenBase and reaches 1 within 0.08 of each, so
            // keys outside the greenhouse keep their height. design() returns the lowered belt.
            float a = smooth01((k.t - s_.rearBase) / 0.08f) * smooth01((s_.screenBase - k.t) / 0.08f);
            k.v -= 0.04f * a;
        }
    // Must follow the belt change, because the scan reads the lowered keys through beltY.
    cabinMax_ = 0.05f;
    for (int i = 0; i <= 200; ++i) {
        float t = i / 200.0f;
        cabinMax_ = std::max(cabinMax_, topY(t) - beltY(t));
    }
}

// Keys must be sorted by rising t. An empty profile gives 0, and beyond either end the nearest
// key's value holds, so k[i + 1] below is in range.
float BodyShape::eval(const std::vector<Key>& k, float t) const {
    if (k.empty()) return 0;
    if (t <= k.front().t) return k.front().v;
    if (t >= k.back().t) return k.back().v;
    std::size_t i = 0;
    while (i + 1 < k.size() && k[i + 1].t < t) ++i;
    // Catmull-Rom through the keys (clamped at the ends), in t.
    const Key& p1 = k[i];
    const Key& p2 = k[i + 1];
    const Key& p0 = i > 0 ? k[i - 1] : p1;
    const Key& p3 = i + 2 < k.size() ? k[i + 2] : p2;
    float u = (t - p1.t) / std::max(1e-6f, p2.t - p1.t);
    // Slopes are scaled by the segment's length because the Hermite formula runs over u from 0 to
    // 1.
    float m1 = (p2.v - p0.v) / std::max(1e-6f, p2.t - p0.t) * (p2.t - p1.t);
    float m2 = (p3.v - p1.v) / std::max(1e-6f, p3.t - p1.t) * (p2.t - p1.t);
    // Limit the tangents so the curve does not overshoot between keys (monotone-ish).
    float d = p2.v - p1.v;
    // A tangent running against the segment is dropped. With keys (0, 0), (0.5, 1), (1, 1) the
    // second segment has d = 0, so both tangents become 0 and the curve stays flat at 1.
    if (d * m1 <= 0) m1 = 0;
    if (d * m2 <= 0) m2 = 0;
    m1 = std::clamp(m1, -3 * std::fabs(d), 3 * std::fabs(d));
    m2 = std::clamp(m2, -3 * std::fabs(d), 3 * std::fabs(d));
    float u2 = u * u, u3 = u2 * u;
    return (2 * u3 - 3 * u2 + 1) * p1.v + (u3 - 2 * u2 + u) * m1 + (-2 * u3 + 3 * u2) * p2.v + (u3 - u2) * m2;
}

float BodyShape::topY(float t) const { return std::max(eval(s_.top, t), eval(s_.belt, t) + 0.02f); }
float BodyShape::beltY(float t) const { return eval(s_.belt, t); }

float BodyShape::bottomY(float t) const {
    float y = eval(s_.bottom, t);
    float zz = z(t);
    for (const auto& w : wheels()) {
        if (!w.left) continue;
        if (s_.frontWheelX > 0 && w.front) continue;  // exposed wheels need no arch
        float archR = w.r + s_.archMargin;
        float dz = zz - w.centre.z;
        // The arch only ever raises the underside. With r = 0.34 and a margin of 0.05, its crown
        // is at 0.34 + 0.39 * 0.97, about 0.72.
        if (std::fabs(dz) < archR) y = std::max(y, w.centre.y + std::sqrt(archR * archR - dz * dz) * 0.97f);
    }
    // Leaves at least 0.06 of side below the belt, so a tall arch cannot turn the section inside
    // out.
    return std::min(y, beltY(t) - 0.06f);
}

float BodyShape::halfWidthAt(float t) const {
    float base = eval(s_.halfWidth, t) * s_.width * 0.5f;
    // Rounded ends in plan view (a superellipse).
    float e = std::fabs(2 * t - 1);
    // Full width at t = 0.5, about 84% at t = 0.95 and zero at both ends, which closes the body
    // without end caps.
    float round = std::pow(std::max(0.0f, 1.0f - std::pow(e, 5.0f)), 0.2f);
    float bulge = 0;
    if (s_.fenderBulge > 0)
        for (const auto& w : wheels())
            if (w.left) {
                float dz = (z(t) - w.centre.z) / (w.r * 1.6f);
                // The larger bulge wins instead of the sum, so neighbouring wheels do not add up.
                bulge = std::max(bulge, s_.fenderBulge * std::exp(-dz * dz * 2.0f));
            }
    return (base + bulge) * round;
}

float BodyShape::cabin(float t) const { return smooth01((topY(t) - beltY(t) - 0.08f) / std::max(0.05f, cabinMax_ - 0.08f)); }

void BodyShape::section(float t, vec3 out[11]) const {
    float yb = bottomY(t), ys = beltY(t), yt = topY(t), w = halfWidthAt(t);
    float h = ys - yb, c = yt - ys;
    // Without a cabin the upper part is 0.86 of the body width; at full cabin height it narrows to
    // tumble.
    float cw = w * (0.86f + (s_.tumble - 0.86f) * cabin(t));
    auto mixf = [](float a, float b, float k) { return a + (b - a) * k; };
    out[0] = {0, yb, 0};
    out[1] = {0.80f * w, yb, 0};
    out[2] = {0.96f * w, yb + 0.10f * h, 0};
    out[3] = {1.00f * w, yb + 0.42f * h, 0};
    out[4] = {0.995f * w, yb + 0.78f * h, 0};
    out[5] = {0.965f * w, ys, 0};
    out[6] = {mixf(0.965f * w, cw, 0.22f), ys + 0.10f * c, 0};
    out[7] = {mixf(0.965f * w, cw, 0.68f), ys + 0.58f * c, 0};
    out[8] = {cw, ys + 0.93f * c, 0};
    out[9] = {0.55f * cw, yt, 0};
    out[10] = {0, yt + 0.01f, 0};
    float zz = z(t);
    for (int i = 0; i < 11; ++i) out[i].z = zz;
}

vec3 BodyShape::at(float t, float u) const {
    vec3 p[11];
    section(t, p);
    bool right = u > 0.5f;
    float s = (right ? 1.0f - u : u) * 20.0f;  // 0..10 along the control points
    // The clamp lets u = 0.5 (s = 10) use segment 9 with f = 1, so p[i + 1] stays inside the
    // array. u = 0.75 gives s = 5, the shoulder, mirrored to -x.
    int i = std::clamp(static_cast<int>(std::floor(s)), 0, 9);
    float f = s - i;
    vec3 q = p[i] + (p[i + 1] - p[i]) * f;
    if (right) q.x = -q.x;
    return q;
}

vec3 BodyShape::normalAt(float t, float u) const {
    float e = 0.002f;
    vec3 dt = at(std::min(1.0f, t + e), u) - at(std::max(0.0f, t - e), u);
    vec3 du = at(t, std::min(1.0f, u + e)) - at(t, std::max(0.0f, u - e));
    vec3 n = glm::cross(du, dt);
    // Where the surface collapses and the differences give no direction, up is returned instead of
    // dividing by zero.
    if (glm::length(n) < 1e-9f) return vec3(0, 1, 0);
    n = glm::normalize(n);
    vec3 p = at(t, u);
    vec3 inside(0, (bottomY(t) + beltY(t)) * 0.5f, p.z);
    if (glm::dot(n, p - inside) < 0) n = -n;
    return n;
}

// Order is rear left, rear right, front left, front right. The centre height equals the radius, so
// tyres touch y = 0.
std::vector<BodyShape::Wheel> BodyShape::wheels() const {
    std::vector<Wheel> out;
    for (int front = 0; front < 2; ++front) {
        float r = (!front && s_.rearWheelR > 0) ? s_.rearWheelR : s_.wheelR;
        float w = (!front && s_.rearWheelW > 0) ? s_.rearWheelW : s_.wheelW;
        float zc = z(front ? s_.tFrontAxle : s_.tRearAxle);
        float x = s_.width * 0.5f - s_.trackInset - w * 0.5f;
        if (front && s_.frontWheelX > 0) x = s_.frontWheelX;
        // As displayed, +x is the car's right side.
        for (int left = 1; left >= 0; --left) out.push_back({vec3(left ? -x : x, r, zc), r, w, front != 0, left != 0});
    }
    return out;
}

std::vector<float> BodyShape::stations(bool coarse) const {
    std::vector<float> ts;
    const int n = coarse ? 24 : 48, arch = coarse ? 3 : 6;
    for (int i = 0; i <= n; ++i) {
        float x = float(i) / n;
        ts.push_back(0.5f - 0.5f * std::cos(x * 3.14159265f));  // denser at the ends
    }
    for (const auto& w : wheels()) {
        // Both wheels of an axle share z, so one side supplies the stations.
        if (!w.left) continue;
        float archR = w.r + s_.archMargin;
        for (int k = -arch; k <= arch; ++k) ts.push_back(tOfZ(w.centre.z + archR * k / static_cast<float>(arch)));
    }
    ts.push_back(s_.rearBase);
    ts.push_back(s_.roofRear);
    ts.push_back(s_.roofFront);
    ts.push_back(s_.screenBase);
    std::sort(ts.begin(), ts.end());
    std::vector<float> out;
    for (float t : ts)
        if (t >= 0 && t <= 1 && (out.empty() || t - out.back() > 0.002f)) out.push_back(t);
    // The spacing filter can drop 1.0 itself, as the last cosine step of the fine set is only
    // about 0.001 long; without this the nose would stay open.
    if (out.back() < 1.0f) out.push_back(1.0f);
    return out;
}

MeshBuilder BodyShape::body(bool coarse) const {
    MeshBuilder m;
    auto ts = stations(coarse);
    // Multiples of 20 put a column on each control point, so both densities keep the section's
    // corners.
    const int nu = coarse ? 20 : 40;
    std::vector<std::vector<vec3>> rows;
    std::vector<std::vector<vec2>> uvs;
    for (float t : ts) {
        std::vector<vec3> row;
        std::vector<vec2> uvr;
        for (int j = 0; j <= nu; ++j) {
            float u = float(j) / nu;
            row.push_back(at(t, u));
            uvr.push_back({t, u});
        }
        rows.push_back(row);
        uvs.push_back(uvr);
    }
    m.grid(rows, uvs);
    m.orientOutward(0, 0, [this](vec3 p) { return vec3(0, (bottomY(tOfZ(p.z)) + beltY(tOfZ(p.z))) * 0.5f, p.z); });
    m.smoothNormals(55.0f);
    return m;
}

// lift and skip receive fractions 0..1 of the patch, not body coordinates, and the UVs are these
// fractions too.
MeshBuilder BodyShape::patch(float t0, float t1, float u0, float u1, int nt, int nu, float (*lift)(float, float),
                             bool (*skip)(float, float)) const {
    MeshBuilder m;
    for (int i = 0; i < nt; ++i)
        for (int j = 0; j < nu; ++j) {
            float a0 = float(i) / nt, a1 = float(i + 1) / nt, b0 = float(j) / nu, b1 = float(j + 1) / nu;
            // Tested at the cell's centre, so holes follow whole cells.
            if (skip && skip((a0 + a1) * 0.5f, (b0 + b1) * 0.5f)) continue;
            auto P = [&](float a, float b) {
                float t = t0 + (t1 - t0) * a, u = u0 + (u1 - u0) * b;
                return at(t, u) + normalAt(t, u) * lift(a, b);
            };
            vec3 p00 = P(a0, b0), p10 = P(a1, b0), p11 = P(a1, b1), p01 = P(a0, b1);
            m.flatQuad(p00, p10, p11, p01, {a0, b0}, {a1, b0}, {a1, b1}, {a0, b1});
        }
    float tm = (t0 + t1) * 0.5f, um = (u0 + u1) * 0.5f;
    // One point 0.5 beneath the patch's middle serves all triangles, which suits patches that
    // curve gently.
    vec3 inside = at(tm, um) - normalAt(tm, um) * 0.5f;
    m.orientOutward(0, 0, [inside](vec3) { return inside; });
    m.smoothNormals(40.0f);
    return m;
}

}  // namespace assetgen
