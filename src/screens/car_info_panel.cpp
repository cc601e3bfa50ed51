#include "screens/car_info_panel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "car/car_power.h"
#include "engine/gui/text_fit.h"
#include "engine/resources/texture.h"
#include "progress/database.h"
#include "progress/game_item.h"
#include "screens/screen_common.h"
#include "texts/car_info_texts.h"
#include "texts/guide_texts.h"

namespace screens {

namespace {
// "315 HP", with `sign` in front when given.
std::string Horsepower(float hp, const char* sign = "") {
    char text[48];
    // Rounds to the nearest whole number, halves away from zero, so 314.5 is shown as 315.
    std::snprintf(text, sizeof text, "%s%ld %s", sign, std::lround(hp), CarInfoTekst::hp().c_str());
    return text;
}

// A label with a soft dark copy under it, so the text reads over any part of the 3-D view.
void ShadowedLabel(const engine::Rect& r, const std::string& text, engine::Style& style, float W) {
    // The current GUI colour is saved, its alpha scales the shadow so both fade together, and it
    // is put back before the real text is drawn.
    const engine::Vec4 tint = engine::Gui::color();
    // The offset grows with the screen, 1.5 pixels at W = 1000, but never drops below one pixel,
    // where the shadow would hardly show.
    const float d = std::max(1.0f, 0.0015f * W);
    engine::Gui::setColor({0.0f, 0.0f, 0.0f, 0.7f * tint.a});
    engine::Gui::label({r.x + d, r.y + d, r.width, r.height}, text, style);
    engine::Gui::setColor(tint);
    engine::Gui::label(r, text, style);
}

// A white square, tinted as it is drawn: the backing of the showroom's block.
const std::shared_ptr<engine::Texture>& Backing() {
    static const std::shared_ptr<engine::Texture> t = [] {
        auto p = std::make_shared<engine::Texture>();
        p->path = "gui/carinfo/backing";
        p->width = p->height = 2;
        p->pixels.assign(2 * 2 * 4, 255);
        return p;
    }();
    return t;
}

engine::Style PlainText(engine::Vec4 color, engine::TextAnchor alignment, bool bold) {
    engine::Style s;
    s.name = "carinfo";
    s.normal.textColor = s.hover.textColor = s.active.textColor = color;
    s.alignment = alignment;
    s.bold = bold;
    return s;
}
}  // namespace

float InstalledPowerHP(Database& bp, int carID) {
    float total = CarPower::CarPowerHP(carID);
    // Installed items of other types add nothing here, even if they carry a gain; setItem()
    // accepts the same two types.
    for (const GameItem& gi : bp.getListOfInstalledParts(carID))
        if (gi.type == "engine" || gi.type == "parts") total += gi.performanceGain;
    return total;
}

CarInfoPanel::CarInfoPanel()
    : big_(PlainText({1.0f, 1.0f, 1.0f, 1.0f}, engine::TextAnchor::MiddleLeft, true)),
      small_(PlainText({0.85f, 0.9f, 0.95f, 1.0f}, engine::TextAnchor::MiddleLeft, false)),
      hint_(PlainText({1.0f, 0.78f, 0.25f, 1.0f}, engine::TextAnchor::MiddleLeft, true)),
      lockedHint_(PlainText({1.0f, 0.78f, 0.25f, 1.0f}, engine::TextAnchor::MiddleCenter, true)),
      gainBig_(PlainText({1.0f, 1.0f, 1.0f, 1.0f}, engine::TextAnchor::MiddleCenter, true)),
      gainSmall_(PlainText({0.85f, 0.9f, 0.95f, 1.0f}, engine::TextAnchor::MiddleCenter, false)) {}

void CarInfoPanel::setCar(int carID, float powerHP, int prizesLeft) {
    name_ = CarInfoTekst::carName(carID);
    power_ = Horsepower(powerHP);
    unlock_.clear();
    // A car comes when everything of the car before it has been won.
    if (carID > 0) unlock_ = GuideTekst::prizesLeft(prizesLeft, CarInfoTekst::carName(carID - 1));
    // Widths in ems of each line's font, for the backing.
    auto ems = [](const engine::Style& st, const std::string& text) {
        return engine::TextFit::measure(engine::Skin().font, st.bold, text, 100, false, 0.0f).width / 100.0f;
    };
    nameEms_ = ems(big_, name_);
    powerEms_ = ems(small_, power_);
    unlockEms_ = ems(hint_, unlock_);
}

// The height must hold drawShowroom()'s rows: the hint starts at 0.075 W and is 0.03 W tall, which
// ends exactly at 0.105 W.
engine::Rect CarInfoPanel::showroomArea(float W) { return {0.055f * W, 0.065f * W, 0.31f * W, 0.105f * W}; }

void CarInfoPanel::drawShowroom(float W, bool owned) {
    const engine::Rect a = showroomArea(W);
    SetFontSize(big_, 0.03f, W);
    SetFontSize(small_, 0.024f, W);
    // The hint (a prize count and a car's name) as large as 0.02 W, smaller when the block's
    // width asks for it.
    const float hintFraction = std::min(0.02f, 0.99f * a.width / W / std::max(unlockEms_, 1e-3f));
    SetFontSize(hint_, hintFraction, W);
    // A dark backing under the block: on a tall screen the ceiling's white light panel lies
    // behind it, and white text on it would not read.
    const bool hint = !owned && !unlock_.empty();
    const float pad = 0.008f * W;
    const float width = std::min(a.width, pad + std::max({nameEms_ * 0.03f, powerEms_ * 0.024f, hint ? unlockEms_ * hintFraction : 0.0f}) * W);
    const float height = (hint ? 0.105f : 0.074f) * W;
    engine::Gui::setColor({0.02f, 0.03f, 0.05f, 0.62f});
    engine::Gui::drawTexture({a.x - pad, a.y - 0.25f * pad, width + pad, height + 0.5f * pad}, Backing());
    engine::Gui::setColor(engine::Vec4(1.0f));
    ShadowedLabel({a.x, a.y, a.width, 0.04f * W}, name_, big_, W);
    ShadowedLabel({a.x, a.y + 0.04f * W, a.width, 0.032f * W}, power_, small_, W);
    if (!owned && !unlock_.empty()) ShadowedLabel({a.x, a.y + 0.075f * W, a.width, 0.03f * W}, unlock_, hint_, W);
}

void CarInfoPanel::setItem(const GameItem& item, float powerHP, bool installed) {
    gain_.clear();
    gainPower_.clear();
    // Returning here leaves both strings empty, and drawGain() then draws nothing.
    if (item.performanceGain <= 0.0f || (item.type != "parts" && item.type != "engine")) return;
    gain_ = Horsepower(item.performanceGain, "+");
    // Fitted, its gain is already in the car's power; otherwise the power it would reach.
    gainPower_ = Horsepower(powerHP);
    // The sum is rounded on its own, so 300.4 with a gain of 10.4 reads 300, +10 and 311.
    if (!installed) gainPower_.append("  >  ").append(Horsepower(powerHP + item.performanceGain));
}

engine::Rect CarInfoPanel::gainArea(float W, float H, const engine::Rect& picture, const engine::Rect& icon,
                                    float rightLimit) {
    // Sized for the height too, so a wide screen's text is not taller than its room.
    const float u = std::min(W, 16.0f / 9.0f * H);
    const float h = 0.064f * u, m = 0.005f * W;
    const float bottomRow = H - 0.078f * W - m;  // the top of BACK and TAKE
    float y = picture.y + picture.height + m;
    if (icon.x < picture.x + picture.width && picture.x < icon.x + icon.width)
        y = std::max(y, icon.y + icon.height + m);  // under the padlock or check mark too
    if (y + h <= bottomRow) return {picture.x, y, picture.width, h};
    // No room below: beside the picture, level with its foot.
    const float x = picture.x + picture.width + 2.0f * m;
    return {x, std::min(picture.y + picture.height, bottomRow) - h, std::min(picture.width, rightLimit - m - x), h};
}

void CarInfoPanel::drawGain(float W, float H, const engine::Rect& picture, const engine::Rect& icon, float rightLimit) {
    if (gain_.empty()) return;
    const engine::Rect a = gainArea(W, H, picture, icon, rightLimit);
    const float u = a.height / 0.064f;
    const bool below = a.x <= picture.x;
    gainBig_.alignment = gainSmall_.alignment = below ? engine::TextAnchor::MiddleCenter : engine::TextAnchor::MiddleLeft;
    SetFontSize(gainBig_, 0.03f, u);
    SetFontSize(gainSmall_, 0.02f, u);
    ShadowedLabel({a.x, a.y, a.width, 0.036f * u}, gain_, gainBig_, W);
    ShadowedLabel({a.x, a.y + 0.036f * u, a.width, 0.028f * u}, gainPower_, gainSmall_, W);
}

void CarInfoPanel::setLocked(const std::string& why, const std::string& prizesLeft) {
    locked_ = why;
    lockedLeft_ = prizesLeft;
}

// TAKE's place at the bottom centre (a locked item has no TAKE), between BACK and the
// right edge.
engine::Rect CarInfoPanel::lockedArea(float W, float H) {
    const float h = 0.0781f * W, m = 0.005f * W;  // clear of the bottom edge, shadow included
    return {0.2f * W, H - h - m, 0.6f * W, h};
}

void CarInfoPanel::drawLocked(float W, float H) {
    if (locked_.empty()) return;
    const engine::Rect a = lockedArea(W, H);
    SetFontSize(lockedHint_, 0.022f, W);
    SetFontSize(gainSmall_, 0.02f, W);
    ShadowedLabel({a.x, a.y, a.width, 0.5f * a.height}, locked_, lockedHint_, W);
    ShadowedLabel({a.x, a.y + 0.5f * a.height, a.width, 0.5f * a.height}, lockedLeft_, gainSmall_, W);
}

}  // namespace screens
