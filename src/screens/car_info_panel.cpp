/*
 * Turns a car's or item's figures into strings once, in setCar() and setItem(), and the draw calls
 * only lay those strings out. An empty string means there is nothing to show, so the setters clear
 * old text before deciding whether to fill it. Positions and font sizes scale with the screen
 * width W.
 */
#include "screens/car_info_panel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "car/car_power.h"
#include "progress/database.h"
#include "progress/game_item.h"
#include "screens/screen_common.h"
#include "texts/car_info_texts.h"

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
      gainBig_(PlainText({1.0f, 1.0f, 1.0f, 1.0f}, engine::TextAnchor::MiddleCenter, true)),
      gainSmall_(PlainText({0.85f, 0.9f, 0.95f, 1.0f}, engine::TextAnchor::MiddleCenter, false)) {}

void CarInfoPanel::setCar(int carID, float powerHP) {
    name_ = CarInfoTekst::carName(carID);
    power_ = Horsepower(powerHP);
    unlock_.clear();
    // The car to win with is the one before this in the numbering: car 3 names car 2. Car 0 has
    // none before it, so its hint stays empty.
    if (carID > 0) unlock_.append(CarInfoTekst::winwith()).append(" ").append(CarInfoTekst::carName(carID - 1));
}

// The height must hold drawShowroom()'s rows: the hint starts at 0.075 W and is 0.03 W tall, which
// ends exactly at 0.105 W.
engine::Rect CarInfoPanel::showroomArea(float W) { return {0.055f * W, 0.065f * W, 0.31f * W, 0.105f * W}; }

void CarInfoPanel::drawShowroom(float W, bool owned) {
    const engine::Rect a = showroomArea(W);
    SetFontSize(big_, 0.03f, W);
    SetFontSize(small_, 0.024f, W);
    SetFontSize(hint_, 0.02f, W);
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

void CarInfoPanel::drawGain(float W, const engine::Rect& picture) {
    if (gain_.empty()) return;
    SetFontSize(gainBig_, 0.03f, W);
    SetFontSize(gainSmall_, 0.02f, W);
    const float y = picture.y + picture.height + 0.005f * W;
    ShadowedLabel({picture.x, y, picture.width, 0.036f * W}, gain_, gainBig_, W);
    ShadowedLabel({picture.x, y + 0.036f * W, picture.width, 0.028f * W}, gainPower_, gainSmall_, W);
}

}  // namespace screens
