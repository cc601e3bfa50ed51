#pragma once
// Simple meshes built at scene load (boxes, planes, cylinders, spheres), centred on the
// origin and sized by `size` (x, y, z); UVs 0..1 per face.
#include <memory>

#include "engine/resources/mesh.h"

namespace engine {

std::shared_ptr<Mesh> makeBoxMesh(Vec3 size);
std::shared_ptr<Mesh> makePlaneMesh(Vec3 size);  // in the xz plane, facing +y
std::shared_ptr<Mesh> makeCylinderMesh(Vec3 size, int segments = 24);  // axis along y
std::shared_ptr<Mesh> makeSphereMesh(Vec3 size, int rings = 12, int segments = 24);

}  // namespace engine
