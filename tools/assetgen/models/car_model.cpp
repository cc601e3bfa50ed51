// Assembles one car model: body, glass, trim, wheels, lights, flame, bonnets, blower and
// the seven spoiler variants, under the child names the game looks up.
#include <cmath>
#include <cstdio>

#include "common/glb.h"
#include "models/car_body.h"
#include "models/car_parts.h"

namespace assetgen {

static float liftBulge(float a, float b) {
    float ea = std::sin(a * 3.14159265f), eb = std::sin(b * 3.14159265f);
    return 0.006f + 0.035f * std::pow(ea * eb, 0.6f);
}
// A constant small gap keeps the panel from lying in the same plane as the paint below.
static float liftFlat(float, float) { return 0.007f; }
// On the 10 by 6 bonnet grid this removes five cells lengthwise (centres 0.35 to 0.75) and the
// middle two across. The opening has to stay around the blower, which carBlower centres 0.53 of
// the way along the bonnet.
static bool holeForBlower(float a, float b) { return a > 0.28f && a < 0.78f && b > 0.25f && b < 0.75f; }

// Derives all parts from one BodyShape, so they share the same surface. Materials and the root
// node come first because meshes and child nodes refer to them by index; the result is that of the
// final write.
bool writeCarModel(const CarDesign& design, const std::string& root) {
    BodyShape shape(design);
    GlbWriter g;
    // Must live until the write below, as MaterialDef holds only a pointer to the image.
    Image paintTex = paintTexture(shape);
    CarMaterials mats = addCarMaterials(g, &paintTex);

    MeshBuilder body = shape.body();
    int rootNode = g.node(design.label, -1, -1);
    g.node("SASIJA", rootNode, g.mesh("SASIJA", {{&body, mats.paint}}));
    // Coarser copies drawn at low detail: meshes of no node, named after theirs with ".lod".
    MeshBuilder bodyLod = shape.body(true);
    g.mesh("SASIJA.lod", {{&bodyLod, mats.paint}});

    MeshBuilder glass = carGlass(shape);
    MeshBuilder trimDark, trimChrome, interior;
    carTrim(shape, trimDark, trimChrome, interior);
    g.node("GLASS", rootNode, g.mesh("GLASS", {{&glass, mats.glass}}));
    g.node("TRIM", rootNode,
           g.mesh("TRIM", {{&trimDark, mats.blackPlastic}, {&trimChrome, mats.chrome}, {&interior, mats.interior}}));
    MeshBuilder trimDarkLod, trimChromeLod, interiorLod;
    carTrim(shape, trimDarkLod, trimChromeLod, interiorLod, true);
    g.mesh("TRIM.lod", {{&trimDarkLod, mats.blackPlastic}, {&trimChromeLod, mats.chrome}, {&interiorLod, mats.interior}});

    // Bonnets: a raised panel on the bonnet, plain or with the supercharger opening.
    float du = 0.07f;
    // u runs from 0.43 to 0.57, evenly about the top centre at 0.5. Both bonnets cover the same
    // area, so they are alternatives for one place.
    MeshBuilder hood0 = shape.patch(design.hoodStart, design.hoodEnd, 0.5f - du, 0.5f + du, 10, 6, liftBulge);
    MeshBuilder hood1 = shape.patch(design.hoodStart, design.hoodEnd, 0.5f - du, 0.5f + du, 10, 6, liftFlat, holeForBlower);
    g.node("HAUBA0", rootNode, g.mesh("HAUBA0", {{&hood0, mats.paintHood0}}));
    g.node("HAUBA1", rootNode, g.mesh("HAUBA1", {{&hood1, mats.paintHood1}}));

    MeshBuilder blowerMetal, blowerDark;
    carBlower(shape, blowerMetal, blowerDark);
    g.node("BLOWER", rootNode, g.mesh("BLOWER", {{&blowerMetal, mats.polished}, {&blowerDark, mats.blackPlastic}}));

    // Wheels: each node's origin is its axle centre, the mesh spins about local x.
    for (const auto& w : shape.wheels()) {
        MeshBuilder tyre, rim;
        // The wheel is built around the origin, and the last flag mirrors it for the -x side so
        // that its spokes face outwards.
        carWheel(design.rim, w.r, w.w, w.centre.x > 0, tyre, rim);
        const char* name = w.front ? (w.left ? "FL" : "FR") : (w.left ? "RL" : "RR");
        // The offset to the axle belongs to the node, not the vertices; baking it into the mesh
        // would make the wheel swing around the car's origin.
        g.node(name, rootNode, g.mesh(std::string(name) + "_wheel", {{&tyre, mats.tyre}, {&rim, mats.rim}}), w.centre);
        MeshBuilder tyreLod, rimLod;
        // Ten segments is below carWheel's limit of 20, which also selects its simpler spokes,
        // discs and shoulders.
        carWheel(design.rim, w.r, w.w, w.centre.x > 0, tyreLod, rimLod, 10);
        g.mesh(std::string(name) + "_wheel.lod", {{&tyreLod, mats.tyre}, {&rimLod, mats.rim}});
    }

    MeshBuilder head, headBeam, tail;
    carLights(shape, head, headBeam, tail);
    g.node("farsvjetlo", rootNode, g.mesh("farsvjetlo", {{&head, mats.headlight}, {&headBeam, mats.beam}}));
    g.node("stopsvjetlo", rootNode, g.mesh("stopsvjetlo", {{&tail, mats.taillight}}));
    MeshBuilder headLod, headBeamLod, tailLod;
    // The same lamps with fewer segments and rings; their materials must match the full mesh.
    carLights(shape, headLod, headBeamLod, tailLod, true);
    g.mesh("farsvjetlo.lod", {{&headLod, mats.headlight}, {&headBeamLod, mats.beam}});
    g.mesh("stopsvjetlo.lod", {{&tailLod, mats.taillight}});

    MeshBuilder flameOuter, flameInner;
    // The cones start at the points from exhaustTips that carTrim also uses, so flames and pipes
    // stay together.
    carFlame(shape, flameOuter, flameInner);
    g.node("plamen", rootNode, g.mesh("plamen", {{&flameOuter, mats.flameOuter}, {&flameInner, mats.flameInner}}));

    // Indices 0 to 5 have their own case in carSpoiler and 6 takes its default, so raising the
    // limit would only repeat that last shape.
    for (int i = 0; i <= 6; ++i) {
        MeshBuilder a, b;
        carSpoiler(shape, i, a, b);
        std::string name = "SPOJLER" + std::to_string(i);
        g.node(name, rootNode, g.mesh(name, {{&a, mats.spoilerMain}, {&b, mats.spoilerTrim}}));
    }
    return g.write(root, design.path);
}

}  // namespace assetgen
