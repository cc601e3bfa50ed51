/*
 * Keeps one notice, its expiry time and an optional place in a single shared state, and paints it
 * on each GUI pass until its time runs out. show() stores the text and sees to it that the
 * persistent object exists; that object's onGUI() reads the same state. draw() does not touch the
 * state, so it can also paint lines that have no time limit.
 */
#include "gui/notice_line.h"

#include <algorithm>
#include <memory>

#include "engine/core/engine.h"
#include "engine/core/game_time.h"
#include "engine/gui/text_fit.h"
#include "engine/platform/platform.h"
#include "engine/resources/texture.h"
#include "engine/scene/world.h"

namespace {

constexpr double kShownSeconds = 5.0;

struct State {
    std::string text;
    double until = -1.0;
    engine::Rect place;
    // Far enough back that even in frame 0 the difference is 10, more than the 1 allowed, so the
    // default place is used.
    long placeFrame = -10;
};

State& state() {
    static State s;
    return s;
}

}  // namespace

void NoticeLine::draw(const engine::Rect& place, const std::string& text, engine::Vec4 colour, int maxSize) {
    static engine::Style style;
    static std::shared_ptr<engine::Texture> backing;
    // Style and texture are made on the first call and kept; later calls change only the text
    // colour and font size.
    if (!backing) {
        style.name = "notice";
        style.alignment = engine::TextAnchor::MiddleCenter;
        style.wordWrap = true;
        style.bold = true;
        // A white square tinted dark, so the line reads over any picture.
        backing = std::make_shared<engine::Texture>();
        backing->path = "gui/notice/backing";
        backing->width = backing->height = 2;
        backing->pixels.assign(2 * 2 * 4, 255);
    }
    style.normal.textColor = colour;
    style.fontSize = engine::TextFit::fitSize(engine::Gui::skin().font, style.bold, text, maxSize, place.width,
                                              place.height, style.wordWrap);
    engine::Gui::setColor({0.0f, 0.0f, 0.0f, 0.72f});
    engine::Gui::drawTexture(place, backing);
    // Back to white, or the dark tint would carry over to what is drawn next.
    engine::Gui::setColor(engine::Vec4(1.0f));
    engine::Gui::label(place, text, style);
}

void NoticeLine::show(std::string line) {
    state().text = std::move(line);
    state().until = engine::Time::timeExact() + kShownSeconds;
    // A second notice replaces the text and restarts the five seconds; the object already there is
    // reused.
    if (!engine::Engine::current() || engine::findObject("notice")) return;
    engine::GameObject* o = engine::createObject("notice");
    o->addComponent<NoticeLine>();
    engine::world().keepAcrossScenes(o);
}

const std::string& NoticeLine::text() { return state().text; }

void NoticeLine::placeHere(const engine::Rect& place) {
    state().place = place;
    state().placeFrame = engine::Time::frameCount();
}

// Under the showroom's top button and the garage's menu, between the showroom's car name
// (left) and its settings button (right).
engine::Rect NoticeLine::defaultPlace(float W, float /*H*/) { return {0.38f * W, 0.085f * W, 0.48f * W, 0.05f * W}; }

void NoticeLine::reset() { state() = State{}; }

void NoticeLine::onGUI() {
    const State& s = state();
    if (!(engine::Time::timeExact() < s.until)) return;
    const float w = static_cast<float>(engine::Screen::width());
    const float h = static_cast<float>(engine::Screen::height());
    const bool placed = engine::Time::frameCount() - s.placeFrame <= 1;
    const engine::Rect band = placed ? s.place : defaultPlace(w, h);
    // At 1280 x 720 the default band is 64 high: min(28.16, 28.8) gives a limit of 28.
    draw(band, s.text, {1.0f, 0.92f, 0.35f, 1.0f}, static_cast<int>(std::min(0.022f * w, 0.45f * band.height)));
}
