#pragma once
// The shape of one generated car: a body lofted through cross-sections along the car's
// length, with profiles given as keys over t (0 at the tail, 1 at the nose).
#include <string>
#include <vector>

#include "common/mesh.h"

namespace assetgen {

struct Key {
    float t, v;
};

struct CarDesign {
    std::string path;   // model resource path
    std::string label;  // root node name
    float length = 4.4f, width = 1.86f;
    std::vector<Key> top;        // upper silhouette: tail, deck, rear glass, roof, screen, bonnet, nose
    std::vector<Key> belt;       // shoulder line where the side turns into the top
    std::vector<Key> bottom;     // underside (wheel arches are cut in on top of it)
    std::vector<Key> halfWidth;  // plan view, fraction of width / 2 (ends are rounded off)
    float tumble = 0.72f;        // roof width / body width
    float rearBase = 0.15f, roofRear = 0.3f, roofFront = 0.55f, screenBase = 0.68f;  // greenhouse
    float tRearAxle = 0.2f, tFrontAxle = 0.8f;
    float wheelR = 0.34f, wheelW = 0.26f, rearWheelR = 0, rearWheelW = 0;
    float trackInset = 0.06f;    // wheel outer face in from the body side
    float frontWheelX = 0;       // overrides the front wheels' x (wheels outside the body)
    float archMargin = 0.05f;
    float fenderBulge = 0.0f;    // extra half width over the wheels
    float hoodStart = 0.72f, hoodEnd = 0.92f;
    int rim = 0;
    bool openTop = false;
    bool sideExhaust = false;
    int exhausts = 2;
    int headlightStyle = 0;      // 0 round pair, 1 slim strip, 2 big round (classic)
    int tailStyle = 0;           // 0 round pair, 1 strip
};

class BodyShape {
public:
    explicit BodyShape(const CarDesign& s);
    const CarDesign& design() const { return s_; }
    float z(float t) const { return (t - 0.5f) * s_.length; }
    float tOfZ(float z) const { return z / s_.length + 0.5f; }
    // Point of the body surface at station t and ring parameter u (0 bottom centre, going
    // up the +x side, 0.5 the top centre, down the -x side to 1).
    vec3 at(float t, float u) const;
    vec3 normalAt(float t, float u) const;
    float topY(float t) const;
    float beltY(float t) const;
    float bottomY(float t) const;  // with the wheel arches
    float halfWidthAt(float t) const;
    float cabin(float t) const;  // 0 bonnet/deck .. 1 full roof height
    // Ring parameter of control point k (0..10) on the +x side.
    static float uOfPoint(float k) { return k / 20.0f; }

    struct Wheel {
        vec3 centre;
        float r, w;
        bool front, left;
    };
    std::vector<Wheel> wheels() const;

    // Stations along the car, denser at the ends and over the wheels.
    // Coarse: about half as many each way, for the copy drawn at low detail.
    std::vector<float> stations(bool coarse = false) const;

    MeshBuilder body(bool coarse = false) const;  // "SASIJA"; uv = (t, u)
    // Surface patch over [t0, t1] x [u0, u1] lifted by `lift(t, u)` along the normal.
    MeshBuilder patch(float t0, float t1, float u0, float u1, int nt, int nu,
                      float (*lift)(float, float), bool (*skip)(float, float) = nullptr) const;

private:
    float eval(const std::vector<Key>& keys, float t) const;
    void section(float t, vec3 out[11]) const;
    CarDesign s_;
    float cabinMax_ = 0.3f;
};

}  // namespace assetgen
