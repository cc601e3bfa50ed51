#pragma once
// Where the race overlay puts everything on a W x H screen, and the small rules it draws by:
// the shift rating, the shift light, the needle angle and the speed read-out. Every size is
// a fraction of W (heights included) so the overlay keeps its shape on any aspect ratio; on
// a screen wider than 16:9 the read-out's text and the shift prompt are sized to the height,
// so they stay clear of the gear buttons.
// Pure arithmetic, kept apart from the controller so it can be checked on any screen size.
#include <algorithm>
#include <charconv>
#include <string>
#include <string_view>

#include "engine/gui/gui.h"

struct HudLayout {
    float W = 0.0f, H = 0.0f;

    engine::Rect pauseButton;   // top-left corner
    engine::Rect resumeButton;  // screen centre
    engine::Rect quitBox;       // "QUIT?" heading
    engine::Rect yesButton, noButton;
    engine::Rect startedEarlierLabel, restartButton;
    engine::Rect shiftUpButton, shiftDownButton;
    engine::Rect gauge;         // dial face; the needle is drawn over the same square
    engine::Rect shiftLight;
    engine::Rect readout;       // speed, gear and rating, top-right
    engine::Rect countdown;     // READY / SET / GO picture
    engine::Vec2 needlePivot{0.0f};
    engine::Rect replayBanner;  // a replay's title, just above its way back
    engine::Rect replayBack;    // a replay's way back, bottom-left corner
    engine::Rect shiftPrompt;   // "shift up into first", just above the gear buttons
    int dialogFontSize = 0;     // headings and dialog buttons
    int readoutFontSize = 0;
    int replayFontSize = 0;     // a replay's title and way back
    int promptFontSize = 0;

    static HudLayout compute(float W, float H) {
        HudLayout l;
        l.W = W;
        l.H = H;
        l.pauseButton = {0.0f, 0.0f, 0.1f * W, 0.1f * W};
        l.resumeButton = {0.5f * W - 0.115f * W, 0.5f * H - 0.0575f * W, 0.23f * W, 0.115f * W};

        const float boxH = 0.18f * W;
        l.quitBox = {0.5f * W - 0.2215f * W, 0.5f * H - 0.7f * boxH, 0.443f * W, boxH};
        const float b = 0.156f * W;
        const float dialogTop = 0.5f * H - 0.039f * W;
        l.yesButton = {0.5f * W - 1.2f * b, dialogTop, b, 0.078f * W};
        l.noButton = {0.5f * W + 0.2f * b, dialogTop, b, 0.078f * W};

        const float labelW = 0.684f * W, labelH = 0.221f * W;
        l.startedEarlierLabel = {0.5f * W - 0.5f * labelW, 0.5f * H - 0.5f * labelH, labelW, labelH};
        const float h = 0.1164f * W;
        l.restartButton = {0.5f * W - 0.16875f * W, 0.5f * H - 0.35f * h, 0.3375f * W, h};

        const float s = 0.2f * W;
        l.shiftUpButton = {0.5f * W + 0.35f * s, H - s, s, s};
        l.shiftDownButton = {0.5f * W - 1.35f * s, H - s, s, s};
        l.gauge = {0.5f * W - 0.5f * s, H - s, s, s};
        const float d = 0.025f * W;
        l.shiftLight = {0.5f * W - 0.5f * d, H - 3.125f * d, d, d};
        const float L = 0.078f * W;
        l.readout = {W - 1.1f * L, 0.0f, L, L};
        const float p = 0.156f * W;
        l.countdown = {0.5f * W - 0.5f * p, 0.2f * H, p, p};
        l.needlePivot = {0.5f * W, H - 0.1f * W};
        // Bottom left, left of the shift-down button: clear of the read-out, the progress
        // strip and the mirror at the top.
        l.replayBack = {0.02f * W, H - 0.09f * W, 0.18f * W, 0.07f * W};
        l.replayBanner = {0.02f * W, l.replayBack.y - 0.07f * W, 0.18f * W, 0.06f * W};
        l.replayFontSize = static_cast<int>(0.035f * W);

        const float u = std::min(W, 16.0f / 9.0f * H);  // a 16:9 screen's width at most
        const float promptH = 0.06f * u;
        l.shiftPrompt = {0.25f * W, l.shiftUpButton.y - 0.01f * u - promptH, 0.5f * W, promptH};
        l.promptFontSize = static_cast<int>(0.42f * promptH);

        l.dialogFontSize = static_cast<int>(0.05f * W);
        // Its five lines (speed, gear, a two-line rating) keep to the height above the gear
        // buttons as on a 16:9 screen, where 0.07 W fits it; on a wider one they are smaller.
        l.readoutFontSize = static_cast<int>(std::min(0.07f * W, l.shiftUpButton.y / 5.15f));
        return l;
    }
};

namespace hud {

enum ShiftRating { kNoRating = 0, kBad = 1, kGood = 2, kPerfect = 3 };

// Rating of an upshift from the engine speed at the press.
inline int shiftRating(float rpm) {
    if (rpm < 7000.0f) return kBad;
    if (rpm < 7800.0f) return kGood;
    if (rpm < 8200.0f) return kPerfect;
    return kBad;  // over-revved
}

enum class Light { Red, Yellow, Green };

inline Light shiftLight(float rpm) {
    if (rpm < 7000.0f) return Light::Red;
    if (rpm < 7800.0f) return Light::Yellow;
    return Light::Green;
}

// Whether the idle needle trembles (a fresh random position each pass) instead of
// following the engine speed.
inline bool needleTrembles(float rpm, bool gasON) { return rpm < 1100.0f && !gasON; }

// Needle angle in whole degrees for a dial position t (rpm / 9000, or the tremble value).
inline int needleAngle(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return static_cast<int>(25.0f + (333.0f - 25.0f) * t);
}

// Speed figure of the read-out: km/h, or miles per hour by the game's factor 1.6.
inline int speedFigure(float speedKMH, bool kmh) {
    const int k = static_cast<int>(speedKMH);
    return kmh ? k : static_cast<int>(static_cast<float>(k) / 1.6f);
}

// speed + " " + unit + "\n" + gear + gearWord + "\n" + rating, written into `out` (whose
// capacity is reused from pass to pass). Gear 0 reads "N".
inline void writeReadout(std::string& out, int speed, std::string_view unit, int gear,
                         std::string_view gearWord, std::string_view rating) {
    char digits[16];
    out.clear();
    auto r = std::to_chars(digits, digits + sizeof digits, speed);
    out.append(digits, r.ptr);
    out += ' ';
    out += unit;
    out += '\n';
    if (gear == 0) {
        out += 'N';
    } else {
        r = std::to_chars(digits, digits + sizeof digits, gear);
        out.append(digits, r.ptr);
    }
    out += gearWord;
    out += '\n';
    out += rating;
}

}  // namespace hud
