#pragma once
// Small pieces every screen script shares: skins that are never null (a missing skin is
// logged by the loader and replaced by the plain default so the screen still works), the
// screen size as floats, font sizes as truncated fractions of the width, and scene loads
// that are refused while one is already under way.
#include <memory>
#include <string>
#include <string_view>

#include "engine/gui/gui.h"

namespace engine {
class Texture;
}

namespace screens {

// The skin at `path`, or the plain default skin when it cannot be loaded.
std::shared_ptr<engine::Skin> LoadSkin(std::string_view path);
// The texture at `path`, or null (the loader has logged why).
std::shared_ptr<engine::Texture> LoadTexture(std::string_view path);

float ScreenW();
float ScreenH();

// A copy of `from` for plain text: no picture, border or padding, one line, `alignment`.
engine::Style PlainTextStyle(const engine::Style& from, engine::TextAnchor alignment);

// Sets the style's font size to `fraction` x W, truncated toward zero.
void SetFontSize(engine::Style& style, float fraction, float W);

// The mouse wheel (and a touchpad's two-finger scroll) on a scroll view's position: a notch
// is `notch` pixels, away from the user moves the content down. Once a frame, on the repaint.
void WheelScroll(engine::Vec2& scroll, float notch);

// True while the engine is loading a scene.
bool SceneLoading();
// Starts loading `scene` asynchronously unless a load is already under way; true if started.
bool LoadSceneOnce(const std::string& scene);

// Draws a texture when it exists; a missing picture leaves its place empty.
void DrawTexture(const engine::Rect& r, const std::shared_ptr<engine::Texture>& t,
                 engine::ScaleMode mode = engine::ScaleMode::StretchToFill, bool alphaBlend = true);

}  // namespace screens
