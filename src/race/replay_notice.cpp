/*
 * Draws a short message over the current screen until its time runs out. Text and end time are
 * read from ReplaySession on each GUI pass, so the object itself keeps just its style. A screen
 * may lend a place for the band; the place is shared file state stamped with the frame number, and
 * a stale stamp brings back the default band.
 */
#include "race/replay_notice.h"

#include "engine/core/engine.h"
#include "engine/core/game_time.h"
#include "engine/platform/platform.h"
#include <algorithm>

#include "engine/gui/text_fit.h"
#include "engine/resources/texture.h"
#include "engine/scene/world.h"
#include "race/replay_session.h"

// The lookup by name keeps this to one object however often it is called; being kept across
// scenes, it outlasts a scene load.
void ReplayNotice::ensureShown() {
    if (!engine::Engine::current() || engine::findObject("replaynotice")) return;
    engine::GameObject* o = engine::createObject("replaynotice");
    o->addComponent<ReplayNotice>();
    engine::world().keepAcrossScenes(o);
}

namespace {
engine::Rect gPlace;
// Far enough back that frame 0 already counts as unplaced (0 + 10 > 1).
long gPlaceFrame = -10;
std::shared_ptr<engine::Texture> gBacking;
}  // namespace

void ReplayNotice::placeHere(const engine::Rect& place) {
    gPlace = place;
    gPlaceFrame = engine::Time::frameCount();
}

// Under the showroom's top button and the garage's menu, between the showroom's car name
// (left) and its settings button (right).
engine::Rect ReplayNotice::defaultPlace(float W, float /*H*/) { return {0.38f * W, 0.085f * W, 0.48f * W, 0.05f * W}; }

void ReplayNotice::onGUI() {
    if (!(engine::Time::timeExact() < ReplaySession::noticeUntil())) return;
    const float w = static_cast<float>(engine::Screen::width());
    const float h = static_cast<float>(engine::Screen::height());
    if (!styled_) {
        style_.normal.textColor = engine::Vec4(1.0f, 0.92f, 0.35f, 1.0f);
        style_.alignment = engine::TextAnchor::MiddleCenter;
        style_.wordWrap = true;
        style_.bold = true;
        styled_ = true;
    }
    // A place given in frame 100 holds in 100 and 101, so it works whether the screen's pass runs
    // before or after this one.
    const bool placed = engine::Time::frameCount() - gPlaceFrame <= 1;
    const engine::Rect band = placed ? gPlace : defaultPlace(w, h);
    // As large as the place holds, up to 0.022 W.
    const std::string& text = ReplaySession::noticeText();
    // At W = 1920 the default band is 96 high: the limits are 42.24 and 43.2, so the cap is 42.
    style_.fontSize = engine::TextFit::fitSize(engine::Gui::skin().font, style_.bold, text,
                                               static_cast<int>(std::min(0.022f * w, 0.45f * band.height)),
                                               band.width, band.height, style_.wordWrap);
    // A dark backing (a white square tinted) so the line reads over any picture.
    if (!gBacking) {
        gBacking = std::make_shared<engine::Texture>();
        gBacking->path = "gui/notice/backing";
        gBacking->width = gBacking->height = 2;
        gBacking->pixels.assign(2 * 2 * 4, 255);
    }
    engine::Gui::setColor({0.0f, 0.0f, 0.0f, 0.72f});
    engine::Gui::drawTexture(band, gBacking);
    // Back to white, or the backing's dark tint would carry over to the label.
    engine::Gui::setColor(engine::Vec4(1.0f));
    engine::Gui::label(band, text, style_);
}
