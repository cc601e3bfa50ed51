/*
 * Thin helpers between the screens and the engine, covering resource loading with fallbacks,
 * screen size, text styles, wheel scrolling and scene loads. They hold no state of their own:
 * whether a load is running is asked of the engine's world each time.
 */
#include "screens/screen_common.h"

#include "engine/platform/platform.h"
#include "engine/resources/resources.h"
#include "engine/resources/texture.h"
#include "engine/scene/world.h"

namespace screens {

std::shared_ptr<engine::Skin> LoadSkin(std::string_view path) {
    if (auto skin = engine::Resources::load<engine::Skin>(path)) return skin;
    return engine::Skin::makeDefault();
}

std::shared_ptr<engine::Texture> LoadTexture(std::string_view path) {
    return engine::Resources::load<engine::Texture>(path);
}

float ScreenW() { return static_cast<float>(engine::Screen::width()); }
float ScreenH() { return static_cast<float>(engine::Screen::height()); }

engine::Style PlainTextStyle(const engine::Style& from, engine::TextAnchor alignment) {
    engine::Style s = from;
    s.normal.background = s.hover.background = s.active.background = nullptr;
    // Hovered and pressed text takes the normal colour, so it looks the same under the pointer.
    s.hover.textColor = s.active.textColor = s.normal.textColor;
    s.padding = {};
    s.border = {};
    s.wordWrap = false;
    s.alignment = alignment;
    return s;
}

void SetFontSize(engine::Style& style, float fraction, float W) {
    style.fontSize = static_cast<int>(fraction * W);
}

void WheelScroll(engine::Vec2& scroll, float notch) {
    // GUI code also runs for other events; adding the wheel on those too would count one notch
    // several times.
    if (!engine::Gui::isRepaint()) return;
    const engine::Vec2 w = engine::Input::wheel();
    scroll.y -= w.y * notch;
    scroll.x += w.x * notch;
}

bool SceneLoading() { return engine::world().loadInProgress(); }

bool LoadSceneOnce(const std::string& scene) {
    // False therefore means either that a load was already running or that this one did not start.
    if (SceneLoading()) return false;
    return engine::world().loadSceneAsync(scene);
}

void DrawTexture(const engine::Rect& r, const std::shared_ptr<engine::Texture>& t,
                 engine::ScaleMode mode, bool alphaBlend) {
    if (t) engine::Gui::drawTexture(r, t, mode, alphaBlend);
}

}  // namespace screens
