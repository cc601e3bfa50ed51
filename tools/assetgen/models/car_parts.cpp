#include "models/car_parts.h"

#include <algorithm>
#include <cmath>

namespace assetgen {

static constexpr float kPi = 3.14159265f;

// The picture is laid out in the body mesh's coordinates: x is the station t from tail to nose, y
// is the ring parameter u. Rows near the top and bottom edges are therefore the underside, and the
// middle row is the roof centre. A change to the ring's control points moves the details drawn
// here.
Image paintTexture(const BodyShape& s) {
    const CarDesign& c = s.design();
    const int W = 512, H = 512;
    Image img(W, H, Color{1, 1, 1, 1});
    // Darker towards the sills (fake occlusion) and a soft highlight along the shoulders.
    img.map([&](int, int y, Color) {
        float v = (y + 0.5f) / H;
        float side = v < 0.5f ? v : 1 - v;  // 0 bottom centre .. 0.5 roof centre
        // Brightness is 0.72 up to side 0.03 and full from 0.15; at 0.09 it is 0.86. The next line
        // adds at most 6 percent in a band around the shoulder, which lies at side 0.25.
        float k = 0.72f + 0.28f * std::clamp((side - 0.03f) / 0.12f, 0.0f, 1.0f);
        if (side > 0.2f && side < 0.26f) k *= 1.0f + 0.06f * std::sin((side - 0.2f) / 0.06f * kPi);
        return Color{k, k, k, 1};
    });
    Color line{0.28f, 0.28f, 0.3f, 1};
    auto vline = [&](float u, float v0, float v1) {  // a shut line across the side band
        for (int y = static_cast<int>(v0 * H); y < static_cast<int>(v1 * H); ++y)
            for (int dx = -1; dx <= 0; ++dx) {
                // Two columns wide, this one and the one before it. The range test is needed
                // because u comes from the design and may fall on or past the edge.
                int x = static_cast<int>(u * W) + dx;
                if (x >= 0 && x < W) img.at(x, y) = line;
            }
    };
    auto hline = [&](float v, float u0, float u1) {
        for (int x = static_cast<int>(u0 * W); x < static_cast<int>(u1 * W); ++x) {
            int y = static_cast<int>(v * H);
            if (y >= 0 && y < H) img.at(x, y) = line;
        }
    };
    // With the default stations and a closed roof the door runs from 0.28 to 0.665. The max keeps
    // its rear edge at least 0.06 ahead of rearBase on cars whose roof starts far back.
    float doorFront = c.screenBase - 0.015f, doorRear = c.openTop ? c.roofRear - 0.02f : std::max(c.rearBase + 0.06f, c.roofRear - 0.02f);
    // The extra shut line depends on a piece of the resource path, so renaming a model's path can
    // change its paint.
    bool fourDoor = c.path.find("HOLDEN") != std::string::npos || c.path.find("SUBARU") != std::string::npos;
    for (float side : {0.0f, 1.0f}) {
        // Mirrors a ring position to the other side. The mirrored pair comes out in falling order,
        // 0.065 and 0.245 becoming 0.935 and 0.755, and vline only counts upwards, hence the min
        // and max below.
        auto V = [&](float v) { return side > 0 ? 1 - v : v; };
        float a = V(0.065f), b = V(0.245f);
        vline(doorFront, std::min(a, b), std::max(a, b));
        vline(doorRear, std::min(a, b), std::max(a, b));
        if (fourDoor) vline((doorFront + doorRear) * 0.5f, std::min(a, b), std::max(a, b));
        hline(V(0.07f), doorRear, doorFront);
        // Door handle.
        float hu = doorRear + 0.03f, hv = V(0.215f);
        for (int y = static_cast<int>(hv * H) - 2; y <= static_cast<int>(hv * H) + 2; ++y)
            for (int x = static_cast<int>(hu * W); x < static_cast<int>((hu + 0.035f) * W); ++x) img.at(x, y) = Color{0.45f, 0.45f, 0.47f, 1};
    }
    // Bonnet and boot shut lines across the top band.
    for (int x = 0; x < W; ++x) {
        float u = (x + 0.5f) / W;
        // A tolerance of 0.002 either side is about two columns of 512. The rows 0.26 to 0.74
        // start just above the shoulders, so these lines cross the top and stop short of the
        // sides.
        if (std::fabs(u - (c.screenBase + 0.03f)) < 0.002f || std::fabs(u - 0.985f) < 0.002f || std::fabs(u - 0.04f) < 0.002f)
            for (int y = static_cast<int>(0.26f * H); y < static_cast<int>(0.74f * H); ++y) img.at(x, y) = line;
    }
    return img;
}

// Registers the materials with the writer and returns what it hands back for each. The paint
// definition is reused for the bonnets, so gloss set on it once holds for the three paints, while
// name and texture are changed between the calls.
CarMaterials addCarMaterials(GlbWriter& g, const Image* paintTex) {
    CarMaterials m{};
    MaterialDef paint{"paint", {1, 1, 1, 1}, paintTex};
    paint.glossiness = 0.85f;
    m.paint = g.material(paint);
    paint.texture = nullptr;  // the bonnet panels have their own coordinates
    paint.name = "paint_hood0";
    m.paintHood0 = g.material(paint);
    paint.name = "paint_hood1";
    m.paintHood1 = g.material(paint);
    MaterialDef glass{"glass", hex(0x1a2530)};
    glass.glossiness = 0.95f;
    m.glass = g.material(glass);
    MaterialDef plastic{"black_plastic", hex(0x121314)};
    plastic.glossiness = 0.2f;
    m.blackPlastic = g.material(plastic);
    MaterialDef chrome{"chrome", hex(0xc8ccd2)};
    chrome.glossiness = 0.95f;
    chrome.metallic = 1;
    m.chrome = g.material(chrome);
    MaterialDef interior{"interior", hex(0x2a2522)};
    interior.glossiness = 0.1f;
    m.interior = g.material(interior);
    MaterialDef polished{"polished_alloy", hex(0xd9d4c8)};
    polished.glossiness = 0.9f;
    polished.metallic = 1;
    m.polished = g.material(polished);
    MaterialDef tyre{"tyre", hex(0x1b1b1c)};
    tyre.glossiness = 0.08f;
    m.tyre = g.material(tyre);
    MaterialDef rim{"rim", hex(0xb9bec6)};
    rim.glossiness = 0.8f;
    rim.metallic = 1;
    m.rim = g.material(rim);
    MaterialDef head{"headlight", hex(0xfff6dc)};
    head.unlit = true;
    m.headlight = g.material(head);
    // Alpha 0.10 makes the beam a faint haze. It is double-sided because the camera can look at
    // the cone from within or through its open side.
    MaterialDef beam{"headlight_beam", hex(0xfff2c8, 0.10f)};
    beam.unlit = true;
    beam.blend = true;
    beam.doubleSided = true;
    m.beam = g.material(beam);
    MaterialDef tail{"taillight", hex(0xff2a1a)};
    tail.unlit = true;
    m.taillight = g.material(tail);
    MaterialDef fo{"flame_outer", hex(0xff6a10, 0.55f)};
    fo.unlit = true;
    fo.blend = true;
    fo.doubleSided = true;
    m.flameOuter = g.material(fo);
    // The core is denser than the outer flame, 0.85 against 0.55, so the flame looks brightest in
    // the middle where the two overlap.
    MaterialDef fi{"flame_inner", hex(0xfff0a0, 0.85f)};
    fi.unlit = true;
    fi.blend = true;
    m.flameInner = g.material(fi);
    MaterialDef sm{"spoiler_carbon", hex(0x1d1f22)};
    sm.glossiness = 0.7f;
    m.spoilerMain = g.material(sm);
    MaterialDef st{"spoiler_alloy", hex(0x9aa0a8)};
    st.glossiness = 0.7f;
    st.metallic = 1;
    m.spoilerTrim = g.material(st);
    return m;
}

// Closed cars get panes that follow the body surface 0.006 outside it, so no openings have to be
// cut in the body. Open cars get a single flat windscreen instead.
MeshBuilder carGlass(const BodyShape& s) {
    const CarDesign& c = s.design();
    MeshBuilder m;
    auto add = [&](float t0, float t1, float u0, float u1, int nt, int nu) {
        // A design with no room for a pane, such as a roofRear less than 0.022 ahead of rearBase,
        // gets none there instead of an inside-out one.
        if (t1 <= t0) return;
        for (int i = 0; i < nt; ++i)
            for (int j = 0; j < nu; ++j) {
                float a0 = t0 + (t1 - t0) * i / nt, a1 = t0 + (t1 - t0) * (i + 1) / nt;
                float b0 = u0 + (u1 - u0) * j / nu, b1 = u0 + (u1 - u0) * (j + 1) / nu;
                auto P = [&](float t, float u) { return s.at(t, u) + s.normalAt(t, u) * 0.006f; };
                // Side windows taper where the cabin is low: drop cells with little cabin.
                if (s.cabin((a0 + a1) * 0.5f) < 0.35f) continue;
                vec3 p00 = P(a0, b0), p10 = P(a1, b0), p11 = P(a1, b1), p01 = P(a0, b1);
                m.flatQuad(p00, p10, p11, p01);
            }
    };
    if (c.openTop) {
        // A raked windscreen frame standing on the scuttle.
        float t = c.screenBase;
        vec3 base = s.at(t, 0.5f);
        float hw = s.halfWidthAt(t) * 0.8f;
        vec3 a(-hw, base.y, base.z), b(hw, base.y, base.z);
        // The nose is at +z, so the negative z leans the top of the screen back towards the seats.
        vec3 up(0, 0.3f, -0.16f);
        m.flatQuad(a, b, b + up, a + up);
        // The same four corners in reverse order give the pane a front on either side. This branch
        // returns before the orientation step, which is meant for the closed shell.
        m.flatQuad(b, a, a + up, b + up);
        return m;
    }
    // Control points 6 and 8.6 become u 0.30 and 0.43, the band of the side windows; the far side
    // uses 0.57 to 0.70. The windscreen and rear window start slightly further in, which leaves a
    // thin strip of paint as a pillar.
    float u6 = BodyShape::uOfPoint(6.0f), u8 = BodyShape::uOfPoint(8.6f);
    float side0 = c.rearBase + 0.035f, side1 = c.screenBase - 0.02f;
    add(side0, side1, u6, u8, 24, 3);
    add(side0, side1, 1 - u8, 1 - u6, 24, 3);
    add(c.roofFront + 0.01f, c.screenBase - 0.012f, u8 + 0.004f, 1 - u8 - 0.004f, 6, 8);  // windscreen
    add(c.rearBase + 0.012f, c.roofRear - 0.01f, u8 + 0.01f, 1 - u8 - 0.01f, 6, 8);       // rear window
    // The reference point sits on the centre line at belt height, below and inside the panes, so
    // away from it is outwards for the sides and the screens alike.
    m.orientOutward(0, 0, [&s](vec3 p) { return vec3(0, s.beltY(s.tOfZ(p.z)), p.z); });
    m.smoothNormals(30);
    return m;
}

// Lowest point of the body's upper surface over stations t0..t1 and |x| in x0..x1: the
// height an interior part must stay under so it does not show through the roof.
static float roofUnderside(const BodyShape& s, float t0, float t1, float x0, float x1) {
    // Returned unchanged when no part of the roof lies over the x range; the caller's clamp then
    // leaves the seat at full height.
    float lowest = 1e9f;
    const int nt = 8, nu = 60;
    for (int i = 0; i <= nt; ++i) {
        float t = t0 + (t1 - t0) * static_cast<float>(i) / nt;
        // Starts at the shoulder, point 5. Sixty steps over five control segments land on the
        // control points, so a corner of the section is not cut off between samples.
        vec3 prev = s.at(t, BodyShape::uOfPoint(5.0f));
        for (int j = 1; j <= nu; ++j) {
            vec3 p = s.at(t, BodyShape::uOfPoint(5.0f + 5.0f * static_cast<float>(j) / nu));
            // The +x side from the shoulder up to the roof centre: x falls, y rises.
            vec3 a = prev.x < p.x ? prev : p, b = prev.x < p.x ? p : prev;
            prev = p;
            // The part of this segment that lies within x0..x1. Height is linear along it, so the
            // lower of its two ends is its minimum. Nearly vertical segments use their lower end
            // directly to avoid dividing by almost zero.
            float lo = std::max(a.x, x0), hi = std::min(b.x, x1);
            if (lo > hi) continue;
            auto yAt = [&](float x) { return b.x - a.x < 1e-6f ? std::min(a.y, b.y) : a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x); };
            lowest = std::min(lowest, std::min(yAt(lo), yAt(hi)));
        }
    }
    return lowest;
}

