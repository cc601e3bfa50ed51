// The immediate-mode GUI: pass state, the pass record, hit testing and button presses.
//
// Records are written in place into vectors reused from pass to pass, so that once the
// screens have drawn their controls a few times a pass allocates nothing: a record's text
// keeps its string buffer, and the repaint copy assigns element by element.
#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <string>

#include "engine/core/log.h"
#include "engine/gui/gui.h"
#include "engine/gui/gui_state.h"
#include "engine/gui/text_fit.h"

namespace engine {

namespace gui_detail {
GuiState& gs() {
    static GuiState s;
    return s;
}
}  // namespace gui_detail

namespace {

using gui_detail::GuiState;
using gui_detail::ScrollFrame;
using gui_detail::gs;

void updateEffective(GuiState& s) {
    s.effective = glm::translate(s.matrix, Vec3(s.scrollOffset, 0.0f));
    s.inverseDirty = true;
}

const Mat4& inverseMatrix(GuiState& s) {
    if (s.inverseDirty) {
        s.inverse = glm::inverse(s.effective);
        s.inverseDirty = false;
    }
    return s.inverse;
}

// Axis-aligned bounds on screen of a rectangle under the effective matrix.
Rect toScreen(const Mat4& m, const Rect& r) {
    const Vec2 corners[4] = {{r.x, r.y}, {r.x + r.width, r.y}, {r.x, r.y + r.height}, {r.x + r.width, r.y + r.height}};
    float minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (Vec2 c : corners) {
        Vec4 p = m * Vec4(c, 0.0f, 1.0f);
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

Rect intersect(const Rect& a, const Rect& b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// Is the pointer over the control drawn at `local`? Tested in the control's own coordinates,
// so rotated controls are hit exactly, and against the clip of the enclosing scroll views.
bool pointerOver(GuiState& s, const Rect& local) {
    if (!s.pointerKnown) return false;
    if (s.clipped && !s.clip.contains(s.pointer)) return false;
    Vec4 p = inverseMatrix(s) * Vec4(s.pointer, 0.0f, 1.0f);
    return local.contains({p.x, p.y});
}

}  // namespace

namespace gui_detail {
GuiRecord& push(GuiRecord::Kind kind, const Rect& local, const Style* style) {
    GuiState& s = gs();
    if (s.count == s.current.size()) s.current.emplace_back();
    GuiRecord& r = s.current[s.count++];
    r.kind = kind;
    r.localRect = local;
    r.rect = toScreen(s.effective, local);
    r.text.clear();
    r.style = style;
    r.texture.reset();
    r.scaleMode = ScaleMode::StretchToFill;
    r.alpha = s.color.a;
    r.matrix = s.effective;
    r.hover = false;
    r.activeState = false;
    r.color = s.color;
    r.fontSize = style ? style->fontSize : 0;
    r.alphaBlend = true;
    r.clipped = s.clipped;
    r.clip = s.clipped ? s.clip : Rect{};
    r.fitFontSize = 0;
    return r;
}
}  // namespace gui_detail

namespace {
using gui_detail::push;

// A caption that would run out of its control is drawn smaller until it fits.
void fitCaption(GuiRecord& rec, const Style& style) {
    if (rec.text.empty()) return;
    float w = 0.0f, h = 0.0f;
    TextFit::captionBox(rec.localRect, style, w, h);
    const int size = style.fontSize > 0 ? style.fontSize : 16;
    const int fit = TextFit::fitSize(Gui::skin().font, style.bold, rec.text, size, w, h, style.wordWrap);
    if (fit < size) rec.fitFontSize = fit;
}

bool doButton(const Rect& r, std::string_view text, const std::shared_ptr<Texture>* image, Style& style) {
    GuiState& s = gs();
    const int index = s.buttonIndex++;
    GuiRecord& rec = push(GuiRecord::Kind::Button, r, &style);
    if (image) {
        rec.texture = *image;
    } else {
        rec.text.assign(text.data(), text.size());
        fitCaption(rec, style);
    }

    const bool over = pointerOver(s, r);
    const bool isActive = s.hasActive && s.activeIndex == index && s.activeRect == r;
    bool pressed = false;
    switch (s.event.type) {
        case GuiEventType::PointerDown:
            if (over && !s.eventUsed) {
                s.eventUsed = true;
                s.hasActive = true;
                s.activeIndex = index;
                s.activeRect = r;
            }
            break;
        case GuiEventType::PointerUp:
            // Only the control that took the press can report it, and only if released over it.
            pressed = isActive && over;
            break;
        default: break;
    }
    rec.hover = over;
    rec.activeState = s.hasActive && s.activeIndex == index && s.activeRect == r &&
                      s.event.type != GuiEventType::PointerUp;
    const Rect screen = rec.rect;  // `rec` may move when the focus ring is recorded
    if (gui_detail::focusButton(s, index, r, screen)) pressed = true;
    return pressed;
}

void textControl(GuiRecord::Kind kind, const Rect& r, std::string_view text, Style& style) {
    GuiState& s = gs();
    GuiRecord& rec = push(kind, r, &style);
    rec.text.assign(text.data(), text.size());
    // Only a label or box drawn as a control (on a picture of its style) holds its caption
    // in; plain text may spread past its rectangle, like the race's read-out.
    if (style.normal.background) fitCaption(rec, style);
    rec.hover = pointerOver(s, r);
}

}  // namespace

bool GuiRecord::visible() const {
    if (!clipped) return true;
    Rect i = intersect(rect, clip);
    return i.width > 0.0f && i.height > 0.0f;
}

void scaledTextureRect(const Rect& r, int texW, int texH, ScaleMode mode, Rect& drawRect, Rect& uvRect) {
    drawRect = r;
    uvRect = {0.0f, 0.0f, 1.0f, 1.0f};
    if (texW <= 0 || texH <= 0 || r.width <= 0.0f || r.height <= 0.0f || mode == ScaleMode::StretchToFill) return;
    const float texAspect = static_cast<float>(texW) / static_cast<float>(texH);
    const float rectAspect = r.width / r.height;
    if (mode == ScaleMode::ScaleToFit) {
        // The whole picture, letterboxed inside the rectangle.
        if (texAspect > rectAspect) {
            float h = r.width / texAspect;
            drawRect = {r.x, r.y + (r.height - h) * 0.5f, r.width, h};
        } else {
            float w = r.height * texAspect;
            drawRect = {r.x + (r.width - w) * 0.5f, r.y, w, r.height};
        }
    } else {
        // ScaleAndCrop: the rectangle filled, the picture's excess cut evenly from both sides.
        if (texAspect > rectAspect) {
            float u = rectAspect / texAspect;
            uvRect = {(1.0f - u) * 0.5f, 0.0f, u, 1.0f};
        } else {
            float v = texAspect / rectAspect;
            uvRect = {0.0f, (1.0f - v) * 0.5f, 1.0f, v};
        }
    }
}

bool Gui::button(const Rect& r, std::string_view text, Style& style) { return doButton(r, text, nullptr, style); }

bool Gui::button(const Rect& r, const std::shared_ptr<Texture>& image, Style& style) {
    return doButton(r, {}, &image, style);
}

void Gui::label(const Rect& r, std::string_view text, Style& style) { textControl(GuiRecord::Kind::Label, r, text, style); }

void Gui::box(const Rect& r, std::string_view text, Style& style) { textControl(GuiRecord::Kind::Box, r, text, style); }

void Gui::drawTexture(const Rect& r, const std::shared_ptr<Texture>& texture, ScaleMode mode, bool alphaBlend) {
    GuiRecord& rec = push(GuiRecord::Kind::Texture, r, nullptr);
    rec.texture = texture;
    rec.scaleMode = mode;
    rec.alphaBlend = alphaBlend;
}

Vec2 Gui::beginScrollView(const Rect& position, Vec2 scroll, const Rect& view) {
    GuiState& s = gs();
    // The content can be scrolled until its far edge meets the far edge of the visible area.
    const float maxX = std::max(0.0f, view.x + view.width - position.width);
    const float maxY = std::max(0.0f, view.y + view.height - position.height);
    Vec2 clamped{std::clamp(std::isfinite(scroll.x) ? scroll.x : 0.0f, 0.0f, maxX),
                 std::clamp(std::isfinite(scroll.y) ? scroll.y : 0.0f, 0.0f, maxY)};

    GuiRecord& rec = push(GuiRecord::Kind::ScrollViewBegin, position, &skin().scrollView);
    rec.hover = pointerOver(s, position);

    const int ordinal = s.scrollCount++;
    clamped = gui_detail::focusReveal(s, ordinal, clamped, position, {maxX, maxY});
    ScrollFrame f{s.scrollOffset, {}, s.clipped, s.clip, ordinal};
    Rect screen = rec.rect;
    s.clip = s.clipped ? intersect(s.clip, screen) : screen;
    s.clipped = true;
    f.clip = s.clip;
    s.scrolls.push_back(f);
    s.scrollOffset += Vec2(position.x, position.y) - clamped;
    updateEffective(s);
    return clamped;
}

void Gui::endScrollView() {
    GuiState& s = gs();
    if (s.scrolls.empty()) {
        if (!s.warnedUnbalanced) Log::error("gui: endScrollView without a matching beginScrollView");
        s.warnedUnbalanced = true;
        return;
    }
    ScrollFrame f = s.scrolls.back();
    s.scrolls.pop_back();
    s.scrollOffset = f.offset;
    s.clipped = f.clipped;
    s.clip = f.outerClip;
    updateEffective(s);
    GuiRecord& rec = push(GuiRecord::Kind::ScrollViewEnd, {}, nullptr);
    rec.rect = f.clip;
}

void Gui::setMatrix(const Mat4& m) {
    GuiState& s = gs();
    s.matrix = m;
    updateEffective(s);
}

const Mat4& Gui::matrix() { return gs().matrix; }

void Gui::rotateAroundPivot(float degrees, Vec2 pivot) {
    GuiState& s = gs();
    Mat4 r = glm::translate(Mat4(1.0f), Vec3(pivot, 0.0f));
    r = glm::rotate(r, glm::radians(degrees), Vec3(0.0f, 0.0f, 1.0f));
    r = glm::translate(r, Vec3(-pivot, 0.0f));
    s.matrix = r * s.matrix;
    updateEffective(s);
}

void Gui::setColor(Vec4 c) { gs().color = c; }
Vec4 Gui::color() { return gs().color; }

void Gui::setSkin(const std::shared_ptr<Skin>& skin) { gs().skin = skin; }

Skin& Gui::skin() {
    GuiState& s = gs();
    if (s.skin) return *s.skin;
    if (!s.defaultSkin) s.defaultSkin = Skin::makeDefault();
    return *s.defaultSkin;
}

const GuiEvent& Gui::currentEvent() { return gs().event; }

void Gui::beginPass(const GuiEvent& e) {
    GuiState& s = gs();
    s.event = e;
    s.matrix = Mat4(1.0f);
    s.scrollOffset = Vec2(0.0f);
    s.scrolls.clear();
    s.clipped = false;
    s.clip = {};
    updateEffective(s);
    s.color = Vec4(1.0f);
    s.previousSkin = std::move(s.skin);
    s.skin.reset();
    s.count = 0;
    s.buttonIndex = 0;
    s.scrollCount = 0;
    s.eventUsed = false;
    switch (e.type) {
        case GuiEventType::PointerDown:
        case GuiEventType::PointerMove:
        case GuiEventType::PointerUp:
            s.pointer = e.position;
            s.pointerKnown = true;
            break;
        default: break;
    }
    if (e.type == GuiEventType::PointerDown) {
        s.hasActive = false;  // a new press starts afresh
        s.downPosition = e.position;
    } else if (s.hasActive && (e.type == GuiEventType::PointerMove || e.type == GuiEventType::PointerUp)) {
        // Moved too far while held: a scroll or a drag, so the release presses nothing.
        const Vec2 d = e.position - s.downPosition;
        if (d.x * d.x + d.y * d.y > s.dragThreshold * s.dragThreshold) s.hasActive = false;
    }
    gui_detail::focusBeginPass(s);
}

void Gui::endPass() {
    GuiState& s = gs();
    if (!s.scrolls.empty()) {
        if (!s.warnedUnbalanced)
            Log::error("gui: " + std::to_string(s.scrolls.size()) + " scroll view(s) left open at the end of a pass");
        s.warnedUnbalanced = true;
        s.scrolls.clear();
    }
    if (s.event.type == GuiEventType::Repaint) gui_detail::focusEndPass(s);
    if (s.current.size() > s.count) s.current.resize(s.count);
    std::swap(s.current, s.last);
    if (s.event.type == GuiEventType::Repaint) s.repaint = s.last;
    if (s.event.type == GuiEventType::PointerUp) {
        // The press is over whichever control it ended on; a lifted finger hovers nothing.
        s.hasActive = false;
        s.pointerKnown = false;
    }
}

const std::vector<GuiRecord>& Gui::lastPass() { return gs().last; }
const std::vector<GuiRecord>& Gui::lastRepaint() { return gs().repaint; }

void Gui::resetState() {
    GuiState& s = gs();
    s.hasActive = false;
    s.activeIndex = -1;
    s.pointerKnown = false;
    // A new screen: a focus that is shown starts again on its default or first button.
    s.focus.resolved = false;
    s.focus.id = {};
    s.focus.pressPending = false;
}

void Gui::setDragThreshold(float pixels) { gs().dragThreshold = std::max(1.0f, pixels); }

}  // namespace engine
