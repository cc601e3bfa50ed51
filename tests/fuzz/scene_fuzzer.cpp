// Scene files: any text is either refused with one log line or built into objects, and the
// built scene can be searched, ray cast, copied and torn down again.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/scene/world.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    {
        engine::World world;
        if (world.loadSceneText("FUZZ", text)) {
            fuzz::check(world.loadInProgress(), "an accepted scene is not pending");
            world.endOfFrame();  // builds the scene
            fuzz::check(world.activeSceneName() == "FUZZ", "an accepted scene did not start");
            (void)world.find("finish");
            (void)world.raycastDown(engine::Vec3(0.0f, 100.0f, 0.0f));
            if (!world.objects().empty()) {
                engine::GameObject* first = world.objects().front().get();
                if (!first->destroyed()) world.destroy(world.clone(*first));
            }
            world.advanceParticles(0.02f);
            world.endOfFrame();
        } else {
            fuzz::check(!world.loadInProgress(), "a refused scene is pending");
        }
    }
    fuzz::resetLog();
    return 0;
}
