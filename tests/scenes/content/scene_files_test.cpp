// Every resource a scene file names resolves to a resource of the type the scene loads it
// as, so no scene comes up with a missing model, material or effect.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/resources/material.h"
#include "engine/resources/model.h"
#include "engine/resources/particle_effect.h"
#include "engine/resources/resources.h"
#include "engine/scene/world.h"

namespace {

using namespace engine;

// File names under scenes/, without the extension. A scene left out of this list has its resources
// unchecked by the first test.
const char* kScenes[] = {"STARTUP", "SHOWROOM", "TUNE", "SETTINGS", "POSTAVKE", "CITY", "CANAL", "TUNEL", "TROPHEY", "gameover", "LADDER"};

// Loads what one scene object names, then does the same for its children, adding to the shared
// count. It must return void for the ASSERT macros to compile. A failed ASSERT leaves only the
// current call: that object's children are skipped, while the caller goes on with the next object.
void walk(const nlohmann::json& o, const std::string& scene, int& checked) {
    if (o.contains("model")) {
        std::string p = o["model"].get<std::string>();
        auto m = Resources::load<Model>(p);
        ASSERT_TRUE(m) << scene << ": model " << p;
        EXPECT_FALSE(m->nodes.empty()) << scene << ": model " << p;
        ++checked;
    }
    // A mesh that names no material is passed over and not counted.
    if (o.contains("mesh") && o["mesh"].contains("material")) {
        std::string p = o["mesh"]["material"].get<std::string>();
        EXPECT_TRUE(Resources::load<Material>(p)) << scene << ": material " << p;
        ++checked;
    }
    if (o.contains("particles")) {
        std::string p = o["particles"].get<std::string>();
        EXPECT_TRUE(Resources::load<ParticleEffect>(p)) << scene << ": particles " << p;
        ++checked;
    }
    if (o.contains("children"))
        for (const auto& c : o["children"]) walk(c, scene, checked);
}

TEST(SceneFiles, EveryNamedResourceResolves) {
    int checked = 0;
    for (const char* s : kScenes) {
        std::string path = Resources::resolve(std::string("scenes/") + s, ".json");
        ASSERT_FALSE(path.empty()) << s;
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        // The last argument turns exceptions off, so broken JSON comes back as a discarded value
        // and the next line can report the scene by name.
        nlohmann::json doc = nlohmann::json::parse(text.str(), nullptr, false);
        ASSERT_FALSE(doc.is_discarded()) << s << " is not valid JSON";
        ASSERT_TRUE(doc.contains("objects")) << s;
        for (const auto& o : doc["objects"]) walk(o, s, checked);
    }
    // The tracks, the showroom and the garage all bring scenery.
    EXPECT_GE(checked, 10);
}

TEST(SceneFiles, ScreensCarryTheirScripts) {
    // One pair for each script a scene must hold, so every track appears twice, once for the
    // player and once for the opponent.
    const std::pair<const char*, const char*> expected[] = {
        {"STARTUP", "RequirementGUI"}, {"SHOWROOM", "MainScript"}, {"TUNE", "TuneScript"}, {"CITY", "MyPlayer"},
        {"CITY", "Oponent"},           {"CANAL", "MyPlayer"},      {"CANAL", "Oponent"},   {"TUNEL", "MyPlayer"},
        {"TUNEL", "Oponent"},          {"TROPHEY", "win_scr"},     {"SETTINGS", "POS_SCR"}, {"POSTAVKE", "POS_SCR"},
        {"gameover", "GameOver"},      {"LADDER", "ldrbrd"}};
    for (const auto& [scene, script] : expected) {
        std::ifstream in(Resources::resolve(std::string("scenes/") + scene, ".json"));
        std::stringstream text;
        text << in.rdbuf();
        nlohmann::json doc = nlohmann::json::parse(text.str(), nullptr, false);
        bool found = false;
        // Looks at top-level objects only: a script attached to a child object is not found here.
        // One match on any object is enough.
        for (const auto& o : doc["objects"])
            if (o.contains("scripts"))
                for (const auto& s : o["scripts"]) found |= s.get<std::string>() == script;
        EXPECT_TRUE(found) << scene << " lacks " << script;
    }
    // The opponent is found through the object "SCRIPT" in every track.
    for (const char* track : {"CITY", "CANAL", "TUNEL"}) {
        std::ifstream in(Resources::resolve(std::string("scenes/") + track, ".json"));
        std::stringstream text;
        text << in.rdbuf();
        nlohmann::json doc = nlohmann::json::parse(text.str(), nullptr, false);
        bool onScript = false;
        // An object without a name reads as an empty string and is passed over. The script must be
        // on an object named exactly "SCRIPT", a stricter demand than the loop above, which
        // accepts any top-level object.
        for (const auto& o : doc["objects"])
            if (o.value("name", "") == "SCRIPT" && o.contains("scripts"))
                for (const auto& s : o["scripts"]) onScript |= s.get<std::string>() == "Oponent";
        EXPECT_TRUE(onScript) << track;
    }
}

}  // namespace
