#include "gui/my_gui.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/platform/platform.h"
#include "texts/gui_tekst.h"

namespace {
float screenW() { return static_cast<float>(engine::Screen::width()); }
float screenH() { return static_cast<float>(engine::Screen::height()); }
}  // namespace

bool MyGUI::Button(float left, float top, float width, float height, std::string_view text,
                   engine::Style& guistyle) {
    return engine::Gui::button(engine::Rect{left, top, width, height}, text, guistyle);
}

int MyGUI::LoadingFontSize(float W) { return static_cast<int>(0.05f * W); }

engine::Rect MyGUI::LoadingRect(float W, float H) {
    const float w = 0.1f * W;
    // The 30 is pixels: the strip sits just above the middle whatever the screen.
    return {W * 0.5f - w * 0.5f, H * 0.5f - 30.0f, w, w * 0.2f};
}

void MyGUI::LoadingLabel(engine::Style& guistyle) {
    const float W = screenW();
    const float H = screenH();
    guistyle.fontSize = LoadingFontSize(W);
    engine::Gui::label(LoadingRect(W, H), GUITekst::loading(), guistyle);
}

engine::Vec3 MyGUI::ScaleFactors(float W, float H) { return {W / 1280.0f, H / 720.0f, 1.0f}; }

void MyGUI::Scale() {
    // Translation 0 and no rotation: a pure scaling of the reference frame.
    engine::Gui::setMatrix(glm::scale(engine::Mat4(1.0f), ScaleFactors(screenW(), screenH())));
}
