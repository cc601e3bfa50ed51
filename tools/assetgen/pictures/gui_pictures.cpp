// Backgrounds of the skins' styles and the screens' icons.
#include <cmath>
#include <string>

#include "pictures/pictures.h"
#include "pictures/widgets.h"

namespace assetgen {

namespace {

// Draws the button faces, arrows, panels, icons and paint swatches of the screens and saves each
// under the root folder. A state number runs through it all: 0 is normal, 1 hover and 2 active,
// and the same number picks both the look of the picture and the suffix of its file name here.
// Local painters build the shift, pause, resume, icon and focus pictures from signed distance
// shapes, while the rest come from the shared widgets. writeGuiPictures drives them all and
// gathers the save results into one flag.
const char* kStateSuffix[3] = {"", "_hover", "_active"};

// Writes one button in its three states, as path, path_hover and path_active. A failed save does
// not stop the remaining ones, but makes the result false.
bool buttonSet(const std::string& root, const std::string& path, int w, int h, Color base, float radius) {
    bool ok = true;
    for (int s = 0; s < 3; ++s) ok &= buttonFace(w, h, base, s, radius).save(root, path + kStateSuffix[s]);
    return ok;
}

// Round shift button with a chevron (up or down) and a +/- mark.
Image shiftButton(int size, bool up, int state) {
    Image img(size, size);
    // At size 256 the disc radius is 112.6 and the rim, a fixed 8 pixels wider, reaches 120.6 of
    // the 128 available, which leaves a narrow margin for the shadow.
    float c = size * 0.5f, r = size * 0.44f;
    Color base = up ? hex(0x1f8f4a) : hex(0xa8321e);
    // The pressed state turns the shading round, darker at the top than at the bottom, so the disc
    // looks pushed in. States 0 and 1 would look the same.
    Color top = scaleRgb(base, state == 2 ? 0.7f : 1.35f), bot = scaleRgb(base, state == 2 ? 1.0f : 0.6f);
    img.fill([&](float x, float y) { return sdCircle(x, y, c, c, r + 8); }, Linear{{c, 0}, {c, float(size)}, hex(0xd9dde3), hex(0x50565e)});
    img.fill([&](float x, float y) { return sdCircle(x, y, c, c, r); }, Linear{{c, c - r}, {c, c + r}, top, bot});
    // The gloss is a slightly smaller disc cut off just above the centre, and it is fainter when
    // pressed.
    img.fill([&](float x, float y) { return std::max(sdCircle(x, y, c, c, r - 6), y - c + r * 0.1f); },
             Linear{{c, c - r}, {c, c}, withAlpha(hex(0xffffff), state == 2 ? 0.08f : 0.3f), withAlpha(hex(0xffffff), 0.02f)});
    // y grows downward, so d = -1 puts the middle point b above a and e. At size 256, s is 51.2, b
    // lies at y 105 and the ends at 146.
    float d = up ? -1.0f : 1.0f, s = size * 0.2f;
    P2 a{c - s, c - d * s * 0.35f}, b{c, c + d * s * 0.45f}, e{c + s, c - d * s * 0.35f};
    // min joins the two strokes into one shape, so their shared corner is filled only once.
    img.fill([&](float x, float y) { return std::min(sdSegment(x, y, a, b, size * 0.05f), sdSegment(x, y, b, e, size * 0.05f)); },
             Solid{hex(0xffffff)});
    // The mark goes on the side the chevron points to: above it for up, below it for down.
    boldFont().drawCentered(img, up ? "+" : "-", c, up ? c - size * 0.27f : c + size * 0.27f, size * 0.16f, withAlpha(hex(0xffffff), 0.85f));
    img.dropShadow(0, 6, 5, 0.55f);
    return img;
}

Image pauseButton(int size, int state) {
    // The state only affects what arrowButton draws; the disc and bars painted over it are the
    // same in every state.
    Image img = arrowButton(size, 0, hex(0x39414d), state);
    // Replace the chevron area with two bars: draw over the disc centre.
    float c = size * 0.5f;
    img.fill([&](float x, float y) { return sdCircle(x, y, c, c, size * 0.3f); }, Linear{{c, c - size * 0.3f}, {c, c + size * 0.3f}, hex(0x4a5362), hex(0x2a3038)});
    // Each bar is 0.09 of the size wide and the centres are 0.18 apart, so the gap equals a bar's
    // width. At size 128 the bars' corners stay within 27 pixels of the centre, inside the
    // covering disc's 38.4.
    for (float dx : {-0.09f, 0.09f})
        img.fill([&](float x, float y) { return sdRoundRect(x, y, c + dx * size, c, size * 0.045f, size * 0.16f, size * 0.02f); }, Solid{hex(0xffffff)});
    return img;
}

Image resumeButton(int w, int h, int state) {
    Image img = buttonFace(w, h, hex(0x1f8f4a), state, h * 0.3f);
    float cx = w * 0.5f, cy = h * 0.5f;
    // Measured from the height alone, so a wider button does not stretch the triangle. It reaches
    // further right than left (0.26 against 0.18) because its visual weight lies towards the flat
    // left side.
    std::vector<P2> tri{{cx - h * 0.18f, cy - h * 0.24f}, {cx + h * 0.26f, cy}, {cx - h * 0.18f, cy + h * 0.24f}};
    // Subtracting 2 from the distance grows the triangle by two pixels and rounds its corners.
    img.fill([&](float x, float y) { return sdPolygon(x, y, tri) - 2.0f; }, Solid{hex(0xffffff)});
    return img;
}

Image icon(int size) {
    Image img(size, size);
    // The figures below are laid out on a 256-pixel grid, and s scales them to the requested size.
    float c = size * 0.5f, s = size / 256.0f;
    img.fill([&](float x, float y) { return sdRoundRect(x, y, c, c, 120 * s, 120 * s, 44 * s); },
             Linear{{0, 0}, {0, float(size)}, hex(0xff6a1e), hex(0xb3200f)});
    // Checkered band.
    img.fill([&](float x, float y) {
        // The band covers y 170 to 222, but the icon's lower corners begin to curve at 204, so the
        // max trims the band to the rounded outline.
        float d = sdRoundRect(x, y, c, 196 * s, 120 * s, 26 * s, 0);
        return std::max(d, sdRoundRect(x, y, c, c, 120 * s, 120 * s, 44 * s));
    },
             [&](float x, float y) {
                 // Cells are 13 units wide, and an even sum of column and row gives white.
                 // Coordinates here are positive, so the casts round down and the pattern has no
                 // double-width cell.
                 bool w = (static_cast<int>(x / (13 * s)) + static_cast<int>(y / (13 * s))) % 2 == 0;
                 return w ? hex(0xffffff) : hex(0x111111);
             });
    // A tachometer arc and needle.
    img.fill([&](float x, float y) { return std::max(std::fabs(sdCircle(x, y, c, 128 * s, 70 * s)) - 9 * s, y - 150 * s); }, Solid{hex(0xffffff)});
    // The tip is about 69 units from the hub, which brings it to the middle of the arc at radius
    // 70. The hub is painted afterwards to cover the needle's blunt start.
    img.fill([&](float x, float y) { return sdSegment(x, y, {c, 128 * s}, {c + 52 * s, 82 * s}, 7 * s); }, Solid{hex(0xffe040)});
    img.fill([&](float x, float y) { return sdCircle(x, y, c, 128 * s, 13 * s); }, Solid{hex(0x222222)});
    return img;
}

// The ring drawn around the button that has the keyboard or pad focus: a bright amber
// outline with a soft glow on both sides, clear inside so the button shows through.
Image focusRing(int size) {
    Image img(size, size);
    // The outline runs 10 pixels inside the picture's edge, so the glow, 7 pixels to either side,
    // still ends 3 pixels short of it. These widths are fixed and do not scale with size.
    const float c = size * 0.5f, hw = size * 0.5f - 10.0f, r = size * 0.22f;
    img.fill([&](float x, float y) { return std::fabs(sdRoundRect(x, y, c, c, hw, hw, r)) - 7.0f; },
             Solid{withAlpha(hex(0xffb020), 0.35f)});
    img.fill([&](float x, float y) { return std::fabs(sdRoundRect(x, y, c, c, hw, hw, r)) - 3.5f; },
             Solid{hex(0xffd24a)});
    return img;
}

}  // namespace

// Returns true only if every save succeeded; a failure does not stop the later pictures.
bool writeGuiPictures(const std::string& root) {
    bool ok = true;
    // Race overlay.
    for (int st : {0, 2}) {
        // This loop skips state 1, so the round shift buttons, pause and resume get no _hover
        // file.
        ok &= shiftButton(256, true, st).save(root, std::string("gui/shifter/up") + kStateSuffix[st]);
        ok &= shiftButton(256, false, st).save(root, std::string("gui/shifter/down") + kStateSuffix[st]);
        ok &= pauseButton(128, st).save(root, std::string("gui/shifter/pause") + kStateSuffix[st]);
        ok &= resumeButton(256, 128, st).save(root, std::string("gui/shifter/resume") + kStateSuffix[st]);
    }
    ok &= buttonSet(root, "gui/shifter/button", 256, 96, hex(0x2c6fd1), 26);
    ok &= panel(256, 128, hex(0x0f141c), 0.82f, 22, withAlpha(hex(0xffffff), 0.35f)).save(root, "gui/shifter/dialog");
    // Showroom.
    ok &= buttonSet(root, "showroom/gui/button", 256, 96, hex(0xd2481e), 30);
    ok &= panel(64, 256, hex(0x0f1218), 0.75f, 14, withAlpha(hex(0xffffff), 0.3f)).save(root, "showroom/gui/panel");
    for (int st = 0; st < 3; ++st) {
        // The direction argument is 1 for right and -1 for left; pauseButton passes 0.
        ok &= arrowButton(256, 1, hex(0x2a3340), st).save(root, std::string("showroom/gui/arrow_right") + kStateSuffix[st]);
        ok &= arrowButton(256, -1, hex(0x2a3340), st).save(root, std::string("showroom/gui/arrow_left") + kStateSuffix[st]);
        ok &= gearIcon(256, hex(0xc7ccd4), st).save(root, std::string("showroom/gui/settings") + kStateSuffix[st]);
        ok &= tallArrow(120, 256, -1, hex(0x2a3340), st).save(root, std::string("TUNE/PNG/arrow_left") + kStateSuffix[st]);
        ok &= tallArrow(120, 256, 1, hex(0x2a3340), st).save(root, std::string("TUNE/PNG/arrow_right") + kStateSuffix[st]);
    }
    // Garage, settings, game over, ladder.
    ok &= buttonSet(root, "TUNE/PNG/button", 256, 96, hex(0x2f3b4c), 22);
    ok &= panel(512, 96, hex(0x10151c), 0.8f, 18, withAlpha(hex(0xffc040), 0.5f)).save(root, "TUNE/PNG/notice");
    ok &= buttonSet(root, "settings/button", 256, 96, hex(0x23507f), 30);
    ok &= panel(256, 256, hex(0x0c1118), 0.78f, 28, withAlpha(hex(0xffffff), 0.3f)).save(root, "settings/panel");
    ok &= panel(32, 128, hex(0x8090a0), 0.5f, 12, withAlpha(hex(0xffffff), 0.5f)).save(root, "settings/scroll_thumb");
    ok &= panel(32, 128, hex(0x101418), 0.35f, 12, withAlpha(hex(0xffffff), 0.15f)).save(root, "settings/scroll_track");
    ok &= buttonSet(root, "gui/gameover/button", 256, 96, hex(0xc8961e), 30);
    ok &= panel(256, 64, hex(0x0d1016), 0.7f, 14, withAlpha(hex(0xffffff), 0.25f)).save(root, "gui/ladder/row");
    // Power bars, padlock, check mark, icon.
    ok &= bar(16, 128, hex(0x6dff8a), hex(0x139a3a)).save(root, "showroom/bars/barGreen");
    ok &= bar(16, 128, hex(0xffe46a), hex(0xd08a0a)).save(root, "showroom/bars/barYellow");
    ok &= bar(16, 128, hex(0x2a2e35), hex(0x0c0d10)).save(root, "showroom/bars/barBlack");
    ok &= padlock(256).save(root, "gui/locked/locked");
    ok &= checkMark(256).save(root, "TUNE/PNG2/checkedicon");
    ok &= icon(256).save(root, "gui/icon/icon");
    ok &= focusRing(96).save(root, "gui/focus/ring");
    // Paint swatches in the palette's colours (shown brighter, as paint looks under light).
    struct Sw {
        // The name becomes part of the file name, for example red_hover, so renaming an entry
        // renames its three files.
        const char* name;
        Color c;
    } sw[8] = {{"white", {1, 1, 1, 1}}, {"black", {0.1f, 0.1f, 0.1f, 1}}, {"gray", {0.2f, 0.2f, 0.2f, 1}}, {"yellow", {0.6f, 0.6f, 0, 1}},
               {"red", {0.3f, 0, 0, 1}},   {"orange", {0.5f, 0.4f, 0, 1}},   {"blue", {0, 0.3f, 0.6f, 1}},   {"green", {0, 0.3f, 0, 1}}};
    for (const auto& s : sw) {
        // Brightens each channel and caps it at 1: blue's 0.6 gives 1.02 and is cut to 1, while
        // black's 0.1 becomes 0.22. The added 0.06 keeps a zero channel from staying fully dark.
        Color shown{std::min(1.0f, s.c.r * 1.6f + 0.06f), std::min(1.0f, s.c.g * 1.6f + 0.06f), std::min(1.0f, s.c.b * 1.6f + 0.06f), 1};
        for (int st = 0; st < 3; ++st) ok &= swatch(192, 96, shown, st).save(root, std::string("TUNE/PNG/colors/") + s.name + kStateSuffix[st]);
    }
    return ok;
}

}  // namespace assetgen
