/*
 * Draws the session's notice line over the current screen until its end time passes, reading text
 * and time afresh on each GUI call, so a newer notice replaces the one showing.
 */
#include "race/replay_notice.h"

#include "engine/core/engine.h"
#include "engine/core/game_time.h"
#include "engine/platform/platform.h"
#include "engine/scene/world.h"
#include "race/replay_session.h"

void ReplayNotice::ensureShown() {
    // The lookup by name keeps a second notice from making a second object.
    if (!engine::Engine::current() || engine::findObject("replaynotice")) return;
    engine::GameObject* o = engine::createObject("replaynotice");
    o->addComponent<ReplayNotice>();
    engine::world().keepAcrossScenes(o);
}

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
    // Set on each call, unlike the rest of the style, so the text follows the window's width: 1280
    // gives 28.
    style_.fontSize = static_cast<int>(w * 0.022f);
    // A band just above the bottom edge, clear of the screens' bottom-row buttons' text.
    const engine::Rect band{w * 0.1f, h * 0.70f, w * 0.8f, w * 0.05f};
    engine::Gui::box(band, "", style_);
    engine::Gui::label(band, ReplaySession::noticeText(), style_);
}
