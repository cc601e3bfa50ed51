#pragma once
// Shared pieces of the screen tests: a harness on the real game and assets with every script
// registered, the store prepared through the game's own progress store, and lookups in the
// latest repaint pass by text, by picture and by rectangle.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "car/menu_music.h"
#include "engine/gui/gui.h"
#include "engine/resources/texture.h"
#include "engine/scene/world.h"
#include "engine/testing/harness.h"
#include "game_scripts.h"
#include "progress/database.h"
#include "progress/items.h"
#include "texts/gui_tekst.h"

namespace screentest {

using engine::GuiRecord;
using engine::Rect;
using engine::testing::Harness;
using engine::testing::HarnessOptions;

inline void RegisterOnce() {
    static const bool done = [] {
        registerGameScripts();
        return true;
    }();
    (void)done;
}

// A fresh game: scripts registered, English, the music's one-per-run flag cleared so every
// test starts like a new run.
class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterOnce();
        GUITekst::language = 0;
        MenuMusic::initialized = false;
    }
    std::unique_ptr<Harness> Boot(HarnessOptions options = {}) {
        auto h = std::make_unique<Harness>(options);
        return h;
    }
};

inline bool Near(float a, float b, float tol = 0.05f) { return std::abs(a - b) <= tol; }

inline ::testing::AssertionResult RectNear(const Rect& actual, const Rect& expected, float tol = 0.05f) {
    if (Near(actual.x, expected.x, tol) && Near(actual.y, expected.y, tol) && Near(actual.width, expected.width, tol) &&
        Near(actual.height, expected.height, tol))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.width << ", "
                                         << actual.height << ") is not (" << expected.x << ", " << expected.y << ", "
                                         << expected.width << ", " << expected.height << ")";
}

// The first control of the latest repaint pass that draws the picture at `path`.
inline const GuiRecord* FindTexture(const Harness& h, std::string_view path) {
    for (const GuiRecord& r : h.gui())
        if (r.texture && r.texture->path == path) return &r;
    return nullptr;
}

// Every control of the latest repaint pass whose picture lies in `folder`.
inline std::vector<const GuiRecord*> TexturesIn(const Harness& h, std::string_view folder) {
    std::vector<const GuiRecord*> out;
    for (const GuiRecord& r : h.gui())
        if (r.texture && r.texture->path.rfind(folder, 0) == 0) out.push_back(&r);
    return out;
}

// The control of the latest repaint pass drawn in `rect` (within rounding), of `kind`.
inline const GuiRecord* FindAt(const Harness& h, const Rect& rect, GuiRecord::Kind kind, float tol = 0.05f) {
    for (const GuiRecord& r : h.gui())
        if (r.kind == kind && RectNear(r.rect, rect, tol)) return &r;
    return nullptr;
}

inline std::vector<const GuiRecord*> Buttons(const Harness& h) {
    std::vector<const GuiRecord*> out;
    for (const GuiRecord& r : h.gui())
        if (r.kind == GuiRecord::Kind::Button) out.push_back(&r);
    return out;
}

// Taps the centre of a rectangle (GUI pixels).
inline void TapRect(Harness& h, const Rect& r) { h.tap(r.center()); }

// The catalogue record of car `car` named `name` ("red", "SPOILER2", "TURBO").
inline GameItem Item(int car, std::string_view name) {
    for (const GameItem& gi : Items().getAllItems(car))
        if (gi.itemName == name) return gi;
    ADD_FAILURE() << "no item " << name;
    return {};
}

inline void Unlock(int car, std::initializer_list<std::string_view> names) {
    Database bp;
    for (auto n : names) bp.addToListOfUnlockedItems(Item(car, n));
}

inline void Install(int car, std::initializer_list<std::string_view> names) {
    Database bp;
    for (auto n : names) bp.installAPartInCar(car, Item(car, n));
}

// Texts of the error lines captured so far, for failure messages.
inline std::string Errors(const Harness& h) {
    std::string out;
    for (const auto& l : h.log())
        if (l.level == engine::LogLevel::Error) out += l.text + "\n";
    return out;
}

}  // namespace screentest
