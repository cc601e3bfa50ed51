// The showroom hall and the tuning garage, built around the car's place at the origin.
#include <cmath>

#include "common/glb.h"
#include "models/scenery.h"
#include "models/textures.h"

namespace assetgen {

namespace {

// Builds the two indoor sets, the showroom hall and the garage, and writes each as its own model.
// Each builder function registers its materials first, fills one MeshBuilder per material with
// boxes, quads and rings, then hangs the meshes under a single root node and writes the result.
// Quads are wound so that their faces point into the room, and box sizes are half extents around a
// centre.
MaterialDef solid(const char* name, Color c, float gloss = 0.3f, float refl = 0.0f) {
    MaterialDef m{name, c};
    m.glossiness = gloss;
    m.reflectivity = refl;
    return m;
}
// Unlit materials show their colour at full strength whatever the scene lighting, which makes
// strips and lamps look lit without being light sources.
MaterialDef glowing(const char* name, Color c) {
    MaterialDef m{name, c};
    m.unlit = true;
    return m;
}

bool writeShowroom(const std::string& root) {
    GlbWriter g;
    int mWall = g.material(solid("wall_panel", hex(0x24272d), 0.4f));
    int mTrim = g.material(solid("wall_trim", hex(0x3a3f47), 0.6f));
    int mLight = g.material(glowing("light_strip", hex(0xe8f0ff)));
    int mAccent = g.material(glowing("accent", hex(0xff5a1e)));
    int mRing = g.material(solid("turntable_ring", hex(0xb8bcc4), 0.9f));
    int mCeil = g.material(solid("ceiling", hex(0x15171b), 0.2f));
    MeshBuilder walls, trim, light, accent, ring, ceil;
    float R = 14.0f, H = 7.0f;
    int sides = 12;
    for (int i = 0; i < sides; ++i) {
        float a0 = 2 * 3.14159265f * i / sides, a1 = 2 * 3.14159265f * (i + 1) / sides;
        vec3 p0(R * std::cos(a0), 0, R * std::sin(a0)), p1(R * std::cos(a1), 0, R * std::sin(a1));
        // The order from p1 to p0 turns the face towards the centre; swapping them would make the
        // wall face outwards.
        walls.flatQuad(p1, p1 + vec3(0, H, 0), p0 + vec3(0, H, 0), p0);
        vec3 mid = (p0 + p1) * 0.5f, inward = -glm::normalize(mid);
        // Vertical light strips at the panel joints and a glowing skirting line.
        vec3 pj = p0 * 0.985f;
        // Only the joint at p0 gets a strip, because p1 is the next panel's p0 and would get a
        // second one. The strip runs from 0.35 to 6.65.
        light.box(pj + vec3(0, H * 0.5f, 0), vec3(0.08f, H * 0.45f, 0.08f));
        accent.flatQuad(p1 * 0.99f + vec3(0, 0.25f, 0), p1 * 0.99f + vec3(0, 0.32f, 0), p0 * 0.99f + vec3(0, 0.32f, 0), p0 * 0.99f + vec3(0, 0.25f, 0));
        trim.box(mid + inward * 0.2f + vec3(0, H - 0.3f, 0), vec3(0.2f, 0.3f, 0.2f));
    }
    ceil.flatQuad({-R, H, -R}, {R, H, -R}, {R, H, R}, {-R, H, R});
    for (int k = -1; k <= 1; ++k) light.box(vec3(k * 3.0f, H - 0.05f, 0), vec3(0.6f, 0.04f, 4.0f));
    // Turntable ring around the car's place (the floor inside it stays clear for the reflection).
    ring.torusX(vec3(0), 3.3f, 0.06f, 64, 8);
    // torusX builds the ring around the x axis, so a quarter turn about z lays it flat. Its centre
    // stays at floor height, so only the upper 0.06 of the tube shows.
    ring.transform(trs(vec3(0, 0.0f, 0), glm::angleAxis(glm::radians(90.0f), vec3(0, 0, 1))));
    int r = g.node("SHOWROOM_HALL");
    g.node("WALLS", r, g.mesh("walls", {{&walls, mWall}, {&trim, mTrim}, {&ceil, mCeil}}));
    g.node("LIGHTS", r, g.mesh("lights", {{&light, mLight}, {&accent, mAccent}}));
    g.node("TURNTABLE", r, g.mesh("turntable", {{&ring, mRing}}));
    return g.write(root, "showroom/props/hall");
}

bool writeGarage(const std::string& root) {
    // The materials hold the addresses of these images, so the images must outlive the writer's
    // use of them up to the final write.
    Image concrete = concreteTexture(5, hex(0x7e7d78)), brick = brickTexture(), peg = pegboardTexture();
    GlbWriter g;
    MaterialDef floorM{"garage_floor", {1, 1, 1, 1}, &concrete};
    floorM.glossiness = 0.5f;
    int mFloor = g.material(floorM);
    MaterialDef brickM{"brick", {1, 1, 1, 1}, &brick};
    int mBrick = g.material(brickM);
    MaterialDef pegM{"pegboard", {1, 1, 1, 1}, &peg};
    int mPeg = g.material(pegM);
    int mLift = g.material(solid("lift_steel", hex(0x2f6fb3), 0.6f));
    int mSteel = g.material(solid("steel", hex(0x8d949c), 0.7f));
    int mChest = g.material(solid("tool_chest", hex(0xb8241c), 0.7f));
    int mTyre = g.material(solid("tyre", hex(0x1c1c1c), 0.1f));
    int mWood = g.material(solid("bench", hex(0x8a6a45), 0.2f));
    int mLamp = g.material(glowing("lamp", hex(0xfff4d8)));
    int mStripe = g.material(solid("floor_stripe", hex(0xe0b81c), 0.3f));
    int mDoor = g.material(solid("door", hex(0xc9ccd0), 0.4f));
    MeshBuilder floor, walls, pegb, lift, steel, chest, tyres, bench, lamps, stripes, door;
    float W = 9.0f, D = 9.0f, H = 5.0f;
    // W and D are half sizes, so the floor is 18 by 18 and 4.5 repeats make one concrete tile 4
    // units wide.
    floor.flatQuad({-W, 0, -D}, {-W, 0, D}, {W, 0, D}, {W, 0, -D}, {0, 0}, {0, 4.5f}, {4.5f, 4.5f}, {4.5f, 0});
    // Walls must be given so that a to b runs with the inside on the facing side, as the four
    // calls do going round the room. Texture repeats every 2.5 units, so an 18 by 5 wall gets 7.2
    // by 2 tiles.
    auto wall = [&](vec3 a, vec3 b) {
        float len = glm::length(b - a);
        walls.flatQuad(a, b, b + vec3(0, H, 0), a + vec3(0, H, 0), {0, H / 2.5f}, {len / 2.5f, H / 2.5f}, {len / 2.5f, 0}, {0, 0});
    };
    wall({-W, 0, -D}, {W, 0, -D});
    wall({W, 0, -D}, {W, 0, D});
    wall({W, 0, D}, {-W, 0, D});
    wall({-W, 0, D}, {-W, 0, -D});
    walls.flatQuad({-W, H, D}, {-W, H, -D}, {W, H, -D}, {W, H, D});
    // Tool wall on the -z side.
    pegb.flatQuad({-5, 0.9f, -D + 0.05f}, {5, 0.9f, -D + 0.05f}, {5, 3.4f, -D + 0.05f}, {-5, 3.4f, -D + 0.05f}, {0, 1}, {1, 1}, {1, 0}, {0, 0});
    bench.box(vec3(0, 0.9f, -D + 0.45f), vec3(4.5f, 0.05f, 0.4f));
    for (float x : {-4.2f, 4.2f}) steel.box(vec3(x, 0.45f, -D + 0.45f), vec3(0.05f, 0.45f, 0.35f));
    // Tool chest with drawers and a tyre stack.
    chest.box(vec3(6.5f, 0.6f, -D + 0.6f), vec3(0.9f, 0.6f, 0.45f));
    // The chest front lies at -D + 1.05, so these strips, 0.01 deep each way around -D + 1.06, sit
    // on it with their backs touching.
    for (int i = 0; i < 5; ++i) steel.box(vec3(6.5f, 0.2f + i * 0.22f, -D + 1.06f), vec3(0.7f, 0.015f, 0.01f));
    for (int i = 0; i < 4; ++i) tyres.torusX(vec3(0), 0.34f, 0.11f, 20, 8), tyres.transform(trs(vec3(0, 0, 0)));
    MeshBuilder stack;
    for (int i = 0; i < 4; ++i) {
        // Each tyre gets its own builder so that the turn and shift apply to it alone before it
        // joins the stack. A tyre is 0.24 thick and the step is 0.25, which leaves a 0.01 gap.
        MeshBuilder t;
        t.torusX(vec3(0), 0.3f, 0.12f, 20, 8);
        t.transform(trs(vec3(-6.8f, 0.12f + i * 0.25f, 6.8f), glm::angleAxis(glm::radians(90.0f), vec3(0, 0, 1))));
        stack.append(t);
    }
    tyres = stack;
    // Two-post lift beside the car's place, arms folded under.
    for (int side = -1; side <= 1; side += 2) {
        float x = side * 2.7f;
        lift.box(vec3(x, 1.8f, 0), vec3(0.18f, 1.8f, 0.22f));
        lift.box(vec3(x, 0.05f, 0), vec3(0.35f, 0.05f, 0.45f));
        // Subtracting side * 0.8 points the arm inwards on both sides: it runs from the post at
        // 2.7 to 1.1.
        steel.box(vec3(x - side * 0.8f, 0.12f, 0.6f), vec3(0.8f, 0.04f, 0.06f));
        steel.box(vec3(x - side * 0.8f, 0.12f, -0.6f), vec3(0.8f, 0.04f, 0.06f));
    }
    // The posts end at 3.6, exactly where the underside of this beam starts.
    lift.box(vec3(0, 3.7f, 0), vec3(2.9f, 0.1f, 0.15f));
    // Painted bay lines and hanging lamps.
    for (int side = -1; side <= 1; side += 2) stripes.box(vec3(side * 3.4f, 0.004f, 0), vec3(0.06f, 0.004f, 4.0f));
    for (float x : {-2.5f, 2.5f}) {
        steel.box(vec3(x, H - 0.5f, 0), vec3(0.01f, 0.5f, 0.01f));
        // The lamp reaches down to 3.91 and the shade below only to 3.95, so the glowing part
        // shows beneath it.
        lamps.box(vec3(x, H - 1.05f, 0), vec3(0.6f, 0.04f, 0.12f));
        steel.box(vec3(x, H - 1.0f, 0), vec3(0.65f, 0.05f, 0.16f));
    }
    // Roller door on the +x wall.
    for (int i = 0; i < 14; ++i) door.box(vec3(W - 0.03f, 0.15f + i * 0.26f, 0), vec3(0.03f, 0.12f, 3.0f));
    int r = g.node("GARAGE");
    g.node("ROOM", r, g.mesh("room", {{&floor, mFloor}, {&walls, mBrick}, {&stripes, mStripe}, {&door, mDoor}}));
    g.node("TOOL_WALL", r, g.mesh("tool_wall", {{&pegb, mPeg}, {&bench, mWood}, {&chest, mChest}, {&tyres, mTyre}}));
    // The steel mesh also holds the bench legs, drawer strips and lamp fittings, so hiding or
    // moving this node affects those too.
    g.node("LIFT", r, g.mesh("lift", {{&lift, mLift}, {&steel, mSteel}, {&lamps, mLamp}}));
    return g.write(root, "TUNE/props/garage");
}

}  // namespace

bool writeRoomModels(const std::string& root) {
    bool ok = writeShowroom(root);
    // The &= form still writes the garage when the hall has failed, and the result is true only if
    // both succeed.
    ok &= writeGarage(root);
    return ok;
}

}  // namespace assetgen