void carTrim(const BodyShape& s, MeshBuilder& dark, MeshBuilder& chrome, MeshBuilder& interior, bool coarse) {
    const CarDesign& c = s.design();
    const int round = coarse ? 8 : 12;  // segments of the exhaust tips
    float zf = s.z(1.0f), zr = s.z(0.0f);
    // Grille: a dark plate low on the nose.
    float tg = 0.985f;
    float gy = s.bottomY(tg) + (s.beltY(tg) - s.bottomY(tg)) * 0.35f;
    float gw = s.halfWidthAt(0.97f) * 0.55f;
    dark.box(vec3(0, gy, zf - 0.05f), vec3(gw, 0.07f, 0.05f));
    // Splitter and rear diffuser.
    dark.box(vec3(0, s.bottomY(0.96f) + 0.02f, zf - 0.12f), vec3(s.halfWidthAt(0.96f) * 0.85f, 0.02f, 0.1f));
    dark.box(vec3(0, s.bottomY(0.04f) + 0.03f, zr + 0.14f), vec3(s.halfWidthAt(0.04f) * 0.75f, 0.03f, 0.12f));
    // Side mirrors at the base of the windscreen.
    {
        float tm = c.screenBase - 0.02f;
        vec3 p = s.at(tm, BodyShape::uOfPoint(6.2f));
        for (int side = -1; side <= 1; side += 2) {
            vec3 q(p.x * side + side * 0.09f, p.y + 0.06f, p.z);
            dark.box(vec3(q.x, q.y - 0.02f, q.z), vec3(0.055f, 0.035f, 0.03f));
            dark.box(vec3(q.x - side * 0.05f, q.y - 0.045f, q.z), vec3(0.025f, 0.01f, 0.015f));
        }
    }
    // Exhaust tips.
    for (const auto& tip : exhaustTips(s)) {
        chrome.cylinder(tip + vec3(0, 0, 0.08f), 0.045f, 0.1f, round, 2, true);
        dark.cylinder(tip + vec3(0, 0, 0.075f), 0.032f, 0.1f, round, 2, true);
    }
    // Number plates.
    {
        float tp = 0.012f;
        float yr = s.bottomY(tp) + (s.beltY(tp) - s.bottomY(tp)) * 0.42f;
        chrome.box(vec3(0, yr, zr - 0.005f), vec3(0.26f, 0.06f, 0.012f));
        float yf = s.bottomY(0.99f) + (s.beltY(0.99f) - s.bottomY(0.99f)) * 0.3f;
        if (c.frontWheelX <= 0) chrome.box(vec3(0, yf, zf + 0.005f), vec3(0.26f, 0.06f, 0.012f));
    }
    // Exposed front wheels: a dropped axle beam, a spring and a grille shell.
    if (c.frontWheelX > 0) {
        float za = s.z(c.tFrontAxle);
        chrome.box(vec3(0, c.wheelR * 0.9f, za), vec3(c.frontWheelX - c.wheelW * 0.5f, 0.035f, 0.035f));
        dark.box(vec3(0, c.wheelR * 1.15f + 0.05f, za), vec3(c.frontWheelX * 0.7f, 0.03f, 0.06f));
        for (int side = -1; side <= 1; side += 2)
            chrome.box(vec3(side * (c.frontWheelX - c.wheelW * 0.5f - 0.04f), c.wheelR, za), vec3(0.03f, 0.08f, 0.04f));
        float tg = 0.995f;
        float gh = (s.topY(tg) - s.bottomY(tg)) * 0.5f, gw = s.halfWidthAt(0.97f) * 0.9f;
        chrome.taperedBox(vec3(0, s.bottomY(tg) + gh, zf - 0.02f), vec3(gw + 0.03f, gh + 0.03f, 0.04f), 0.04f, 0.0f);
        dark.box(vec3(0, s.bottomY(tg) + gh, zf + 0.015f), vec3(gw - 0.02f, gh - 0.03f, 0.01f));
    }
    // Lamp housings, seen when the lamps are switched off.
    {
        MeshBuilder head, beam, tail;
        carLights(s, head, beam, tail, coarse);
        head.transform(trs(vec3(0, 0, -0.006f)));
        tail.transform(trs(vec3(0, 0, 0.006f)));
        chrome.append(head);
        dark.append(tail);
    }
    // Interior: seats and dash seen through the glass (or from above when open).
    float ts = (c.roofRear + c.roofFront) * 0.5f;
    float yb = s.beltY(ts);
    float zs = s.z(ts);
    // A seat is a cushion, a back rising from yb - 0.21 and a headrest up to yb + 0.42. Under
    // a roof the back and headrest are squeezed so they end clear of the roof's underside.
    const float seatFloor = yb - 0.21f;
    float k = 1.0f;
    if (!c.openTop) {
        const float xs = s.halfWidthAt(ts) * 0.42f, clear = 0.05f;
        const float t0 = s.tOfZ(zs - 0.3f), t1 = s.tOfZ(zs - 0.16f);
        float headroom = roofUnderside(s, t0, t1, xs - 0.1f, xs + 0.1f) - clear - seatFloor;  // headrest
        float backroom = roofUnderside(s, t0, t1, xs - 0.16f, xs + 0.16f) - clear - seatFloor;  // back's top
        k = std::clamp(std::min(headroom / 0.63f, backroom / 0.52f), 0.3f, 1.0f);
    }
    auto seatY = [&](float y) { return seatFloor + (y - seatFloor) * k; };
    for (int side = -1; side <= 1; side += 2) {
        float x = side * s.halfWidthAt(ts) * 0.42f;
        interior.box(vec3(x, yb - 0.18f, zs), vec3(0.2f, 0.05f, 0.22f));
        interior.taperedBox(vec3(x, seatY(yb + 0.05f), zs - 0.22f), vec3(0.19f, 0.26f * k, 0.05f), 0.03f, 0.0f);
        interior.box(vec3(x, seatY(yb + 0.36f), zs - 0.23f), vec3(0.1f, 0.06f * k, 0.05f));
    }
    interior.box(vec3(0, yb - 0.05f, s.z(c.screenBase) - 0.15f), vec3(s.halfWidthAt(c.screenBase) * 0.8f, 0.08f, 0.15f));
    if (c.openTop) {
        // The open cockpit seen from above, then roll hoops behind the seats.
        interior.append(s.patch(c.roofRear - 0.05f, c.screenBase - 0.01f, 0.33f, 0.67f, 8, 6, [](float, float) { return 0.004f; }));
        for (int side = -1; side <= 1; side += 2) {
            float x = side * s.halfWidthAt(ts) * 0.42f;
            chrome.cylinder(vec3(x, yb + 0.2f, zs - 0.4f), 0.03f, 0.2f, 8, 1, false);
            chrome.box(vec3(x, yb + 0.4f, zs - 0.4f), vec3(0.16f, 0.025f, 0.025f));
        }
    }
}

