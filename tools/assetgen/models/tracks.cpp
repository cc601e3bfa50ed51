// Track scenery: each track is one model whose meshes are merged by material, so a whole
// street costs a handful of draw calls. The road runs along +z; lanes at x = -1.5 and +1.5.
#include <cmath>
#include <cstdint>
#include <string>

#include "common/glb.h"
#include "models/scenery.h"
#include "models/textures.h"

namespace assetgen {

namespace {

// The road is 900 m long and 14 m wide. The city and canal loops and the road's texture repeats
// follow these values, but the tunnel's z0 and z1, the bridge positions and many x offsets are
// literals that must be changed by hand.
constexpr float kRoadStart = -80.0f, kRoadEnd = 820.0f, kRoadHalf = 7.0f;

// Repeatable number source: the state is hashed forward on each draw, so a fixed seed gives the
// same street on every run. Adding, removing or reordering a draw changes all the values drawn
// after it.
struct Rng {
    std::uint32_t s;
    float next() {
        s = hash32(s + 0x9e3779b9U);
        // Keeps the low 24 bits, which a float holds exactly. Dividing by 0xffffff rather than
        // 0x1000000 makes 1.0 a possible result, so callers that turn this into an index must
        // allow for the top end.
        return (s & 0xffffff) / float(0xffffff);
    }
    float range(float a, float b) { return a + (b - a) * next(); }
};

// Road surface with lane markings; uv repeats every 8 m.
void road(MeshBuilder& asphalt, MeshBuilder& paint) {
    // The 8 m repeat gives 14 / 8 = 1.75 tiles across and 900 / 8 = 112.5 along. The corner order
    // turns the quad's front upwards, and the other ground quads keep to the same direction.
    float len = kRoadEnd - kRoadStart;
    asphalt.flatQuad({kRoadHalf, 0, kRoadStart}, {-kRoadHalf, 0, kRoadStart}, {-kRoadHalf, 0, kRoadEnd}, {kRoadHalf, 0, kRoadEnd},
                     {0, 0}, {kRoadHalf * 2 / 8, 0}, {kRoadHalf * 2 / 8, len / 8}, {0, len / 8});
    // Takes a centre x and a half width. The 5 mm lift keeps paint from flickering against the
    // asphalt in the same plane.
    auto stripe = [&](float x, float hw, float z0, float z1) {
        paint.flatQuad({x + hw, 0.005f, z0}, {x - hw, 0.005f, z0}, {x - hw, 0.005f, z1}, {x + hw, 0.005f, z1});
    };
    for (float x : {-4.2f, 4.2f}) stripe(x, 0.08f, kRoadStart, kRoadEnd);
    // Centre dashes are 3 m long with 6 m gaps. The last one starts at z = 811 and ends at 814, so
    // none runs past the road's end.
    for (float z = kRoadStart; z < kRoadEnd; z += 9.0f) stripe(0, 0.06f, z, z + 3.0f);
    // Distance boards painted on the road every 100 m.
    for (float z = 100; z < 400; z += 100)
        for (float x : {-1.5f, 1.5f}) stripe(x, 0.9f, z, z + 0.25f);
}

// `base` is the foot of the post and `side` is the sign of its x. Offsets are multiplied by -side
// so the arm reaches back over the road: a post at x = 8 has its lamp head centred at 8 - 1.7 =
// 6.3.
void lamp(MeshBuilder& metal, MeshBuilder& glow, vec3 base, float side) {
    metal.cylinder(base + vec3(0, 4.0f, 0), 0.08f, 4.0f, 8, 1, false);
    metal.box(base + vec3(-side * 0.9f, 7.9f, 0), vec3(0.9f, 0.05f, 0.05f));
    metal.box(base + vec3(-side * 1.7f, 7.85f, 0), vec3(0.3f, 0.08f, 0.16f));
    // The glowing slab is smaller than the head and sits 3 cm lower than its underside, so it
    // shows from below while the metal still frames it.
    glow.box(base + vec3(-side * 1.7f, 7.76f, 0), vec3(0.26f, 0.02f, 0.12f));
}

// A block of facade with the texture's bays at 4 m by 3.5 m.
void building(MeshBuilder& facade, MeshBuilder& roof, vec3 c, vec3 h) {
    // One picture holds 4 by 4 bays, hence 16 m by 14 m. A wall 24 m wide takes 24 / 16 = 1.5
    // repeats, or six bays.
    float bx = 16.0f, by = 14.0f;  // metres per texture tile
    vec3 p[8];
    // `c` is the centre and `h` the half size. The bits of the corner index pick the signs: bit 0
    // for x, bit 1 for y, bit 2 for z, so corner 5 is (+x, -y, +z).
    for (int i = 0; i < 8; ++i) p[i] = c + vec3((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z);
    // Corners come as bottom start, bottom end, top end, top start, and `w` and `hh` are full
    // lengths, not halves. Since v is 0 at the top edge, bays line up with the roof and any part
    // bay is cut off at the ground.
    auto face = [&](int a, int b, int cc, int d, float w, float hh) {
        facade.flatQuad(p[a], p[d], p[cc], p[b], {0, hh / by}, {0, 0}, {w / bx, 0}, {w / bx, hh / by});
    };
    face(1, 5, 7, 3, 2 * h.z, 2 * h.y);
    face(4, 0, 2, 6, 2 * h.z, 2 * h.y);
    face(5, 4, 6, 7, 2 * h.x, 2 * h.y);
    face(0, 1, 3, 2, 2 * h.x, 2 * h.y);
    roof.flatQuad(p[2], p[6], p[7], p[3]);
    // A slab 0.8 m thick, slightly narrower than the walls, stands on the flat roof and leaves a
    // thin rim round it. The block therefore ends 0.8 m above c.y + h.y.
    roof.box(c + vec3(0, h.y + 0.4f, 0), vec3(h.x * 0.98f, 0.4f, h.z * 0.98f) * vec3(1, 1, 1));
}

// The base colour is white so that the picture shows in its own colours. The image is passed by
// pointer; the callers declare their images before the writer, so they outlive it.
MaterialDef tex(const char* name, const Image* img, float gloss = 0.2f, float refl = 0.0f) {
    MaterialDef m{name, {1, 1, 1, 1}, img};
    m.glossiness = gloss;
    m.reflectivity = refl;
    return m;
}
MaterialDef solid(const char* name, Color c, float gloss = 0.3f) {
    MaterialDef m{name, c};
    m.glossiness = gloss;
    return m;
}
// Unlit, so lamps and signs keep their full colour whatever the scene lighting.
MaterialDef glowing(const char* name, Color c) {
    MaterialDef m{name, c};
    m.unlit = true;
    return m;
}

// Fills one builder per material for the whole street, then attaches them to four nodes. All
// geometry has to be added before the g.mesh calls at the end.
bool writeCity(const std::string& root) {
    Image asphaltImg = asphaltTexture(1), office = facadeTexture(0), flats = facadeTexture(1), concrete = facadeTexture(2);
    Image pavement = concreteTexture(8, hex(0x9a978f));
    GlbWriter g;
    int mAsphalt = g.material(tex("asphalt", &asphaltImg, 0.15f)), mPaint = g.material(solid("road_paint", hex(0xe8e6dc), 0.2f));
    int mOffice = g.material(tex("facade_office", &office, 0.6f)), mFlats = g.material(tex("facade_flats", &flats));
    int mConcrete = g.material(tex("facade_concrete", &concrete)), mRoof = g.material(solid("roof", hex(0x3b3d40)));
    int mPave = g.material(tex("pavement", &pavement)), mKerb = g.material(solid("kerb", hex(0xb5b2aa)));
    int mMetal = g.material(solid("lamp_metal", hex(0x3d4248), 0.5f)), mGlow = g.material(glowing("lamp_glow", hex(0xffe3a8)));
    int mTree = g.material(solid("tree", hex(0x2f5a2a), 0.1f)), mTrunk = g.material(solid("trunk", hex(0x4a3626), 0.1f));
    MeshBuilder asphalt, paint, fOffice, fFlats, fConcrete, roof, pave, kerb, metal, glow, tree, trunk;
    road(asphalt, paint);
    for (int side = -1; side <= 1; side += 2) {
        float x0 = side * kRoadHalf, x1 = side * 11.0f;
        float len = kRoadEnd - kRoadStart;
        // max and min put the larger x first on both sides. With side = -1 the strip runs from -7
        // to -11, and without the swap one of the two pavements would face downwards.
        pave.flatQuad({std::max(x0, x1), 0.15f, kRoadStart}, {std::min(x0, x1), 0.15f, kRoadStart}, {std::min(x0, x1), 0.15f, kRoadEnd},
                      {std::max(x0, x1), 0.15f, kRoadEnd}, {0, 0}, {1, 0}, {1, len / 4}, {0, len / 4});
        kerb.box(vec3(side * (kRoadHalf + 0.12f), 0.075f, (kRoadStart + kRoadEnd) * 0.5f), vec3(0.12f, 0.075f, len * 0.5f));
        // The seeds are 6 and 8 for the two sides, so the street is not mirrored.
        Rng rng{static_cast<std::uint32_t>(side + 7)};
        for (float z = kRoadStart; z < kRoadEnd;) {
            // Separate declarators are evaluated left to right, which fixes the draw order as
            // width, depth, height.
            float w = rng.range(12, 30), d = rng.range(12, 22), hgt = rng.range(9, 46);
            // A draw of exactly 1.0 gives kind 3, which the last branch below takes as concrete
            // along with kind 2.
            int kind = static_cast<int>(rng.next() * 3);
            MeshBuilder& f = kind == 0 ? fOffice : kind == 1 ? fFlats : fConcrete;
            // Adding half the depth to 11.5 keeps all fronts on one line however deep the block
            // is, half a metre behind the pavement. Taking 0.3 m off each end leaves at least 0.6
            // m between neighbours, even when the random gap is 0.
            building(f, roof, vec3(side * (11.5f + d * 0.5f), hgt * 0.5f, z + w * 0.5f), vec3(d * 0.5f, hgt * 0.5f, w * 0.5f - 0.3f));
            z += w + rng.range(0, 4);
        }
        // The +x lamps are shifted by 14 m, half the spacing, so the two rows alternate along the
        // road.
        for (float z = kRoadStart + 10; z < kRoadEnd; z += 28.0f) lamp(metal, glow, vec3(side * 8.0f, 0.15f, z + (side > 0 ? 14 : 0)), side);
        for (float z = kRoadStart + 24; z < kRoadEnd; z += 28.0f) {
            // At x = 9.8 a crown of radius 1.6 spans 8.2 to 11.4, which just fits between the lamp
            // posts at 8.0 and the house fronts at 11.5.
            vec3 b(side * 9.8f, 0.15f, z);
            trunk.cylinder(b + vec3(0, 1.2f, 0), 0.15f, 1.2f, 6, 1, false);
            tree.sphere(b + vec3(0, 3.4f, 0), vec3(1.6f, 1.9f, 1.6f), 8, 5);
        }
    }
    int rootNode = g.node("CITY_SCENERY");
    g.node("ROAD", rootNode, g.mesh("road", {{&asphalt, mAsphalt}, {&paint, mPaint}, {&pave, mPave}, {&kerb, mKerb}}));
    g.node("BUILDINGS", rootNode, g.mesh("buildings", {{&fOffice, mOffice}, {&fFlats, mFlats}, {&fConcrete, mConcrete}, {&roof, mRoof}}));
    g.node("LAMPS", rootNode, g.mesh("lamps", {{&metal, mMetal}, {&glow, mGlow}}));
    g.node("TREES", rootNode, g.mesh("trees", {{&tree, mTree}, {&trunk, mTrunk}}));
    return g.write(root, "tracks/city/scenery");
}

// `w` is the frontage along z, `d` the depth along x and `side` the sign of x on which the house
// stands, so its front lies at base.x - side * d / 2. For the canal houses that is 15 - 5 = 10,
// the pavement's outer edge.
void gabledHouse(MeshBuilder& facade, MeshBuilder& roof, vec3 base, float w, float d, float h, float side) {
    building(facade, roof, base + vec3(0, h * 0.5f, 0), vec3(d * 0.5f, h * 0.5f, w * 0.5f));
    // Gable facing the road: a triangle on top of the front wall.
    float fx = base.x - side * d * 0.5f;
    // The eaves are placed at y = h without adding base.y, so the gable meets the walls only when
    // base.y is 0, as the caller passes. The ridge rises 0.6 of the frontage: 7.8 m wide gives
    // 4.68 m.
    vec3 a(fx, h, base.z - w * 0.5f), b(fx, h, base.z + w * 0.5f), top(fx, h + w * 0.6f, base.z);
    facade.flatTri(a, b, top);
    // The same triangle with its corners reversed, so the gable is visible from both sides. The
    // two roof slopes are doubled in the same way below.
    facade.flatTri(b, a, top);
    vec3 a2 = a + vec3(side * d, 0, 0), b2 = b + vec3(side * d, 0, 0), top2 = top + vec3(side * d, 0, 0);
    roof.flatQuad(a, top, top2, a2);
    roof.flatQuad(top, b, b2, top2);
    roof.flatQuad(a2, top2, top, a);
    roof.flatQuad(top2, b2, b, top);
}

bool writeCanal(const std::string& root) {
    Image asphaltImg = asphaltTexture(2), stone = stoneTexture(), water = waterTexture(), house = facadeTexture(3),
          brick = facadeTexture(1);
    GlbWriter g;
    int mAsphalt = g.material(tex("asphalt", &asphaltImg, 0.15f)), mPaint = g.material(solid("road_paint", hex(0xe8e6dc)));
    MaterialDef stoneM = tex("quay_stone", &stone);
    // Quay walls and bridge arches are single sheets without thickness, so both sides must be
    // drawn.
    stoneM.doubleSided = true;
    int mStone = g.material(stoneM);
    MaterialDef wm = tex("water", &water, 0.95f);  // glossy; reflective surfaces are drawn see-through
    int mWater = g.material(wm);
    int mHouse = g.material(tex("canal_house", &house)), mBrick = g.material(tex("warehouse", &brick));
    int mRoof = g.material(solid("roof_tiles", hex(0x5a2e24), 0.2f)), mRail = g.material(solid("railing", hex(0x1f2326), 0.6f));
    int mGlow = g.material(glowing("lamp_glow", hex(0xffd890)));
    MeshBuilder asphalt, paint, quay, waterM, houses, warehouses, roofs, rail, glow, bridge;
    road(asphalt, paint);
    float len = kRoadEnd - kRoadStart, zc = (kRoadStart + kRoadEnd) * 0.5f;
    // Quay on the -x side, then a drop to the water, the far quay and its warehouses.
    quay.flatQuad({-kRoadHalf, 0.02f, kRoadStart}, {-10, 0.02f, kRoadStart}, {-10, 0.02f, kRoadEnd}, {-kRoadHalf, 0.02f, kRoadEnd}, {0, 0},
                  {0.75f, 0}, {0.75f, len / 4}, {0, len / 4});
    // The wall goes down to -1.2, half a metre below the water at -0.7, so no gap shows at the
    // waterline. The far wall starts at the same depth.
    quay.flatQuad({-10, 0.02f, kRoadStart}, {-10, -1.2f, kRoadStart}, {-10, -1.2f, kRoadEnd}, {-10, 0.02f, kRoadEnd}, {0, 0}, {0.6f, 0},
                  {0.6f, len / 4}, {0, len / 4});
    waterM.flatQuad({-10, -0.7f, kRoadStart}, {-42, -0.7f, kRoadStart}, {-42, -0.7f, kRoadEnd}, {-10, -0.7f, kRoadEnd}, {0, 0}, {4, 0},
                    {4, len / 8}, {0, len / 8});
    quay.flatQuad({-42, -1.2f, kRoadStart}, {-42, 0.5f, kRoadStart}, {-42, 0.5f, kRoadEnd}, {-42, -1.2f, kRoadEnd}, {0, 0}, {0.75f, 0},
                  {0.75f, len / 4}, {0, len / 4});
    quay.flatQuad({-42, 0.5f, kRoadStart}, {-50, 0.5f, kRoadStart}, {-50, 0.5f, kRoadEnd}, {-42, 0.5f, kRoadEnd}, {0, 0}, {2, 0},
                  {2, len / 4}, {0, len / 4});
    // Railing along the water.
    rail.box(vec3(-9.8f, 1.0f, zc), vec3(0.04f, 0.04f, len * 0.5f));
    rail.box(vec3(-9.8f, 0.55f, zc), vec3(0.03f, 0.03f, len * 0.5f));
    // Posts reach from 0 to 1.0 m and so meet the top rail, whose centre is at 1.0.
    for (float z = kRoadStart; z < kRoadEnd; z += 2.5f) rail.box(vec3(-9.8f, 0.5f, z), vec3(0.04f, 0.5f, 0.04f));
    for (float z = kRoadStart + 15; z < kRoadEnd; z += 35.0f) {
        rail.cylinder(vec3(-9.2f, 2.0f, z), 0.07f, 2.0f, 8, 1, false);
        // The globe's underside, at 3.95, overlaps the 4 m post by 5 cm so that it does not seem
        // to float.
        glow.sphere(vec3(-9.2f, 4.2f, z), vec3(0.25f), 8, 5);
    }
    // Arched bridges across the canal.
    for (float zb : {60.0f, 210.0f, 380.0f, 560.0f}) {
        float hw = 4.0f;
        int n = 16;
        for (int i = 0; i < n; ++i) {
            // Walks from the near bank at x = -10 to the far bank at -42 in 16 steps of 2 m.
            float x0 = -10 - 32.0f * i / n, x1 = -10 - 32.0f * (i + 1) / n;
            auto archY = [](float x) {
                // Maps the 32 m span to u = -1..1 about its middle at x = -26. The half ellipse
                // springs from the water level at -0.7 and peaks at 2.3; a quarter of the way
                // across, u = 0.5 gives about 1.9. The max keeps rounding at the banks from
                // passing a negative number to sqrt.
                float u = (x + 26) / 16.0f;
                return -0.7f + 3.0f * std::sqrt(std::max(0.0f, 1 - u * u));
            };
            float y0 = archY(x0), y1 = archY(x1);
            bridge.flatQuad({x0, y0, zb - hw}, {x1, y1, zb - hw}, {x1, 2.8f, zb - hw}, {x0, 2.8f, zb - hw}, {0, 0}, {1, 0}, {1, 1}, {0, 1});
            bridge.flatQuad({x1, y1, zb + hw}, {x0, y0, zb + hw}, {x0, 2.8f, zb + hw}, {x1, 2.8f, zb + hw}, {0, 0}, {1, 0}, {1, 1}, {0, 1});
            // The underside of the arch, joining the lower edges of the two side walls, which fill
            // the space from the curve up to 2.8.
            bridge.flatQuad({x1, y1, zb - hw}, {x0, y0, zb - hw}, {x0, y0, zb + hw}, {x1, y1, zb + hw}, {0, 0}, {1, 0}, {1, 2}, {0, 2});
        }
        // The deck spans y 2.8 to 3.2, so it rests on the side walls' top edge and carries the
        // parapets, whose base is at 3.2. It overhangs each bank by half a metre.
        bridge.box(vec3(-26, 3.0f, zb), vec3(16.5f, 0.2f, hw + 0.1f), 0.25f);
        for (int side = -1; side <= 1; side += 2) rail.box(vec3(-26, 3.6f, zb + side * hw), vec3(16.0f, 0.4f, 0.08f));
    }
    // Houses and warehouses draw from this one generator in turn, so a change to the house loop
    // also rearranges the warehouses.
    Rng rng{11};
    for (float z = kRoadStart; z < kRoadEnd;) {
        float w = rng.range(6, 9), hgt = rng.range(10, 16);
        gabledHouse(houses, roofs, vec3(15.0f, 0, z + w * 0.5f), w - 0.2f, 10, hgt, 1.0f);
        z += w;
    }
    for (float z = kRoadStart; z < kRoadEnd;) {
        float w = rng.range(18, 30), hgt = rng.range(12, 22);
        // The base sits at 0.5, the height of the far quay, and the front at -58 + 8 = -50 meets
        // its back edge. Half a metre off each end plus the 2 m step leaves 3 m between
        // warehouses.
        building(warehouses, roofs, vec3(-58, 0.5f + hgt * 0.5f, z + w * 0.5f), vec3(8, hgt * 0.5f, w * 0.5f - 0.5f));
        z += w + 2;
    }
    quay.flatQuad({kRoadHalf, 0.1f, kRoadStart}, {kRoadHalf, 0.1f, kRoadEnd}, {10, 0.1f, kRoadEnd}, {10, 0.1f, kRoadStart}, {0, 0}, {0, len / 4},
                  {0.75f, len / 4}, {0.75f, 0});
    int rootNode = g.node("CANAL_SCENERY");
    g.node("ROAD", rootNode, g.mesh("road", {{&asphalt, mAsphalt}, {&paint, mPaint}}));
    g.node("QUAY", rootNode, g.mesh("quay", {{&quay, mStone}, {&bridge, mStone}, {&rail, mRail}, {&glow, mGlow}}));
    g.node("WATER", rootNode, g.mesh("water", {{&waterM, mWater}}));
    g.node("HOUSES", rootNode, g.mesh("houses", {{&houses, mHouse}, {&warehouses, mBrick}, {&roofs, mRoof}}));
    return g.write(root, "tracks/canal/scenery");
}

bool writeTunnel(const std::string& root) {
    Image asphaltImg = asphaltTexture(3), tiles = tileTexture(), concrete = concreteTexture(21, hex(0x8c8a84));
    GlbWriter g;
    int mAsphalt = g.material(tex("asphalt", &asphaltImg, 0.25f)), mPaint = g.material(solid("road_paint", hex(0xe8e6dc)));
    int mTiles = g.material(tex("tiles", &tiles, 0.6f)), mConcrete = g.material(tex("concrete", &concrete));
    int mLight = g.material(glowing("tunnel_light", hex(0xfff0d0))), mSign = g.material(glowing("exit_sign", hex(0x20c060)));
    int mMetal = g.material(solid("fan_metal", hex(0x6d7278), 0.6f)), mDark = g.material(solid("walkway", hex(0x4a4a48), 0.1f));
    MeshBuilder asphalt, paint, walls, vault, lights, signs, metal, walk;
    road(asphalt, paint);
    // The tunnel stops 20 m short of the road at both ends.
    float z0 = -60, z1 = 800, len = z1 - z0;
    float wallX = 8.5f, wallH = 4.5f;
    // The walls are one-sided sheets, so each side has its own corner order to make it face the
    // road.
    for (int side = -1; side <= 1; side += 2) {
        float x = side * wallX;
        // Tiled wall: uv 1 tile texture per 4 m.
        // Tiled wall facing the road.
        if (side > 0) walls.flatQuad({x, 0, z1}, {x, wallH, z1}, {x, wallH, z0}, {x, 0, z0}, {len / 4, 1.6f}, {len / 4, 0}, {0, 0}, {0, 1.6f});
        else walls.flatQuad({x, 0, z0}, {x, wallH, z0}, {x, wallH, z1}, {x, 0, z1}, {0, 1.6f}, {0, 0}, {len / 4, 0}, {len / 4, 1.6f});
        // Fills the strip from the road edge at 7.0 to the wall at 8.5, raised 0.4 m.
        walk.box(vec3(side * (wallX - 0.75f), 0.2f, (z0 + z1) * 0.5f), vec3(0.75f, 0.2f, len * 0.5f));
    }
    // Vault: a flattened half-circle of concrete panels.
    int n = 14;
    // Goes from the top of the +x wall (angle 0) over to the top of the -x wall (angle pi). The
    // sine is 0 at both ends, so the vault meets the walls at 4.5 m; its crown is at 7.5 m.
    for (int i = 0; i < n; ++i) {
        float a0 = 3.14159265f * i / n, a1 = 3.14159265f * (i + 1) / n;
        vec3 p0(wallX * std::cos(a0), wallH + 3.0f * std::sin(a0), 0), p1(wallX * std::cos(a1), wallH + 3.0f * std::sin(a1), 0);
        // p1 comes before p0 so that the panels face down into the tunnel.
        vault.flatQuad(vec3(p1.x, p1.y, z0), vec3(p0.x, p0.y, z0), vec3(p0.x, p0.y, z1), vec3(p1.x, p1.y, z1), {0, 0}, {1, 0}, {1, len / 4},
                       {0, len / 4});
    }
    for (float z = z0 + 2; z < z1; z += 8.0f)
        for (int side = -1; side <= 1; side += 2) lights.box(vec3(side * 5.2f, wallH + 2.2f, z), vec3(0.12f, 0.06f, 1.4f));
    // The first pair hangs at z = -10. A box 2 cm in half thickness, centred 2 cm inside the wall,
    // has its back on the tiles.
    for (float z = z0 + 50; z < z1; z += 100.0f)
        for (int side = -1; side <= 1; side += 2) signs.box(vec3(side * (wallX - 0.02f), 2.4f, z), vec3(0.02f, 0.25f, 0.5f));
    for (float z = z0 + 75; z < z1; z += 150.0f)
        for (int side = -1; side <= 1; side += 2) {
            metal.cylinder(vec3(side * 3.5f, wallH + 1.8f, z), 0.55f, 1.6f, 12, 2, true);
            // The bracket spans y 6.7 to 7.3, from inside the fan casing up into the vault, which
            // is about 7.2 m high at x = 3.5.
            metal.box(vec3(side * 3.5f, wallH + 2.5f, z), vec3(0.05f, 0.3f, 0.8f));
        }
    // Portal face behind the start.
    vault.box(vec3(0, 4, z0 - 0.5f), vec3(12, 4.5f, 0.5f));
    int rootNode = g.node("TUNNEL_SCENERY");
    g.node("ROAD", rootNode, g.mesh("road", {{&asphalt, mAsphalt}, {&paint, mPaint}, {&walk, mDark}}));
    g.node("WALLS", rootNode, g.mesh("walls", {{&walls, mTiles}, {&vault, mConcrete}}));
    g.node("LIGHTS", rootNode, g.mesh("lights", {{&lights, mLight}, {&signs, mSign}, {&metal, mMetal}}));
    return g.write(root, "tracks/tunel/scenery");
}

// A flat octagon of radius `r` around `c`, facing -z (the cars at the line).
static void disc(MeshBuilder& m, vec3 c, float r) {
    // Starts at 225 degrees and steps down by 45. The falling angle is what turns the triangles
    // towards -z; counting upwards would make them face away from the cars.
    for (int k = 0; k < 8; ++k) {
        const float a0 = 3.14159265f * (1.25f - 0.25f * static_cast<float>(k));
        const float a1 = a0 - 0.25f * 3.14159265f;
        m.flatTri(c, c + vec3(r * std::cos(a0), r * std::sin(a0), 0), c + vec3(r * std::cos(a1), r * std::sin(a1), 0));
    }
}

bool writeStartAndFinish(const std::string& root) {
    bool ok = true;
    {
        GlbWriter g;
        int mPaint = g.material(solid("line_paint", hex(0xf4f4f0), 0.2f));
        int mPost = g.material(solid("tree_post", hex(0x202428), 0.5f));
        // Every lens is dark glass; each lamp's lit lens and glow is a node of its own that the
        // race shows and hides with the countdown (tree_lamps in the game).
        int mLens = g.material(solid("dark_lens", hex(0x2a2418), 0.9f));
        MeshBuilder line, post, lens, lensLod;
        // At 6 mm the line lies 1 mm above the road's own stripes at 5 mm, so it covers them when
        // this model is placed on a track.
        line.flatQuad({4.2f, 0.006f, -0.2f}, {-4.2f, 0.006f, -0.2f}, {-4.2f, 0.006f, 0.2f}, {4.2f, 0.006f, 0.2f});
        // The starting tree between the lanes, just past the line, its lenses facing the cars.
        post.box(vec3(0, 0.7f, 3.0f), vec3(0.08f, 0.7f, 0.08f));
        // The front face is at z = 2.9, so lenses centred at 2.88 bulge out of it.
        post.box(vec3(0, 2.1f, 3.0f), vec3(0.36f, 0.72f, 0.1f));
        post.box(vec3(0, 2.93f, 3.0f), vec3(0.4f, 0.12f, 0.12f));  // cap with the foul lamps
        int r = g.node("START_LINE");
        g.node("LINE", r, g.mesh("line", {{&line, mPaint}}));

        // Rows from the top: the foul lamp (red, high in the cap so a false start shows above
        // the overlay's message), pre-stage and stage (two small bulbs a lane), three ambers,
        // green; a column per lane, the -x lane on the left as the cars see it.
        struct Row {
            const char* name;
            float y, radius;
            // Colour of the lit lens and also the tint of its halo.
            std::uint32_t lit;
            // True gives two little bulbs side by side in each lane instead of one large one.
            bool small;
        };
        const Row rows[] = {{"RED", 2.93f, 0.1f, 0xff2418, false},     {"PRESTAGE", 2.72f, 0.05f, 0xfff1c8, true},
                            {"STAGE", 2.58f, 0.05f, 0xfff1c8, true},   {"AMBER1", 2.35f, 0.11f, 0xffa814, false},
                            {"AMBER2", 2.08f, 0.11f, 0xffa814, false}, {"AMBER3", 1.81f, 0.11f, 0xffa814, false},
                            {"GREEN", 1.54f, 0.11f, 0x34ff6a, false}};
        // One white disc, fading from 0.85 opacity at the centre to 0 at the rim, serves all rows;
        // each glow material multiplies it by its own colour.
        Image halo(64, 64);
        halo.fill([](float x, float y) { return sdCircle(x, y, 32, 32, 31); },
                  Radial{{32, 32}, 32, withAlpha(hex(0xffffff), 0.85f), withAlpha(hex(0xffffff), 0.0f)});
        for (const Row& row : rows) {
            MaterialDef litDef = glowing((std::string("lamp_") + row.name).c_str(), hex(row.lit));
            int mLit = g.material(litDef);
            MaterialDef glowDef{std::string("glow_") + row.name, hex(row.lit), &halo};
            // Blending is needed for the halo's fading alpha to show.
            glowDef.blend = true;
            glowDef.unlit = true;
            int mGlow = g.material(glowDef);
            for (int side = -1; side <= 1; side += 2) {
                const float x = side * 0.2f, z = 2.88f;
                // Fresh builders for each row and lane, so that each lamp becomes a mesh that can
                // be shown by itself. `lens` and `lensLod` are declared outside the loops and
                // gather the dark glass of all lamps.
                MeshBuilder on, glow, onLod;
                auto bulb = [&](float bx, float rad) {
                    lens.sphere(vec3(bx, row.y, z), vec3(rad), 10, 6);
                    // Six percent larger and 4 mm nearer the cars than the dark lens, so the lit
                    // one covers its front when shown.
                    on.sphere(vec3(bx, row.y, z - 0.004f), vec3(rad * 1.06f), 10, 6);
                    // The coarser copies drawn at low detail: each bulb an octagon facing the cars.
                    disc(lensLod, vec3(bx, row.y, z - rad), rad);
                    disc(onLod, vec3(bx, row.y, z - rad * 1.06f - 0.004f), rad * 1.06f);
                    // Half the halo's width: 0.11 * 2.8 = 0.308 for an amber, 0.05 * 2.4 = 0.12
                    // for a small bulb, whose neighbour is just 0.13 away.
                    const float h = rad * (row.small ? 2.4f : 2.8f);
                    const float gz = z - rad - 0.01f;
                    glow.flatQuad({bx - h, row.y - h, gz}, {bx - h, row.y + h, gz}, {bx + h, row.y + h, gz}, {bx + h, row.y - h, gz},
                                  {0, 1}, {0, 0}, {1, 0}, {1, 1});
                };
                if (row.small) {
                    // Offsets of 0.065 leave 3 cm between two bulbs of radius 0.05.
                    bulb(x - 0.065f, row.radius);
                    bulb(x + 0.065f, row.radius);
                } else {
                    bulb(x, row.radius);
                }
                // Gives names such as LAMP_AMBER1_L, with _L for the -x lane. Code that looks
                // lamps up by name depends on this pattern and on the row names.
                const std::string name = std::string("LAMP_") + row.name + (side < 0 ? "_L" : "_R");
                g.node(name, r, g.mesh(name, {{&on, mLit}, {&glow, mGlow}}));
                // Added as a mesh without a node; its link to the full mesh is the shared name
                // plus ".lod". The glow is already a flat quad, so both use it.
                g.mesh(name + ".lod", {{&onLod, mLit}, {&glow, mGlow}});
            }
        }
        // Has to follow the loop, which is what fills `lens` and `lensLod`.
        g.node("TREE", r, g.mesh("tree", {{&post, mPost}, {&lens, mLens}}));
        g.mesh("tree.lod", {{&post, mPost}, {&lensLod, mLens}});
        ok &= g.write(root, "tracks/common/startline");
    }
    {
        Image banner = bannerTexture("FINISH"), checks = checkerTexture(16);
        GlbWriter g;
        int mBanner = g.material(tex("banner", &banner, 0.3f));
        int mCheck = g.material(tex("checks", &checks, 0.2f));
        int mTruss = g.material(solid("truss", hex(0xc9ccd0), 0.6f));
        int mLamp = g.material(glowing("gantry_lamp", hex(0xffffff)));
        MeshBuilder bannerM, checkM, truss, lamp;
        // The legs' inner faces are at 7.8 - 0.3 = 7.5, half a metre outside the road edge.
        float hx = 7.8f, top = 6.5f;
        for (int side = -1; side <= 1; side += 2) {
            float x = side * hx;
            for (int k = 0; k < 4; ++k) {
                // The two bits of k choose the corner of the half-metre square on which this
                // upright stands.
                float dx = (k & 1) ? 0.25f : -0.25f, dz = (k & 2) ? 0.25f : -0.25f;
                truss.box(vec3(x + dx, top * 0.5f, dz), vec3(0.05f, top * 0.5f, 0.05f));
            }
            for (float y = 0.5f; y < top; y += 0.7f) truss.box(vec3(x, y, 0), vec3(0.3f, 0.03f, 0.3f));
        }
        truss.box(vec3(0, top + 0.3f, 0), vec3(hx + 0.3f, 0.3f, 0.3f));
        // Banners facing both ways along the road.
        // Banners facing both ways along the road (as displayed, +x is to the right looking down +z).
        bannerM.flatQuad({-4.5f, top - 1.3f, -0.32f}, {-4.5f, top + 0.6f, -0.32f}, {4.5f, top + 0.6f, -0.32f}, {4.5f, top - 1.3f, -0.32f}, {0, 1},
                         {0, 0}, {1, 0}, {1, 1});
        // Same banner with x reversed, so it faces +z and its text still reads left to right from
        // there. Both banners stand 2 cm clear of the beam to avoid flicker.
        bannerM.flatQuad({4.5f, top - 1.3f, 0.32f}, {4.5f, top + 0.6f, 0.32f}, {-4.5f, top + 0.6f, 0.32f}, {-4.5f, top - 1.3f, 0.32f}, {0, 1},
                         {0, 0}, {1, 0}, {1, 1});
        // 14 m by 1.2 m with 11.6 repeats by 1 makes a repeat about 1.21 m by 1.2 m, which keeps
        // the checks nearly square.
        checkM.flatQuad({7.0f, 0.006f, -0.6f}, {-7.0f, 0.006f, -0.6f}, {-7.0f, 0.006f, 0.6f}, {7.0f, 0.006f, 0.6f}, {0, 0}, {11.6f, 0},
                        {11.6f, 1}, {0, 1});
        // Five lamps, with x = 6 included. Their fronts at z = -0.33 come 1 cm through the banner
        // at -0.32, so the middle three are not hidden by it.
        for (float x = -6; x <= 6; x += 3) lamp.box(vec3(x, top - 0.05f, -0.31f), vec3(0.4f, 0.06f, 0.02f));
        int r = g.node("FINISH_GANTRY");
        g.node("GANTRY", r, g.mesh("gantry", {{&truss, mTruss}, {&bannerM, mBanner}, {&lamp, mLamp}}));
        g.node("FINISH_LINE", r, g.mesh("finish_line", {{&checkM, mCheck}}));
        ok &= g.write(root, "tracks/common/gantry");
    }
    return ok;
}

}  // namespace

// `&=` does not short-circuit, so a failed write still lets the remaining models be written, and
// the result is true only if all succeeded.
bool writeTrackModels(const std::string& root) {
    bool ok = writeCity(root);
    ok &= writeCanal(root);
    ok &= writeTunnel(root);
    ok &= writeStartAndFinish(root);
    return ok;
}

}  // namespace assetgen
