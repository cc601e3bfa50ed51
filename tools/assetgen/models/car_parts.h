#pragma once
// Parts of a generated car built around its body shape.
#include "common/glb.h"
#include "models/car_body.h"

namespace assetgen {

struct CarMaterials {
    int paint, paintHood0, paintHood1, glass, blackPlastic, chrome, interior, polished, tyre, rim;
    int headlight, beam, taillight, flameOuter, flameInner, spoilerMain, spoilerTrim;
};
// `paintTexture` (panel lines and shading, multiplied by the paint colour) may be null.
CarMaterials addCarMaterials(GlbWriter& g, const Image* paintTexture);
// Panel shut lines, sill shading and the nose intake for the body's texture coordinates.
Image paintTexture(const BodyShape& s);

MeshBuilder carGlass(const BodyShape& s);
// `coarse`: the copy drawn at low detail (lamps and exhaust tips of fewer segments).
void carTrim(const BodyShape& s, MeshBuilder& dark, MeshBuilder& chrome, MeshBuilder& interior, bool coarse = false);
void carBlower(const BodyShape& s, MeshBuilder& metal, MeshBuilder& dark);
// A wheel centred on its axle (local origin), spinning about x; the rim faces +x when
// `plusX` and -x otherwise.
// `seg` segments round the wheel (fewer for the coarser copy drawn at low detail, which
// also has fewer sides to its rounded parts).
void carWheel(int style, float r, float w, bool plusX, MeshBuilder& tyre, MeshBuilder& rim, int seg = 20);
void carLights(const BodyShape& s, MeshBuilder& head, MeshBuilder& beam, MeshBuilder& tail, bool coarse = false);
void carFlame(const BodyShape& s, MeshBuilder& outer, MeshBuilder& inner);
void carSpoiler(const BodyShape& s, int id, MeshBuilder& main, MeshBuilder& trim);

std::vector<vec3> exhaustTips(const BodyShape& s);
bool writeCarModel(const CarDesign& design, const std::string& root);

}  // namespace assetgen
