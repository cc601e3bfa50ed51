#pragma once
// The GUI's pass state, shared by the controls (gui.cpp) and the keyboard and pad focus
// (gui_focus.cpp). Not for use outside src/engine/gui.
#include <string>
#include <vector>

#include "engine/gui/gui.h"

namespace engine::gui_detail {

struct ScrollFrame {
    Vec2 offset;       // added to the coordinates of the controls inside (position - scroll)
    Rect clip;         // on screen
    bool clipped;      // the enclosing clip before this view
    Rect outerClip;
    int ordinal;       // which scroll view of the pass this is, counted from 0
};

// A button of the latest repaint pass, as the focus sees it.
struct FocusCandidate {
    int index;          // order of the button in the pass: its identity with `local`
    Rect rect;          // on screen
    Rect local;         // as the screen passed it
    int scroll;         // ordinal of the enclosing scroll view, -1 for none
    std::size_t record; // position in the pass record (for its text)
};

// Identity of one button across passes: its order, its rectangle as drawn and its view.
struct ButtonId {
    int index = -1;
    Rect local;
    int scroll = -1;
    bool matches(int i, const Rect& r, int sc) const { return index == i && local == r && scroll == sc; }
};

struct FocusState {
    bool on = false;        // a key or pad button was used since the last pointer press
    bool resolved = false;  // `id` names a button of the latest repaint pass
    ButtonId id;
    Rect screenRect;        // where the focused button was last drawn
    std::string text;       // its caption, to find it again when the order changes
    bool reveal = false;    // scroll it into view in its scroll view
    bool pressPending = false;  // press `press` in the next repaint pass
    ButtonId press;
    KeyMask keys = 0;       // keys of this frame, for the repaint pass
    KeyMask claimed = 0;    // keys the screen handles itself in this pass
    int defaultIndex = -1;  // the button the screen marked as its default in this pass
    int takeIndex = -1;     // the button the screen hands the focus to in this pass
    std::vector<FocusCandidate> candidates;  // reused from pass to pass
};

struct GuiState {
    GuiEvent event;
    Mat4 matrix{1.0f};
    Mat4 effective{1.0f};  // matrix * scroll translation
    Mat4 inverse{1.0f};
    bool inverseDirty = false;
    Vec2 scrollOffset{0.0f};
    bool clipped = false;
    Rect clip;
    std::vector<ScrollFrame> scrolls;
    int scrollCount = 0;  // scroll views opened in this pass
    Vec4 color{1.0f};

    std::shared_ptr<Skin> skin;
    std::shared_ptr<Skin> previousSkin;  // keeps the last pass's styles alive for its record
    std::shared_ptr<Skin> defaultSkin;

    std::vector<GuiRecord> current, last, repaint;
    std::size_t count = 0;  // records written in this pass
    int buttonIndex = 0;    // order of the button in this pass: its identity

    // The button that got the pointer down, until the pointer goes up.
    bool hasActive = false;
    int activeIndex = -1;
    Rect activeRect;
    bool eventUsed = false;  // a button has taken this pass's pointer down
    Vec2 downPosition{0.0f};     // where the pointer went down
    float dragThreshold = 16.0f; // pixels; farther before release is a drag

    Vec2 pointer{0.0f};
    bool pointerKnown = false;  // a finger or mouse is over the screen
    bool warnedUnbalanced = false;

    FocusState focus;
};

GuiState& gs();
// A new record of this pass, written over the reused slot.
GuiRecord& push(GuiRecord::Kind kind, const Rect& local, const Style* style);

// --- focus (gui_focus.cpp) ---
// A button was drawn: note it as a candidate (repaint pass), draw the ring if it is the
// focused one, and report whether a key or pad press lands on it in this pass.
bool focusButton(GuiState& s, int index, const Rect& local, const Rect& screen);
// The scroll view `ordinal` opens at `scroll` (clamped to 0..max): moved so the focused
// control shows, when the focus has just moved onto it.
Vec2 focusReveal(GuiState& s, int ordinal, Vec2 scroll, const Rect& position, Vec2 max);
void focusBeginPass(GuiState& s);
void focusEndPass(GuiState& s);

}  // namespace engine::gui_detail
