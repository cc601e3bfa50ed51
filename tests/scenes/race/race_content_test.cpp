// Race scenes that lack a required object: one error line naming it, no crash, and the
// quit dialog still leads out to the result screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/resources/resources.h"
#include "race_fixture.h"

namespace {

// A throw-away assets root searched before the real ones.
class TempRoot {
public:
    TempRoot() {
        std::string pattern = (std::filesystem::temp_directory_path() / "race-assets-XXXXXX").string();
        root_ = mkdtemp(pattern.data()) ? pattern : "/tmp/race-assets-fallback";
        previous_ = engine::Resources::roots();
        std::vector<std::string> roots{root_};
        roots.insert(roots.end(), previous_.begin(), previous_.end());
        engine::Resources::setRoots(roots);
    }
    ~TempRoot() {
        engine::Resources::setRoots(previous_);
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    void scene(const std::string& name, const std::string& json) const {
        std::filesystem::create_directories(root_ + "/scenes");
        std::ofstream(root_ + "/scenes/" + name + ".json") << json;
    }

private:
    std::string root_;
    std::vector<std::string> previous_;
};

// The least a race scene holds, with any one object left out.
std::string raceScene(const std::string& without) {
    const std::vector<std::pair<std::string, std::string>> objects = {
        {"road", R"({ "name": "road", "position": [0, -0.5, 200], "collider": { "size": [12, 1, 900] } })"},
        {"finish", R"({ "name": "finish", "position": [0, 0, 400] })"},
        {"SCRIPT", R"({ "name": "SCRIPT", "scripts": ["Oponent"] })"},
        {"player", R"({ "name": "player", "scripts": ["MyPlayer"] })"},
        {"Camera", R"({ "name": "Camera", "position": [0, 3, 20], "camera": { "viewport": [0.35, 0.8, 0.3, 0.2], "depth": 1, "mirror": true } })"},
        {"PLAYER_KAMERA", R"({ "name": "PLAYER_KAMERA", "position": [1.5, 2, -5], "camera": { "fov": 60 } })"},
    };
    std::string json = R"({ "objects": [)";
    bool first = true;
    for (const auto& [name, obj] : objects) {
        if (name == without) continue;
        if (!first) json += ",";
        json += "\n  " + obj;
        first = false;
    }
    return json + "\n] }";
}

TEST(RaceContent, MissingRequiredObjectIsOneErrorLineAndQuitStillLeadsOut) {
    const struct { const char* without; double raceFor; } cases[] = {
        {"", 20.0}, {"finish", 20.0}, {"SCRIPT", 20.0}, {"Camera", 20.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("without '") + c.without + "'");
        TempRoot root;
        root.scene("RACE_TEST", raceScene(c.without));
        racetest::Race r({.scene = "RACE_TEST"});
        ASSERT_TRUE(r.loaded);
        ASSERT_NE(r.player(), nullptr);

        // Drive for a while: countdown, start, gear changes, perhaps the finish.
        r.shiftUpAt(5.0);
        while (r.t() < c.raceFor && r.player() && !r.h.world().loadInProgress()) {
            r.driveFrame();
        }
        std::vector<std::string> errors;
        for (const auto& line : r.h.log())
            if (line.level == engine::LogLevel::Error) errors.push_back(line.text);
        if (*c.without) {
            ASSERT_EQ(errors.size(), 1u) << (errors.empty() ? std::string("no error") : errors[1]);
            EXPECT_NE(errors[0].find(c.without), std::string::npos) << errors[0];
        } else {
            EXPECT_TRUE(errors.empty()) << errors[0];
        }
        // Without a finish line nobody finishes: the race goes on until the player quits.
        if (std::string(c.without) == "finish") {
            EXPECT_FALSE(r.player()->finished);
            EXPECT_EQ(r.winner(), "NOONE");
            EXPECT_GT(r.carZ(), 400.0f);
        }
        if (!r.h.world().loadInProgress()) {
            r.h.pressBack();
            ASSERT_TRUE(r.h.press("YES"));
        }
        ASSERT_TRUE(r.h.runUntilScene("TROPHEY", 4.0));
    }
}

}  // namespace

namespace {

TEST(RotationCube, TurnsTwoDegreesAFrameAboutItsOwnUpAxisAndFreesTheFrameRate) {
    TempRoot root;
    // Tilted, so "its own up axis" differs from the world's.
    root.scene("SPIN_TEST", R"({ "objects": [
        { "name": "cube", "euler": [30, 0, 0], "scripts": ["rotationCube"] } ] })");
    engine::testing::Harness h;
    racetest::registerScriptsOnce();
    engine::Application::setTargetFrameRate(30);
    ASSERT_TRUE(h.loadScene("SPIN_TEST"));
    EXPECT_EQ(engine::Application::targetFrameRate(), -1);
    engine::GameObject* cube = h.world().find("cube");
    ASSERT_TRUE(cube);
    const engine::Quat start = cube->transform().rotation();
    h.runFrames(45);  // 90 degrees more
    const engine::Quat turned = start * glm::angleAxis(glm::radians(90.0f), engine::Vec3(0, 1, 0));
    const engine::Quat got = cube->transform().rotation();
    EXPECT_NEAR(std::abs(glm::dot(got, turned)), 1.0f, 1e-5f);
    // The object's own up axis has not moved.
    const engine::Vec3 upBefore = start * engine::Vec3(0, 1, 0);
    const engine::Vec3 upAfter = got * engine::Vec3(0, 1, 0);
    EXPECT_NEAR(glm::length(upBefore - upAfter), 0.0f, 1e-5f);
}

}  // namespace
