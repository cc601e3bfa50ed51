/*
 * Turns both cars' positions along z, and the ghost's if there is one, into dots on a small panel
 * with the gap written below. Layout, track share and gap are computed from the arguments alone;
 * load() prepares the textures and styles and has to run before draw(). The GUI's matrix and
 * colour are shared state, so draw() puts the caller's matrix back and leaves the colour white.
 */
#include "race/progress_strip.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/resources/resources.h"
#include "engine/resources/texture.h"
#include "texts/look_texts.h"

namespace {
const engine::Vec4 kPlayerColour{1.0f, 0.88f, 0.45f, 1.0f};   // the read-out's cream
const engine::Vec4 kOponentColour{1.0f, 0.36f, 0.3f, 1.0f};
const engine::Vec4 kLaneColour{1.0f, 1.0f, 1.0f, 0.28f};
const engine::Vec4 kGhostColour{0.35f, 1.0f, 0.8f, 1.0f};  // the ghost's own tint

// A white ring on a clear square, tinted as it is drawn: the ghost's hollow dot.
std::shared_ptr<engine::Texture> makeRing() {
    constexpr int n = 32;
    auto t = std::make_shared<engine::Texture>();
    t->path = "gui/progress/ring";
    t->width = t->height = n;
    // Every pixel starts opaque white; the loop below rewrites the alpha byte alone, so the tint
    // decides the colour.
    t->pixels.assign(n * n * 4, 255);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const float d = std::hypot(x + 0.5f - 0.5f * n, y + 0.5f - 0.5f * n) / (0.5f * n);  // 0 centre, 1 edge
            // Alpha is 1 at d = 0.8 and falls to 0 at 0.64 and 0.96, which softens both rims; d =
            // 0.72 gives 0.5. The corners, where d exceeds 1, clamp to 0.
            const float a = std::clamp(1.0f - std::abs(d - 0.8f) / 0.16f, 0.0f, 1.0f);  // a band round 0.8
            t->pixels[static_cast<std::size_t>((y * n + x) * 4 + 3)] = static_cast<std::uint8_t>(255.0f * a);
        }
    return t;
}
}  // namespace

// Heights are fractions of W too, so the strip keeps its shape whatever the height. For W = 1000
// the panel is 230 by 68 at (115, 12) and the track runs from x = 128.8 to 322.
ProgressStripLayout ProgressStripLayout::compute(float W, float /*H*/) {
    ProgressStripLayout l;
    const float w = 0.23f * W, h = 0.068f * W;
    l.panel = {0.115f * W, 0.012f * W, w, h};
    const float x0 = l.panel.x, y0 = l.panel.y;
    l.trackLeft = x0 + 0.06f * w;
    l.trackRight = x0 + w - 0.1f * w;
    l.oponentLaneY = y0 + 0.22f * h;
    l.playerLaneY = y0 + 0.46f * h;
    // The floor of one pixel keeps the lanes visible when W is below about 294.
    l.laneThickness = std::max(1.0f, 0.05f * h);
    l.dotSize = 0.24f * h;
    const float flagH = 0.5f * h;
    l.finish = {l.trackRight, y0 + 0.09f * h, 0.25f * flagH, flagH};
    l.gapText = {x0 + 0.06f * w, y0 + 0.6f * h, 0.88f * w, 0.34f * h};
    l.fontSize = static_cast<int>(0.28f * h);
    return l;
}

float ProgressStrip::fraction(float z, float finishZ) {
    // Written as a negation so that a NaN finish is caught along with zero and negative ones. An
    // infinite finish, which Oponent uses when the scene has no finish object, also leaves the dot
    // at the start.
    if (!(finishZ > 0.0f) || !std::isfinite(finishZ)) return 0.0f;
    return std::clamp(z / finishZ, 0.0f, 1.0f);
}

int ProgressStrip::gapMetres(float playerZ, float oponentZ) {
    // Rounds halves away from zero: a lead of 2.6 gives 3, and 0.4 behind gives 0.
    return static_cast<int>(std::lround(playerZ - oponentZ));
}

void ProgressStrip::load() {
    panel_.name = "progress panel";
    panel_.normal.background = engine::Resources::load<engine::Texture>("gui/progress/panel");
    panel_.border = {14, 14, 14, 14};
    dot_ = engine::Resources::load<engine::Texture>("gui/progress/dot");
    finish_ = engine::Resources::load<engine::Texture>("gui/progress/finish");
    // The lanes: a white square tinted as it is drawn.
    line_ = std::make_shared<engine::Texture>();
    line_->path = "gui/progress/line";
    line_->width = line_->height = 2;
    line_->pixels.assign(2 * 2 * 4, 255);
    ring_ = makeRing();
    text_.name = kTextStyleName;
    text_.alignment = engine::TextAnchor::MiddleLeft;
    text_.bold = true;
}

const engine::Vec4& ProgressStrip::ghostColour() { return kGhostColour; }

void ProgressStrip::draw(float W, float H, float playerZ, float oponentZ, float finishZ, float ghostZ) {
    const ProgressStripLayout l = ProgressStripLayout::compute(W, H);
    // The needle's rotation of an earlier control must not turn the strip.
    const engine::Mat4 saved = engine::Gui::matrix();
    engine::Gui::setMatrix(engine::Mat4(1.0f));
    engine::Gui::box(l.panel, "", panel_);

    const float laneW = l.trackRight - l.trackLeft;
    engine::Gui::setColor(kLaneColour);
    for (float y : {l.oponentLaneY, l.playerLaneY})
        engine::Gui::drawTexture({l.trackLeft, y - 0.5f * l.laneThickness, laneW, l.laneThickness}, line_);
    engine::Gui::setColor(engine::Vec4(1.0f));
    if (finish_) engine::Gui::drawTexture(l.finish, finish_);

    // Leaves its tint set, so whatever is drawn after it must choose its own colour.
    auto dot = [&](float z, float laneY, engine::Vec4 colour) {
        if (!dot_) return;
        const float x = l.dotX(fraction(z, finishZ));
        engine::Gui::setColor(colour);
        engine::Gui::drawTexture({x - 0.5f * l.dotSize, laneY - 0.5f * l.dotSize, l.dotSize, l.dotSize}, dot_);
    };
    dot(oponentZ, l.oponentLaneY, kOponentColour);
    if (!std::isnan(ghostZ)) {
        // Over the player's lane, a little larger than a dot, so the player's shows inside it.
        const float x = l.dotX(fraction(ghostZ, finishZ)), s = 1.5f * l.dotSize;
        engine::Gui::setColor(kGhostColour);
        engine::Gui::drawTexture({x - 0.5f * s, l.playerLaneY - 0.5f * s, s, s}, ring_);
    }
    dot(playerZ, l.playerLaneY, kPlayerColour);
    engine::Gui::setColor(engine::Vec4(1.0f));

    const int gap = gapMetres(playerZ, oponentZ);
    gap_ = LookTekst::gap(gap);
    text_.fontSize = l.fontSize;
    // Goes by the rounded gap, so cars less than half a metre apart show white.
    text_.normal.textColor = gap > 0 ? kPlayerColour : gap < 0 ? kOponentColour : engine::Vec4(1.0f);
    engine::Gui::label(l.gapText, gap_, text_);
    engine::Gui::setMatrix(saved);
}