// Gives the pipe ends on which both the trim and the flames are placed, so a pipe moved here takes
// its flame with it.
std::vector<vec3> exhaustTips(const BodyShape& s) {
    const CarDesign& c = s.design();
    std::vector<vec3> tips;
    float zr = s.z(0.0f) - 0.02f;
    float y = s.bottomY(0.02f) + 0.06f;
    // Side pipes replace the rear ones: one on each side, 0.02 outside the body just ahead of the
    // rear axle, whatever exhausts says.
    if (c.sideExhaust) {
        float t = c.tRearAxle + 0.1f;
        for (int side = -1; side <= 1; side += 2) tips.push_back(vec3(side * (s.halfWidthAt(t) + 0.02f), s.bottomY(t) + 0.05f, s.z(t)));
        return tips;
    }
    // Rear pipes are spread as a share of the width near the tail, except the group of three,
    // which sits 0.1 apart around the centre. A single pipe is off centre, and a count other than
    // 1, 3 or 4 gives two.
    float xw = s.halfWidthAt(0.03f);
    if (c.exhausts == 1) tips.push_back(vec3(xw * 0.45f, y, zr));
    else if (c.exhausts == 4)
        for (float x : {-0.55f, -0.38f, 0.38f, 0.55f}) tips.push_back(vec3(xw * x, y, zr));
    else if (c.exhausts == 3) tips.push_back(vec3(0, y + 0.05f, zr)), tips.push_back(vec3(-0.1f, y + 0.05f, zr)),
        tips.push_back(vec3(0.1f, y + 0.05f, zr));
    else tips.push_back(vec3(-xw * 0.5f, y, zr)), tips.push_back(vec3(xw * 0.5f, y, zr));
    return tips;
}

