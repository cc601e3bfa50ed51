#pragma once
// Immediate-mode GUI. Screens redraw every control on every pass. Each frame runs one pass
// per pointer event (press, move, release) and then one repaint pass. A button reports a
// press in the pass of the release inside the rectangle that was pressed.
//
// GUI coordinates are pixels, origin at the top-left, y down. The GUI matrix (scale, and a
// rotation about a pivot) maps them to the screen; it is reset to identity at each pass.
// Every pass is recorded (kind, rectangle on screen after the matrix, text, style, texture)
// so tests can read the layout and press a control by its text or rectangle; the repaint
// pass's record is also what the GUI renderer draws.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/keys.h"
#include "engine/scene/transform.h"

namespace engine {

class Texture;

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    bool contains(Vec2 p) const { return p.x >= x && p.y >= y && p.x < x + width && p.y < y + height; }
    Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    bool operator==(const Rect&) const = default;
};

enum class TextAnchor {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight
};

struct StyleState {
    std::shared_ptr<Texture> background;  // drawn nine-sliced with the style's border
    Vec4 textColor{1.0f};
};

struct RectOffset {
    int left = 0, right = 0, top = 0, bottom = 0;
};

struct Style {
    std::string name;
    StyleState normal, hover, active;
    RectOffset border;   // nine-slice border of the background picture, in picture pixels
    RectOffset padding;  // space between the rectangle and the text
    int fontSize = 16;   // pixels; 0 means the skin's default
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool wordWrap = false;
    bool bold = false;
};

class Skin {
public:
    std::string path;
    std::string font = "fonts/DejaVuSans";  // resource path of the TrueType font
    Style box, button, label, scrollView, verticalScrollbar;
    // The ring drawn around the button that has the keyboard or pad focus; a skin without
    // one gets the built-in ring picture.
    Style focus;
    std::vector<Style> customStyles;  // addressed by index
    Style& custom(std::size_t index);   // a shared empty style, with a log line, if out of range

    // The skin used when none is set: plain styles with no pictures.
    static std::shared_ptr<Skin> makeDefault();

private:
    bool warnedMissingCustom_ = false;  // one log line per skin for out-of-range indices
};

enum class ScaleMode { StretchToFill, ScaleAndCrop, ScaleToFit };

enum class GuiEventType { Repaint, PointerDown, PointerUp, PointerMove };

struct GuiEvent {
    GuiEventType type = GuiEventType::Repaint;
    Vec2 position{0.0f};  // GUI pixels, y down
};

// One drawn control of a pass.
struct GuiRecord {
    // Focus: the ring around the focused button, recorded right after that button.
    enum class Kind { Button, Label, Box, Texture, ScrollViewBegin, ScrollViewEnd, Focus };
    Kind kind;
    Rect rect;        // on screen, after the GUI matrix and scroll offsets
    Rect localRect;   // as passed by the caller
    std::string text;
    const Style* style = nullptr;
    std::shared_ptr<Texture> texture;
    ScaleMode scaleMode = ScaleMode::StretchToFill;
    float alpha = 1.0f;
    Mat4 matrix{1.0f};  // GUI matrix in force (with scroll translation)
    bool hover = false;
    bool activeState = false;  // pressed and held
    Vec4 color{1.0f};          // Gui::color at draw time
    int fontSize = 0;          // the style's font size at draw time (styles are changed mid-pass)
    int fitFontSize = 0;       // > 0: the caption is drawn at this smaller size so it fits
    bool alphaBlend = true;    // drawTexture: blend with what is below
    bool clipped = false;      // inside a scroll view: only the part within `clip` shows
    Rect clip;                 // on screen; meaningful when `clipped`
    // True when some part of the control can be seen (not scrolled entirely out of its view).
    bool visible() const;
};

// Where a picture of `texW` x `texH` pixels lands inside `r` for a scale mode, and which part
// of the picture (in 0..1 texture coordinates, y down) is shown there.
void scaledTextureRect(const Rect& r, int texW, int texH, ScaleMode mode, Rect& drawRect, Rect& uvRect);

class Gui {
public:
    static bool button(const Rect& r, std::string_view text, Style& style);
    static bool button(const Rect& r, const std::shared_ptr<Texture>& image, Style& style);
    static void label(const Rect& r, std::string_view text, Style& style);
    static void box(const Rect& r, std::string_view text, Style& style);
    static void drawTexture(const Rect& r, const std::shared_ptr<Texture>& texture,
                            ScaleMode mode = ScaleMode::StretchToFill, bool alphaBlend = true);
    // Opens a clipped view of `position` on the content rectangle `view` scrolled by `scroll`;
    // returns the scroll position (clamped to the content).
    static Vec2 beginScrollView(const Rect& position, Vec2 scroll, const Rect& view);
    static void endScrollView();

    static void setMatrix(const Mat4& m);
    static const Mat4& matrix();
    // Premultiplies translate(pivot) * rotateZ(degrees) * translate(-pivot); the pivot is in
    // screen pixels (y down), like the pointer. Positive degrees turn clockwise on screen.
    static void rotateAroundPivot(float degrees, Vec2 pivot);

    // Tint applied to what is drawn next (white at the start of each pass).
    static void setColor(Vec4 c);
    static Vec4 color();

    // The current skin, reset to the built-in default at the start of each pass.
    static void setSkin(const std::shared_ptr<Skin>& skin);
    static Skin& skin();  // the current skin (a built-in default when none is set)

    static const GuiEvent& currentEvent();
    static bool isRepaint() { return currentEvent().type == GuiEventType::Repaint; }

    // --- engine and test use ---
    static void beginPass(const GuiEvent& e);
    static void endPass();
    static const std::vector<GuiRecord>& lastPass();     // the pass that just ran
    static const std::vector<GuiRecord>& lastRepaint();  // the latest repaint pass
    static void resetState();  // forget pressed controls (scene change)
    // A press that moves farther than this (screen pixels) before release presses nothing.
    static void setDragThreshold(float pixels);

    // --- keyboard and pad focus ---
    // Nothing is focused until a navigation key is used; a pointer press hides the focus
    // again. Tab / Shift+Tab go through the buttons in reading order, the arrows and the
    // pad's D-pad to the nearest button that way, Enter, Space and pad A press the focused
    // one (in the next repaint pass). Every button drawn through the GUI gets this.
    static void setNavigationKeys(KeyMask keys);  // engine: this frame's keys, before the repaint pass
    // The screen handles `k` itself in this pass (e.g. Up shifts in the race): the focus
    // ignores it.
    static void claimKey(Key k);
    // The button drawn last is the one Enter presses while nothing is focused.
    static void markDefault();
    // The button drawn last takes the focus, shown, from this repaint pass on (a dialog
    // opened by a key focuses its safe answer). Outside a repaint pass it does nothing.
    static void takeFocus();
    // The focused button of the latest repaint pass, or null.
    static const GuiRecord* focused();
    // Back to no focus at all, as at start-up.
    static void hideFocus();
};

}  // namespace engine
