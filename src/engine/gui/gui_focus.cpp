// The keyboard and pad focus of the immediate-mode GUI. Buttons have no lasting identity
// in immediate mode, so the focus remembers the focused one by its order in the pass, its
// rectangle as the screen passed it and its scroll view, and finds it again (by caption,
// then by place) when the screen draws a different set. Moves are worked out at the end of
// each repaint pass from the buttons that pass drew; a press lands on the next repaint.
//
// Nothing here allocates once the candidate list and the caption have grown to the
// screen's size: a pass with focus costs a few comparisons per button.
#include <algorithm>
#include <cmath>

#include "engine/gui/gui_state.h"
#include "engine/resources/resources.h"
#include "engine/resources/texture.h"

namespace engine {

namespace gui_detail {

namespace {

constexpr KeyMask kActivateKeys = keyBit(Key::Enter) | keyBit(Key::Space) | keyBit(Key::PadA);
constexpr KeyMask kMoveKeys = keyBit(Key::Tab) | keyBit(Key::BackTab) | keyBit(Key::Up) | keyBit(Key::Down) |
                              keyBit(Key::Left) | keyBit(Key::Right) | keyBit(Key::PadUp) | keyBit(Key::PadDown) |
                              keyBit(Key::PadLeft) | keyBit(Key::PadRight);

// The ring of skins that bring none: a picture made by the asset tools.
const Style& builtInRing() {
    static Style ring = [] {
        Style st;
        st.name = "focus";
        st.border = {24, 24, 24, 24};
        st.normal.background = Resources::load<Texture>("gui/focus/ring");
        return st;
    }();
    return ring;
}

const Style& ringStyle() {
    const Skin& skin = Gui::skin();
    return skin.focus.normal.background ? skin.focus : builtInRing();
}

// Reading order: rows top to bottom (buttons whose centres are within half a height of each
// other share a row), left to right inside a row.
bool readsBefore(const FocusCandidate& a, const FocusCandidate& b) {
    const Vec2 ca = a.rect.center(), cb = b.rect.center();
    const float tolerance = 0.5f * std::min(a.rect.height, b.rect.height);
    if (std::abs(ca.y - cb.y) > tolerance) return ca.y < cb.y;
    if (ca.x != cb.x) return ca.x < cb.x;
    return a.index < b.index;
}

const FocusCandidate* first(const std::vector<FocusCandidate>& cs) {
    const FocusCandidate* best = nullptr;
    for (const auto& c : cs)
        if (!best || readsBefore(c, *best)) best = &c;
    return best;
}

const FocusCandidate* last(const std::vector<FocusCandidate>& cs) {
    const FocusCandidate* best = nullptr;
    for (const auto& c : cs)
        if (!best || readsBefore(*best, c)) best = &c;
    return best;
}

// The next (or previous) button in reading order, wrapping round at the ends.
const FocusCandidate* stepReading(const std::vector<FocusCandidate>& cs, const FocusCandidate& from, bool forward) {
    const FocusCandidate* best = nullptr;
    for (const auto& c : cs) {
        if (&c == &from) continue;
        if (forward ? !readsBefore(from, c) : !readsBefore(c, from)) continue;
        if (!best || (forward ? readsBefore(c, *best) : readsBefore(*best, c))) best = &c;
    }
    if (best) return best;
    return forward ? first(cs) : last(cs);
}

// The nearest button in direction `dir`, weighing a sideways offset twice the distance.
const FocusCandidate* stepToward(const std::vector<FocusCandidate>& cs, const FocusCandidate& from, Vec2 dir) {
    const FocusCandidate* best = nullptr;
    float bestScore = 0.0f;
    const Vec2 c0 = from.rect.center();
    for (const auto& c : cs) {
        if (&c == &from) continue;
        const Vec2 v = c.rect.center() - c0;
        const float along = v.x * dir.x + v.y * dir.y;
        if (along <= 0.5f) continue;
        const float across = std::abs(v.x * dir.y - v.y * dir.x);
        const float score = along + 2.0f * across;
        if (!best || score < bestScore) best = &c, bestScore = score;
    }
    return best ? best : &from;
}

const FocusCandidate* findAgain(GuiState& s) {
    FocusState& f = s.focus;
    auto& cs = f.candidates;
    if (f.resolved) {
        for (const auto& c : cs)
            if (f.id.matches(c.index, c.local, c.scroll)) return &c;
        // Drawn in another order or place: the same caption, then the nearest button.
        if (!f.text.empty())
            for (const auto& c : cs)
                if (s.current[c.record].text == f.text) return &c;
        const FocusCandidate* best = nullptr;
        float bestD = 0.0f;
        for (const auto& c : cs) {
            const Vec2 d = c.rect.center() - f.screenRect.center();
            const float dd = d.x * d.x + d.y * d.y;
            if (!best || dd < bestD) best = &c, bestD = dd;
        }
        return best;
    }
    return nullptr;
}

const FocusCandidate* defaultOrFirst(GuiState& s) {
    for (const auto& c : s.focus.candidates)
        if (c.index == s.focus.defaultIndex) return &c;
    return first(s.focus.candidates);
}

void focusOn(GuiState& s, const FocusCandidate& c, bool moved) {
    FocusState& f = s.focus;
    f.resolved = true;
    f.id = {c.index, c.local, c.scroll};
    f.screenRect = c.rect;
    f.text.assign(s.current[c.record].text);  // keeps its buffer: no allocation once grown
    if (moved) f.reveal = true;
}

}  // namespace

bool focusButton(GuiState& s, int index, const Rect& local, const Rect& screen) {
    FocusState& f = s.focus;
    const int scroll = s.scrolls.empty() ? -1 : s.scrolls.back().ordinal;
    if (s.event.type == GuiEventType::Repaint)
        f.candidates.push_back({index, screen, local, scroll, s.count - 1});
    if (!f.on || !f.resolved || !f.id.matches(index, local, scroll)) return false;

    const float grow = std::max(2.0f, 0.06f * std::min(local.width, local.height));
    const Style& ring = ringStyle();
    push(GuiRecord::Kind::Focus, {local.x - grow, local.y - grow, local.width + 2 * grow, local.height + 2 * grow},
         &ring);
    return s.event.type == GuiEventType::Repaint && f.pressPending && f.press.matches(index, local, scroll);
}

Vec2 focusReveal(GuiState& s, int ordinal, Vec2 scroll, const Rect& position, Vec2 max) {
    FocusState& f = s.focus;
    if (!f.on || !f.resolved || !f.reveal || f.id.scroll != ordinal) return scroll;
    const Rect& r = f.id.local;
    if (r.y < scroll.y) scroll.y = r.y;
    else if (r.y + r.height > scroll.y + position.height) scroll.y = r.y + r.height - position.height;
    if (r.x < scroll.x) scroll.x = r.x;
    else if (r.x + r.width > scroll.x + position.width) scroll.x = r.x + r.width - position.width;
    scroll.x = std::clamp(scroll.x, 0.0f, max.x);
    scroll.y = std::clamp(scroll.y, 0.0f, max.y);
    if (s.event.type == GuiEventType::Repaint) f.reveal = false;
    return scroll;
}

void focusBeginPass(GuiState& s) {
    FocusState& f = s.focus;
    if (s.event.type == GuiEventType::PointerDown) {
        // A finger or the mouse: the screen looks and behaves exactly as without the focus.
        f.on = false;
        f.pressPending = false;
    }
    if (s.event.type == GuiEventType::Repaint) {
        f.candidates.clear();
        f.claimed = 0;
        f.defaultIndex = -1;
        f.takeIndex = -1;
    }
}

void focusEndPass(GuiState& s) {
    FocusState& f = s.focus;
    f.pressPending = false;  // delivered in this pass, or its button is gone
    const KeyMask keys = f.keys & ~f.claimed;
    f.keys = 0;
    const FocusCandidate* at = nullptr;
    if (f.on && !f.candidates.empty()) {
        at = findAgain(s);
        if (!at) at = defaultOrFirst(s);
        focusOn(s, *at, false);
    }
    if (f.takeIndex >= 0) {
        for (const auto& c : f.candidates)
            if (c.index == f.takeIndex) {
                f.on = true;
                at = &c;
                focusOn(s, c, true);
            }
        f.takeIndex = -1;
    }

    const bool move = (keys & kMoveKeys) != 0, activate = (keys & kActivateKeys) != 0;
    if (!move && !activate) return;
    if (f.candidates.empty()) {
        f.on = true;  // shown as soon as the screen draws a button
        return;
    }
    if (!f.on) {
        // The first key shows the focus on the default (which Enter presses) or first button.
        f.on = true;
        at = defaultOrFirst(s);
        focusOn(s, *at, true);
        if (activate && at->index == f.defaultIndex) {
            f.pressPending = true;
            f.press = f.id;
        }
        return;
    }
    const FocusCandidate* to = at;
    auto has = [&](Key k) { return (keys & keyBit(k)) != 0; };
    if (has(Key::Tab)) to = stepReading(f.candidates, *at, true);
    else if (has(Key::BackTab)) to = stepReading(f.candidates, *at, false);
    else if (has(Key::Up) || has(Key::PadUp)) to = stepToward(f.candidates, *at, {0.0f, -1.0f});
    else if (has(Key::Down) || has(Key::PadDown)) to = stepToward(f.candidates, *at, {0.0f, 1.0f});
    else if (has(Key::Left) || has(Key::PadLeft)) to = stepToward(f.candidates, *at, {-1.0f, 0.0f});
    else if (has(Key::Right) || has(Key::PadRight)) to = stepToward(f.candidates, *at, {1.0f, 0.0f});
    if (to != at) focusOn(s, *to, true);
    if (activate && !move) {
        f.pressPending = true;
        f.press = f.id;
    }
}

}  // namespace gui_detail

void Gui::setNavigationKeys(KeyMask keys) { gui_detail::gs().focus.keys = keys; }

void Gui::claimKey(Key k) { gui_detail::gs().focus.claimed |= keyBit(k); }

void Gui::markDefault() {
    gui_detail::GuiState& s = gui_detail::gs();
    if (s.buttonIndex > 0) s.focus.defaultIndex = s.buttonIndex - 1;
}

void Gui::takeFocus() {
    gui_detail::GuiState& s = gui_detail::gs();
    if (s.event.type == GuiEventType::Repaint && s.buttonIndex > 0) s.focus.takeIndex = s.buttonIndex - 1;
}

void Gui::hideFocus() {
    gui_detail::FocusState& f = gui_detail::gs().focus;
    f.on = f.resolved = f.pressPending = f.reveal = false;
    f.keys = f.claimed = 0;
}

const GuiRecord* Gui::focused() {
    const auto& r = lastRepaint();
    for (std::size_t i = 1; i < r.size(); ++i)
        if (r[i].kind == GuiRecord::Kind::Focus) return &r[i - 1];
    return nullptr;
}

}  // namespace engine