void carBlower(const BodyShape& s, MeshBuilder& metal, MeshBuilder& dark) {
    const CarDesign& c = s.design();
    // 0.53 of the way along the bonnet is the middle of the opening that holeForBlower cuts from
    // 0.28 to 0.78, so the two have to change together.
    float tm = c.hoodStart + (c.hoodEnd - c.hoodStart) * 0.53f;
    vec3 base = s.at(tm, 0.5f);
    // Half the bonnet's length in z, not all of it: 0.44 for the default design. The parts below
    // are sized and spaced from it and stacked upwards from the bonnet surface.
    float len = (s.z(c.hoodEnd) - s.z(c.hoodStart)) * 0.5f;
    // Supercharger case with ribs, a butterfly intake and the drive pulley at the front.
    metal.taperedBox(base + vec3(0, 0.06f, 0), vec3(0.2f, 0.1f, len * 0.5f), 0.03f, 0.02f);
    for (int i = 0; i < 5; ++i)
        metal.box(base + vec3(0, 0.165f, -len * 0.4f + i * len * 0.2f), vec3(0.16f, 0.012f, 0.012f));
    dark.box(base + vec3(0, 0.2f, 0.02f), vec3(0.13f, 0.04f, len * 0.22f));
    dark.taperedBox(base + vec3(0, 0.29f, 0.02f), vec3(0.15f, 0.06f, len * 0.25f), 0.02f, 0.02f);
    metal.box(base + vec3(0, 0.34f, 0.02f), vec3(0.155f, 0.012f, len * 0.26f));
    metal.cylinder(base + vec3(0.0f, 0.07f, len * 0.5f + 0.03f), 0.075f, 0.025f, 16, 2, true);
    // Slightly larger than the pulley but half as thick, so it shows as a dark band around its
    // middle.
    dark.cylinder(base + vec3(0.0f, 0.07f, len * 0.5f + 0.03f), 0.08f, 0.012f, 16, 2, true);
}

