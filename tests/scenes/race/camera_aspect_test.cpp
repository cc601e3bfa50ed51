// The whole of what the scenes are composed to show stays in view at any aspect from 9:21
// to 21:9: in the race both cars, in the showroom the whole car, in the camera's view as the
// renderer draws it (the vertical field of view widened for pictures narrower than 16:9).
#include <algorithm>
#include <cmath>
#include <vector>

#include <glm/matrix.hpp>
#include <glm/trigonometric.hpp>

#include "engine/resources/mesh.h"
#include "engine/scene/components.h"
#include "race_fixture.h"
#include "screens/main_script.h"

namespace racetest {
namespace {

struct View {
    engine::Vec3 position;
    engine::Quat rotation;
    float tanX, tanY;  // half extents of the view at distance 1
    // Whether a point is inside the picture (with `margin` of it to spare).
    bool sees(engine::Vec3 p) const {
        const engine::Vec3 q = glm::inverse(rotation) * (p - position);  // the camera looks along +z
        return q.z > 0.1f && std::abs(q.x) <= tanX * q.z && std::abs(q.y) <= tanY * q.z;
    }
};

View viewOf(const engine::GameObject& cameraObject, int w, int h) {
    const auto* cam = cameraObject.getComponent<engine::Camera>();
    const float aspect = static_cast<float>(w) / static_cast<float>(h);
    const float fov = glm::radians(cam->fieldOfViewFor(aspect));
    const float tanY = std::tan(fov * 0.5f);
    return {cameraObject.transform().position(), cameraObject.transform().rotation(), tanY * aspect, tanY};
}

// The eight corners of every mesh of `car`, in the world.
std::vector<engine::Vec3> corners(engine::GameObject& car) {
    std::vector<engine::MeshRenderer*> renderers;
    car.getComponentsInChildren(renderers);
    std::vector<engine::Vec3> out;
    for (auto* r : renderers) {
        if (!r->mesh) continue;
        const engine::Vec3 a = r->mesh->boundsMin(), b = r->mesh->boundsMax();
        const engine::Mat4 m = r->gameObject()->transform().worldMatrix();
        if (glm::determinant(glm::mat3(m)) < 0.0f) continue;  // the mirror image under the floor
        for (int k = 0; k < 8; ++k)
            out.push_back(engine::Vec3(m * engine::Vec4(k & 1 ? b.x : a.x, k & 2 ? b.y : a.y, k & 4 ? b.z : a.z, 1)));
    }
    return out;
}

struct Size {
    int w, h;
};
const Size kSizes[] = {{720, 1280}, {2560, 1080}, {1280, 720}, {1080, 2520}, {2520, 1080}};

TEST(CameraAspect, BothCarsAreInTheRaceCamerasView) {
    for (Size s : kSizes) {
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
        Race r({.width = s.w, .height = s.h});
        ASSERT_TRUE(r.loaded);
        r.runTo(4.0);  // both cars on the line, the camera behind the player's
        const engine::GameObject* cam = engine::findObject("PLAYER_KAMERA");
        ASSERT_NE(cam, nullptr);
        const View v = viewOf(*cam, s.w, s.h);
        EXPECT_TRUE(v.sees(r.car().Car->transform().position()));
        EXPECT_TRUE(v.sees(r.oponentCar().Car->transform().position()));
    }
}

TEST(CameraAspect, TheShowroomShowsTheWholeCar) {
    for (Size s : kSizes) {
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
        engine::testing::Harness h({.width = s.w, .height = s.h});
        registerScriptsOnce();
        ASSERT_TRUE(h.loadScene("SHOWROOM"));
        h.runFrames(60);  // the car has dropped onto the floor
        auto* ms = h.world().findScript<MainScript>();
        ASSERT_NE(ms, nullptr);
        const engine::Camera* cam = h.world().mainCamera();
        ASSERT_NE(cam, nullptr);
        const View v = viewOf(*cam->gameObject(), s.w, s.h);
        const auto pts = corners(*ms->cr.Car);
        ASSERT_FALSE(pts.empty());
        int outside = 0;
        for (const auto& p : pts) outside += !v.sees(p);
        EXPECT_EQ(outside, 0) << "of " << pts.size() << " corners";
    }
}

}  // namespace
}  // namespace racetest
