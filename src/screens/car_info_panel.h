#pragma once
// What the showroom and the garage tell the player about a car in words and figures: its
// name, its power with the fitted engine and performance parts, and for a car not owned the
// car to win with to unlock it; in the garage, what a performance item adds. Drawn as plain
// text in space the screens' controls leave free: in the showroom beside the power bars,
// right of the bars' panel and left of the top button; in the garage under the item's
// picture, and for a locked item what unlocks it in the place TAKE would take. The texts are made when the car or item changes, not on every pass.
#include <string>

#include "engine/gui/gui.h"

class Database;
struct GameItem;

namespace screens {

// The car's power with its installed engine and performance parts, HP.
float InstalledPowerHP(Database& bp, int carID);

class CarInfoPanel {
public:
    CarInfoPanel();

    // The showroom's car on show; `prizesLeft`: the wins with the car before it that bring
    // this one (Prizes::prizesLeft), shown while it is not owned.
    void setCar(int carID, float powerHP, int prizesLeft);
    // Name and power beside the showroom's power bars, and the unlock hint when `owned` is false.
    void drawShowroom(float W, bool owned);
    // The space the showroom block may use, for a W-wide screen.
    static engine::Rect showroomArea(float W);

    // The garage's item under view: its gain, and the car's power now and with it.
    void setItem(const GameItem& item, float powerHP, bool installed);
    // Under the garage's item picture, whose square is `picture`, and clear of the `icon`
    // square; beside the picture (left of `rightLimit`) where the bottom row leaves no room.
    static engine::Rect gainArea(float W, float H, const engine::Rect& picture, const engine::Rect& icon,
                                 float rightLimit);
    void drawGain(float W, float H, const engine::Rect& picture, const engine::Rect& icon, float rightLimit);
    // The garage's locked item: what unlocks it, and how many prizes are left on the car.
    void setLocked(const std::string& why, const std::string& prizesLeft);
    static engine::Rect lockedArea(float W, float H);
    void drawLocked(float W, float H);

    const std::string& nameText() const { return name_; }
    const std::string& powerText() const { return power_; }
    const std::string& unlockText() const { return unlock_; }
    const std::string& gainText() const { return gain_; }
    const std::string& lockedText() const { return locked_; }

private:
    engine::Style big_, small_, hint_, lockedHint_, gainBig_, gainSmall_;
    std::string name_, power_, unlock_, gain_, gainPower_, locked_, lockedLeft_;
    float nameEms_ = 0.0f, powerEms_ = 0.0f, unlockEms_ = 0.0f;  // widths per pixel of font size
};

}  // namespace screens