// A flat disc across x facing `dir` (+1 or -1): what a thin cylinder shows of itself from
// outside the wheel, for the coarser copy.
static void faceX(MeshBuilder& m, vec3 c, float r, int seg, float dir) {
    const vec3 n(dir, 0, 0);
    const auto centre = m.add(c, n, {0.5f, 0.5f});
    std::uint32_t first = 0, prev = 0;
    for (int i = 0; i <= seg; ++i) {
        const float a = 2 * kPi * (i % seg) / seg;
        const auto k = i == seg ? first : m.add(c + vec3(0, r * std::cos(a), r * std::sin(a)), n,
                                               {0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)});
        if (i == 0) first = k;
        else if (dir > 0) m.tri(centre, prev, k);
        else m.tri(centre, k, prev);
        prev = k;
    }
}

// A spoke of half extents h about c as the coarser copy draws it: its outer face and its two
// long sides; the back (towards the dish) and the ends (under the hub and the barrel) are
// never seen.
static void spokeFaces(MeshBuilder& m, vec3 c, vec3 h) {
    vec3 p[8];
    for (int i = 0; i < 8; ++i) p[i] = c + vec3((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z);
    m.flatQuad(p[1], p[3], p[7], p[5]);  // +x
    m.flatQuad(p[5], p[7], p[6], p[4]);  // +z
    m.flatQuad(p[0], p[2], p[3], p[1]);  // -z
}

void carWheel(int style, float r, float w, bool plusX, MeshBuilder& tyre, MeshBuilder& rim, int seg) {
    float hw = w * 0.5f;
    // Tyre: tread cylinder plus rounded shoulders (a squashed torus).
    tyre.cylinder(vec3(0), r - 0.015f, hw - 0.03f, seg, 0, false, true);
    // The coarser copy also rounds its shoulders and lip with fewer sides and its small
    // circles with fewer segments.
    const bool coarse = seg < 20;
    const int sides = coarse ? 3 : 5, small = coarse ? 6 : 10;
    tyre.torusX(vec3(hw - 0.035f, 0, 0), r - 0.045f, 0.04f, seg, sides);
    tyre.torusX(vec3(-hw + 0.035f, 0, 0), r - 0.045f, 0.04f, seg, sides);
    float rr = r * (style == 4 ? 0.5f : 0.66f);
    float face = hw - 0.045f;
    // Dark dish behind the spokes closes the wheel; the barrel and hub stand in front of it.
    // The coarser copy keeps of these thin discs only the face that looks out of the wheel.
    if (coarse) {
        faceX(tyre, vec3(face - 0.07f, 0, 0), rr + 0.01f, seg, 1.0f);
        faceX(tyre, vec3(-face + 0.07f, 0, 0), rr + 0.01f, seg, -1.0f);
    } else {
        tyre.cylinder(vec3(face - 0.075f, 0, 0), rr + 0.01f, 0.005f, seg, 0, true, false);
        tyre.cylinder(vec3(-face + 0.075f, 0, 0), rr + 0.01f, 0.005f, seg, 0, true, false);
    }
    rim.cylinder(vec3(face - 0.035f, 0, 0), rr, 0.035f, seg, 0, false, true);  // barrel
    rim.cylinder(vec3(face - 0.005f, 0, 0), rr * 0.2f, 0.02f, small, 0, true, false);  // hub
    rim.torusX(vec3(face - 0.005f, 0, 0), rr - 0.012f, 0.014f, seg, coarse ? 3 : 4);  // rim lip
    int spokes = style == 1 ? 10 : style == 2 ? 0 : style == 3 ? 0 : style == 4 ? 16 : 5;
    for (int i = 0; i < spokes; ++i) {
        float a = 2 * kPi * i / spokes;
        MeshBuilder sp;
        float thick = style == 4 ? 0.006f : style == 1 ? 0.018f : 0.04f;
        if (coarse) spokeFaces(sp, vec3(0, rr * 0.55f, 0), vec3(0.012f, rr * 0.42f, thick));
        else sp.box(vec3(0, rr * 0.55f, 0), vec3(0.012f, rr * 0.42f, thick));
        sp.transform(trs(vec3(face - 0.012f, 0, 0), glm::angleAxis(a, vec3(1, 0, 0))));
        rim.append(sp);
    }
    if (style == 2 || style == 3) {
        // A dished disc with round vents (in the coarser copy the disc's face and the vents
        // as dark discs just in front of it).
        if (coarse) faceX(rim, vec3(face + 0.002f, 0, 0), rr * 0.92f, seg, 1.0f);
        else rim.cylinder(vec3(face - 0.01f, 0, 0), rr * 0.92f, 0.012f, seg, 0, true, false);
        int holes = style == 2 ? 8 : 6;
        for (int i = 0; i < holes; ++i) {
            float a = 2 * kPi * (i + 0.5f) / holes;
            MeshBuilder h;
            const float hr = rr * (style == 2 ? 0.16f : 0.12f);
            if (coarse) faceX(h, vec3(0.006f, rr * 0.6f, 0), hr, small, 1.0f);
            else h.cylinder(vec3(0, rr * 0.6f, 0), hr, 0.014f, small, 0, true, false);
            h.transform(trs(vec3(face - 0.0f, 0, 0), glm::angleAxis(a, vec3(1, 0, 0))));
            tyre.append(h);  // vents show the dark tyre colour
        }
    }
    if (!plusX) {
        tyre.transform(trs(vec3(0), quat(1, 0, 0, 0), vec3(-1, 1, 1)));
        rim.transform(trs(vec3(0), quat(1, 0, 0, 0), vec3(-1, 1, 1)));
    }
}

void carLights(const BodyShape& s, MeshBuilder& head, MeshBuilder& beam, MeshBuilder& tail, bool coarse) {
    const CarDesign& c = s.design();
    // Lamp segments and rings; the coarser copy has two thirds of them.
    const int seg = coarse ? 8 : 12, rings = coarse ? 4 : 6;
    auto frontZ = [&](float x, float fromT, float dir) {
        // Walks from the end inwards until the body is wide enough for a lamp at x.
        for (float t = fromT; t >= 0 && t <= 1; t -= dir * 0.002f)
            if (s.halfWidthAt(t) * 0.97f >= x) return s.z(t);
        return s.z(fromT);
    };
    float th = 0.975f;
    float yH = s.bottomY(th) + (s.beltY(th) - s.bottomY(th)) * 0.72f;
    float xH = s.halfWidthAt(0.95f) * 0.66f;
    for (int side = -1; side <= 1; side += 2) {
        float zf = frontZ(xH + 0.08f, 1.0f, 1.0f);
        vec3 p(side * xH, yH, zf - 0.01f);
        if (c.headlightStyle == 1) head.sphere(p, vec3(0.17f, 0.035f, 0.04f), seg, rings);
        else if (c.headlightStyle == 2) head.sphere(p + vec3(0, 0.04f, 0.02f), vec3(0.11f, 0.11f, 0.06f), seg + 2, rings + 2);
        else head.sphere(p, vec3(0.1f, 0.06f, 0.04f), seg, rings);
        beam.cone(p + vec3(0, 0, 0.05f), vec3(0, -0.06f, 1), 0.12f, 2.6f, seg);
    }
    float tt = 0.02f;
    float yT = s.bottomY(tt) + (s.beltY(tt) - s.bottomY(tt)) * 0.8f;
    float xT = s.halfWidthAt(0.05f) * 0.68f;
    for (int side = -1; side <= 1; side += 2) {
        float zr = frontZ(xT + 0.1f, 0.0f, -1.0f);
        vec3 p(side * xT, yT, zr + 0.01f);
        if (c.tailStyle == 1) tail.sphere(p, vec3(0.2f, 0.035f, 0.035f), seg, rings);
        else {
            tail.sphere(p, vec3(0.07f, 0.06f, 0.035f), seg, rings);
            tail.sphere(p - vec3(side * 0.16f, 0, -0.01f), vec3(0.06f, 0.05f, 0.03f), seg, rings);
        }
    }
}

void carFlame(const BodyShape& s, MeshBuilder& outer, MeshBuilder& inner) {
    for (const auto& tip : exhaustTips(s)) {
        // Side flames point outwards, a little up and backwards, with the sign taken from the
        // tip's x. Rear flames go straight back with a slight rise.
        vec3 dir = s.design().sideExhaust ? glm::normalize(vec3(tip.x > 0 ? 1.0f : -1.0f, 0.1f, -0.5f)) : vec3(0, 0.05f, -1);
        outer.cone(tip, dir, 0.075f, 0.55f, 12);
        // The same start and direction but narrower and shorter, so the core stays within the
        // outer flame.
        inner.cone(tip, dir, 0.04f, 0.3f, 10);
    }
}

// Wing profile: a thin, slightly cambered plank, chord along z, span along x.
static void wing(MeshBuilder& m, vec3 c, float span, float chord, float thick, float angleDeg) {
    // Built around the origin and only then tilted and moved, so the tilt turns the wing about its
    // own centre and c is where that centre ends up.
    MeshBuilder w;
    w.taperedBox(vec3(0), vec3(span * 0.5f, thick * 0.5f, chord * 0.5f), 0.0f, chord * 0.18f);
    w.transform(trs(c, glm::angleAxis(glm::radians(-angleDeg), vec3(1, 0, 0))));
    m.append(w);
}

// Appends one variant, placed from the height of the rear deck so that it fits cars of different
// shape. Variants 0 and 3 put nothing into trim, so the caller passes on an empty mesh for them.
void carSpoiler(const BodyShape& s, int id, MeshBuilder& main, MeshBuilder& trim) {
    float td = 0.05f;  // rear deck station
    float deckY = s.topY(td);
    float zd = s.z(td);
    float hw = s.halfWidthAt(0.08f);
    switch (id) {
        case 0: {  // Lip along the deck edge.
            MeshBuilder l;
            l.taperedBox(vec3(0, deckY + 0.02f, zd + 0.02f), vec3(hw * 0.8f, 0.02f, 0.05f), 0.0f, 0.03f);
            main.append(l);
            break;
        }
        case 1: {  // Low wing on two short stands.
            wing(main, vec3(0, deckY + 0.14f, zd + 0.06f), hw * 1.6f, 0.24f, 0.035f, 6);
            // Centred at 0.07 with half height 0.07, the stands reach from the deck to the wing's
            // centre at 0.14.
            for (int side = -1; side <= 1; side += 2) trim.box(vec3(side * hw * 0.5f, deckY + 0.07f, zd + 0.08f), vec3(0.02f, 0.07f, 0.06f));
            break;
        }
        case 2: {  // Tall GT wing with end plates.
            wing(main, vec3(0, deckY + 0.38f, zd - 0.02f), hw * 1.9f, 0.32f, 0.04f, 10);
            for (int side = -1; side <= 1; side += 2) {
                // The wing's half span is 0.95 of hw, so plates at 0.97 stand just off its ends.
                main.box(vec3(side * hw * 0.97f, deckY + 0.36f, zd - 0.02f), vec3(0.012f, 0.12f, 0.2f));
                trim.taperedBox(vec3(side * hw * 0.45f, deckY + 0.18f, zd + 0.02f), vec3(0.015f, 0.18f, 0.09f), 0.0f, 0.04f);
            }
            break;
        }
        case 3: {  // Big ducktail kicked up from the deck.
            std::vector<std::vector<vec3>> rows;
            std::vector<std::vector<vec2>> uv;
            for (int i = 0; i <= 4; ++i) {
                float a = i / 4.0f;
                float x = -hw * 0.95f + 2 * hw * 0.95f * a;
                // One cross-section from front to back: foot, rise, lip, rear edge and a last
                // point 0.02 below the deck, so no gap opens where the deck is not quite level.
                // Five of these across the car make the grid.
                rows.push_back({vec3(x, deckY + 0.005f, zd + 0.22f), vec3(x, deckY + 0.05f, zd + 0.08f), vec3(x, deckY + 0.13f, zd - 0.06f),
                                vec3(x, deckY + 0.1f, zd - 0.1f), vec3(x, deckY - 0.02f, zd - 0.06f)});
                uv.push_back({{a, 0}, {a, 0.25f}, {a, 0.5f}, {a, 0.75f}, {a, 1}});
            }
            main.grid(rows, uv);
            main.orientOutward(0, 0, [&](vec3 p) { return vec3(p.x, deckY, zd + 0.02f); });
            for (int side = -1; side <= 1; side += 2)
                main.flatTri(vec3(side * hw * 0.95f, deckY + 0.005f, zd + 0.22f), vec3(side * hw * 0.95f, deckY - 0.02f, zd - 0.06f),
                             vec3(side * hw * 0.95f, deckY + 0.13f, zd - 0.06f));
            break;
        }
        case 4: {  // Two-element wing.
            wing(main, vec3(0, deckY + 0.26f, zd + 0.02f), hw * 1.8f, 0.26f, 0.035f, 4);
            // The second element sits higher, further back and at a steeper setting than the
            // first. The end plates, from 0.17 to 0.37 above the deck, span both.
            wing(trim, vec3(0, deckY + 0.34f, zd - 0.12f), hw * 1.8f, 0.14f, 0.025f, 22);
            for (int side = -1; side <= 1; side += 2) {
                main.box(vec3(side * hw * 0.92f, deckY + 0.27f, zd - 0.04f), vec3(0.01f, 0.1f, 0.18f));
                trim.box(vec3(side * hw * 0.3f, deckY + 0.12f, zd + 0.04f), vec3(0.02f, 0.12f, 0.05f));
            }
            break;
        }
        case 5: {  // Swan-neck wing hung from above.
            wing(main, vec3(0, deckY + 0.3f, zd - 0.1f), hw * 1.7f, 0.3f, 0.035f, 12);
            for (int side = -1; side <= 1; side += 2) {
                MeshBuilder neck;
                neck.box(vec3(0, 0, 0), vec3(0.014f, 0.2f, 0.035f));
                // Turning by -35 degrees leans the neck's top back to about 0.36 above the deck,
                // over the wing at 0.3. The short piece after it comes down from there to the
                // wing's upper side.
                neck.transform(trs(vec3(side * hw * 0.35f, deckY + 0.2f, zd + 0.02f), glm::angleAxis(glm::radians(-35.0f), vec3(1, 0, 0))));
                trim.append(neck);
                trim.box(vec3(side * hw * 0.35f, deckY + 0.35f, zd - 0.12f), vec3(0.014f, 0.03f, 0.06f));
                main.box(vec3(side * hw * 0.86f, deckY + 0.28f, zd - 0.1f), vec3(0.01f, 0.08f, 0.17f));
            }
            break;
        }
        // Takes number 6 and also catches an id outside the list, so a shape is always built.
        default: {  // Whale tail: a tray with upturned rim.
            float y = deckY + 0.12f;
            main.taperedBox(vec3(0, y, zd + 0.02f), vec3(hw * 0.95f, 0.02f, 0.24f), 0.0f, 0.0f);
            main.box(vec3(0, y + 0.05f, zd - 0.2f), vec3(hw * 0.95f, 0.05f, 0.015f));
            for (int side = -1; side <= 1; side += 2) {
                main.box(vec3(side * hw * 0.95f, y + 0.03f, zd + 0.02f), vec3(0.015f, 0.05f, 0.24f));
                trim.taperedBox(vec3(side * hw * 0.7f, deckY + 0.05f, zd + 0.05f), vec3(0.03f, 0.06f, 0.18f), 0.0f, 0.06f);
            }
            // Fills the space from the deck up to the tray: centred 0.06 below y with half height
            // 0.06, it starts at deckY.
            trim.box(vec3(0, y - 0.06f, zd + 0.02f), vec3(hw * 0.3f, 0.06f, 0.18f));
            break;
        }
    }
}

}  // namespace assetgen
