/*
 * Turns a list of GUI records into batched textured triangles over the finished picture. draw()
 * walks the records in order and hands controls to drawControl(), which splits them into
 * nine-slice, image and text drawing; these call use() to choose texture, mode and blending, then
 * quad() to queue vertices. A batch goes out through flush() when that choice or the clip changes,
 * and at the end of the pass. There is no depth test, so later records cover earlier ones and the
 * queue must keep its order.
 */
#include "engine/render/gles3/gui_drawer.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/type_ptr.hpp>

#include "engine/render/gles3/text_layout.h"
#include "engine/resources/texture.h"

namespace engine::gles3 {

namespace {
// Positions arrive in screen pixels with the origin at the top left and y down; clip space has y
// up, hence the flipped y. On a 1280-pixel-wide screen x = 320 becomes -0.5, and y = 0 becomes 1.
const char* const kGuiVertex = R"(#version 300 es
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPosition.x / uScreen.x * 2.0 - 1.0, 1.0 - aPosition.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";
const char* const kGuiFragment = R"(#version 300 es
precision mediump float;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
uniform int uMode;   // 0: RGBA picture, 1: glyph coverage in the red channel
out vec4 fragColor;
void main() {
    vec4 t = texture(uTexture, vUv);
    fragColor = uMode == 1 ? vec4(vColor.rgb, vColor.a * t.r) : vColor * t;
}
)";

// How much the GUI matrix stretches a length at most (its largest singular value in the plane).
float largestStretch(const Mat4& m) {
    // The larger root of the 2x2 part's singular value equation. A scale of 2 by 1 gives sum 5 and
    // det 2, so sqrt(0.5 * (5 + 3)) = 2. The inner max() absorbs rounding below zero, and the
    // floor of 1e-6 keeps drawImage()'s division finite for a collapsed matrix.
    const float a = m[0][0], b = m[1][0], c = m[0][1], d = m[1][1];
    const float sum = a * a + b * b + c * c + d * d, det = a * d - b * c;
    const float s = std::sqrt(std::max(0.0f, 0.5f * (sum + std::sqrt(std::max(0.0f, sum * sum - 4.0f * det * det)))));
    return s > 1e-6f ? s : 1e-6f;
}

// Active wins over hover when both are set. The record must have a style; drawControl() checks
// that first.
const StyleState& stateOf(const GuiRecord& rec) {
    const Style& s = *rec.style;
    if (rec.activeState) return s.active;
    if (rec.hover) return s.hover;
    return s.normal;
}
}  // namespace

// Makes no GL objects: the first draw() with records builds them, so no context is needed here.
// The cache is held by reference and must outlive the drawer.
GuiDrawer::GuiDrawer(GpuCache& cache) : cache_(cache) {}

GuiDrawer::~GuiDrawer() {
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
}

// After a context loss, a zero capacity makes the next flush() allocate storage for the new
// buffer, and clearing the failure flag lets the shader be built again. The font caches themselves
// stay.
void GuiDrawer::forgetAll() {
    program_.forget();
    vao_ = vbo_ = 0;
    capacity_ = 0;
    failed_ = false;
    for (auto& [k, f] : fonts_) f->forgetAll();
}

// One cache per font file, so regular and bold text from the same file share their glyphs. The map
// owns the caches through pointers, so a returned pointer survives later insertions.
FontCache* GuiDrawer::font(const std::shared_ptr<const FontFace>& face) {
    auto it = fonts_.find(face->file());
    if (it == fonts_.end()) it = fonts_.emplace(face->file(), std::make_unique<FontCache>(face)).first;
    return it->second.get();
}

void GuiDrawer::draw(const std::vector<GuiRecord>& records, const std::string& fontFile,
                     const std::string& boldFontFile, int width, int height, RenderStats& stats) {
    if (records.empty() || failed_) return;
    if (!program_.valid()) {
        const char* const vs = kGuiVertex;
        if (!program_.build("gui", vs, kGuiFragment)) {
            // A failed build is remembered, so it is not tried again in each frame; forgetAll()
            // clears this.
            failed_ = true;
            return;
        }
        glGenVertexArrays(1, &vao_);
        glGenBuffers(1, &vbo_);
        glBindVertexArray(vao_);
        glBindBuffer(GL_ARRAY_BUFFER, vbo_);
        // The vertex is eight floats, 32 bytes: position at 0, uv at byte 8, colour at byte 16.
        // Vert, these offsets and the locations in kGuiVertex must change together. The vertex
        // array remembers the pointers, so flush() need not set them again.
        const GLsizei stride = sizeof(Vert);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(2 * sizeof(float)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(4 * sizeof(float)));
        glBindVertexArray(0);
    }
    width_ = width;
    height_ = height;
    stats_ = &stats;
    clips_.clear();
    // With neither face usable, the built-in face of FontCache draws the text.
    const FontFace::Pair faces = FontFace::pair(fontFile, boldFontFile);
    FontCache* regular = font(faces.regular);
    FontCache* bold = font(faces.bold);

    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_BLEND);
    // Alpha has its own source factor of one, so that drawing over an opaque target keeps it
    // opaque: 0.5 over 1 gives 0.5 + 0.5 = 1, where the colour factors would give 0.25 + 0.5 =
    // 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    program_.use();
    glUniform2f(program_.uniform("uScreen"), static_cast<float>(width), static_cast<float>(height));
    glUniform1i(program_.uniform("uTexture"), 0);
    glActiveTexture(GL_TEXTURE0);
    texture_ = 0;
    blend_ = true;
    verts_.clear();

    for (const GuiRecord& rec : records) {
        switch (rec.kind) {
            case GuiRecord::Kind::ScrollViewBegin: {
                // The queued quads belong to the clip in force until now, so they must be drawn
                // before the scissor changes.
                flush();
                Rect c = rec.rect;
                if (!clips_.empty()) {  // nested views clip to their parent
                    const Rect& p = clips_.back();
                    const float x0 = std::max(c.x, p.x), y0 = std::max(c.y, p.y);
                    const float x1 = std::min(c.x + c.width, p.x + p.width), y1 = std::min(c.y + c.height, p.y + p.height);
                    // Views that do not overlap leave a size of zero, which hides the whole
                    // content. A parent from 0 to 100 and a child from 80 to 130 leave 80 to 100,
                    // a width of 20.
                    c = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
                }
                clips_.push_back(c);
                setScissor();
                break;
            }
            case GuiRecord::Kind::ScrollViewEnd:
                flush();
                if (!clips_.empty()) clips_.pop_back();
                setScissor();
                break;
            default:
                drawControl(rec, regular, bold);
        }
    }
    // Sends the last batch while its clip and blending still hold; the scissor is then switched
    // off even if a scroll view was left open. Depth test and face culling stay off after the
    // pass.
    flush();
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
}

void GuiDrawer::setScissor() {
    if (clips_.empty()) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    const Rect& c = clips_.back();
    glEnable(GL_SCISSOR_TEST);
    const int x = static_cast<int>(std::floor(c.x));
    // GL counts the scissor's y from the bottom edge: on a 720-pixel-high screen a clip at y =
    // 100, 200 high, starts at 720 - 300 = 420.
    const int y = static_cast<int>(std::floor(height_ - (c.y + c.height)));
    glScissor(x, y, std::max(0, static_cast<int>(std::ceil(c.width))), std::max(0, static_cast<int>(std::ceil(c.height))));
}

// Works in the record's local rectangle; quad() applies the matrix later. Background, picture and
// text are queued in that order, so the text ends up on top.
void GuiDrawer::drawControl(const GuiRecord& rec, FontCache* regular, FontCache* bold) {
    const Rect& r = rec.localRect;
    if (rec.kind == GuiRecord::Kind::Texture) {
        // Blending is off for a texture record whose alpha is not above zero: its texels then
        // replace what lies beneath.
        drawImage(rec, r, rec.texture, rec.scaleMode, rec.color, rec.alpha > 0.0f);
        return;
    }
    if (!rec.style) return;
    const Style& style = *rec.style;
    const StyleState& state = stateOf(rec);
    if (state.background) drawNineSlice(rec, r, state.background, style.border, rec.color);
    const Rect content{r.x + style.padding.left, r.y + style.padding.top,
                       r.width - style.padding.left - style.padding.right,
                       r.height - style.padding.top - style.padding.bottom};
    if (rec.texture) drawImage(rec, content, rec.texture, ScaleMode::ScaleToFit, rec.color, true);
    if (!rec.text.empty()) drawText(rec, content, style, state.textColor * rec.color, style.bold ? bold : regular);
}

// Must come before the quads it is meant for, as quad() queues into whatever batch is current. The
// old batch is flushed before the fields change, because flush() reads them.
void GuiDrawer::use(GLuint texture, Mode mode, bool blend) {
    if (texture == texture_ && mode == mode_ && blend == blend_) return;
    flush();
    texture_ = texture;
    mode_ = mode;
    blend_ = blend;
}

// The matrix is applied here rather than in the shader, so controls with different matrices can
// share a draw call. Corners run top left, top right, bottom right, bottom left, and the two
// triangles share the diagonal from 0 to 2.
void GuiDrawer::quad(const Mat4& m, float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
                     Vec4 c) {
    const Vec4 p[4] = {m * Vec4(x0, y0, 0, 1), m * Vec4(x1, y0, 0, 1), m * Vec4(x1, y1, 0, 1), m * Vec4(x0, y1, 0, 1)};
    const float uv[4][2] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
    const int order[6] = {0, 1, 2, 0, 2, 3};
    for (int k : order) verts_.push_back({p[k].x, p[k].y, uv[k][0], uv[k][1], c.r, c.g, c.b, c.a});
}

void GuiDrawer::flush() {
    if (verts_.empty()) return;
    glBindVertexArray(vao_);
    // The array buffer binding is not part of the vertex array's state, so it is bound separately
    // for the upload below.
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    const std::size_t bytes = verts_.size() * sizeof(Vert);
    if (bytes > capacity_) {
        // Grows to twice the need, at least 64 KiB, and never shrinks: 3000 vertices take 96000
        // bytes and get 192000. Smaller batches overwrite the start of the same storage.
        capacity_ = std::max<std::size_t>(bytes * 2, 64 * 1024);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity_), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), verts_.data());
    if (blend_) glEnable(GL_BLEND);
    else glDisable(GL_BLEND);
    // Bound here and not in use(), since texture uploads made while quads are being queued may
    // have changed the binding. Name 0 stands for the white texture.
    glBindTexture(GL_TEXTURE_2D, texture_ ? texture_ : cache_.white());
    glUniform1i(program_.uniform("uMode"), static_cast<int>(mode_));
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(verts_.size()));
    if (stats_) ++stats_->drawCalls;
    verts_.clear();
}

void GuiDrawer::drawNineSlice(const GuiRecord& rec, const Rect& r, const std::shared_ptr<Texture>& tex,
                              const RectOffset& border, Vec4 tint) {
    const GLuint name = cache_.texture(tex);
    if (!name) return;
    use(name, Mode::Rgba, true);
    const float tw = static_cast<float>(tex->width), th = static_cast<float>(tex->height);
    float l = static_cast<float>(std::max(0, border.left)), rr = static_cast<float>(std::max(0, border.right));
    float t = static_cast<float>(std::max(0, border.top)), b = static_cast<float>(std::max(0, border.bottom));
    // Borders are drawn at picture size, shrunk together when the rectangle is smaller.
    const float sx = (l + rr) > r.width && (l + rr) > 0 ? r.width / (l + rr) : 1.0f;
    const float sy = (t + b) > r.height && (t + b) > 0 ? r.height / (t + b) : 1.0f;
    // With borders of 16 and 16 in a rectangle 16 wide, sx is 0.5: both side columns are 8 wide
    // and the middle one has no width, so the loop skips it. The uv cuts below keep the full
    // borders, so the whole border picture is squeezed rather than cropped.
    const float xs[4] = {r.x, r.x + l * sx, r.x + r.width - rr * sx, r.x + r.width};
    const float ys[4] = {r.y, r.y + t * sy, r.y + r.height - b * sy, r.y + r.height};
    const float us[4] = {0.0f, std::min(1.0f, l / tw), std::max(0.0f, 1.0f - rr / tw), 1.0f};
    const float vs[4] = {0.0f, std::min(1.0f, t / th), std::max(0.0f, 1.0f - b / th), 1.0f};
    // Each large slice over its visible strips: round buttons cost no blending of their clear
    // corners. Small slices (a frame's corners and edges) stay one quad each: there the
    // rasteriser's setup of more triangles would cost more than the pixels saved.
    constexpr float kStripsFrom = 48.0f * 48.0f;  // square pixels of the slice
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            const float w = xs[i + 1] - xs[i], h = ys[j + 1] - ys[j];
            if (w <= 0.0f || h <= 0.0f) continue;
            // The area is measured in local units, before the matrix: a 100 by 20 slice has 2000,
            // under the limit of 2304, and stays one quad.
            if (w * h < kStripsFrom) quad(rec.matrix, xs[i], ys[j], xs[i + 1], ys[j + 1], us[i], vs[j], us[i + 1], vs[j + 1], tint);
            else visibleQuads(rec.matrix, tex, xs[i], ys[j], xs[i + 1], ys[j + 1], us[i], vs[j], us[i + 1], vs[j + 1], tint);
        }
}

void GuiDrawer::drawImage(const GuiRecord& rec, const Rect& r, const std::shared_ptr<Texture>& tex, ScaleMode mode,
                          Vec4 tint, bool blend) {
    // Empty sizes are turned away first because both aspects, and the texel ratio further down,
    // divide by them.
    if (!tex || tex->width <= 0 || tex->height <= 0 || r.width <= 0 || r.height <= 0) return;
    const float imageAspect = static_cast<float>(tex->width) / static_cast<float>(tex->height);
    const float rectAspect = r.width / r.height;
    float x0 = r.x, y0 = r.y, x1 = r.x + r.width, y1 = r.y + r.height;
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    // ScaleToFit shrinks the rectangle and ScaleAndCrop narrows the uv range; other modes stretch
    // the whole picture. A 200 x 100 picture in a 100 x 100 rectangle is fitted at y 25 to 75, or
    // cropped to u 0.25 to 0.75.
    if (mode == ScaleMode::ScaleToFit) {
        if (imageAspect > rectAspect) {
            const float h = r.width / imageAspect;
            y0 = r.y + (r.height - h) * 0.5f;
            y1 = y0 + h;
        } else {
            const float w = r.height * imageAspect;
            x0 = r.x + (r.width - w) * 0.5f;
            x1 = x0 + w;
        }
    } else if (mode == ScaleMode::ScaleAndCrop) {
        if (imageAspect > rectAspect) {
            const float f = rectAspect / imageAspect;
            u0 = (1 - f) * 0.5f;
            u1 = u0 + f;
        } else {
            const float f = imageAspect / rectAspect;
            v0 = (1 - f) * 0.5f;
            v1 = v0 + f;
        }
    }
    // Texels per screen pixel at the least: the picture's levels finer than that stay out.
    const float shrink = std::max((u1 - u0) * tex->width / (x1 - x0), (v1 - v0) * tex->height / (y1 - y0)) /
                         largestStretch(rec.matrix);
    // A 512-texel picture over 128 units, under a matrix that doubles lengths, asks for 4 / 2 = 2
    // texels per pixel.
    const GLuint name = cache_.flatTexture(tex, shrink);
    if (!name) return;
    use(name, Mode::Rgba, blend);
    visibleQuads(rec.matrix, tex, x0, y0, x1, y1, u0, v0, u1, v1, tint);
}

// A picture as up to eight strips from top to bottom, each only as wide as its rows' visible
// texels (with a margin for the filtering of the level drawn), clear strips left out: the
// round dials and buttons then cost no blending of their clear corners.
void GuiDrawer::visibleQuads(const Mat4& m, const std::shared_ptr<Texture>& tex, float x0, float y0, float x1, float y1,
                             float u0, float v0, float u1, float v1, Vec4 tint) {
    int skipped = 0;
    const PictureOutline* o = cache_.outline(tex, &skipped);
    // Without an outline, or with uvs that are reversed, not numbers or outside 0 to 1, rows
    // cannot be looked up, so the whole rectangle is drawn as one quad.
    if (!o || !(u1 > u0) || !(v1 > v0) || u0 < 0.0f || v0 < 0.0f || u1 > 1.0f || v1 > 1.0f) {
        quad(m, x0, y0, x1, y1, u0, v0, u1, v1, tint);
        return;
    }
    constexpr int kStrips = 8;
    const int w = tex->width, h = tex->height;
    // Two texels of the finest level held, counted in full-size texels: with 3 levels skipped, 2
    // << 3 = 16. The cap bounds the shift.
    const int margin = 2 << std::min(skipped, 12);  // level-0 texels
    const int r0 = static_cast<int>(std::floor(v0 * h)), r1 = static_cast<int>(std::ceil(v1 * h));
    // These map a uv back to its place in the rectangle, so cutting a strip narrower does not move
    // its texels.
    auto sx = [&](float u) { return x0 + (u - u0) / (u1 - u0) * (x1 - x0); };
    auto sy = [&](float v) { return y0 + (v - v0) / (v1 - v0) * (y1 - y0); };
    // Strips as wide as the one above them are drawn as one quad with it: an opaque part
    // costs one quad, not eight.
    float pa = 0, pb = 0, pv0 = 0, pv1 = 0;
    bool pending = false;
    auto emit = [&] {
        if (pending) quad(m, sx(pa), sy(pv0), sx(pb), sy(pv1), pa, pv0, pb, pv1, tint);
        pending = false;
    };
    for (int k = 0; k < kStrips; ++k) {
        // Each strip starts at the row where the one before ended, so rounding leaves no gaps: 100
        // rows split at 12, 25, 37, 50 and so on. With fewer than eight rows some strips are empty
        // and skipped.
        const int ra = r0 + (r1 - r0) * k / kStrips, rb = r0 + (r1 - r0) * (k + 1) / kStrips;
        if (rb <= ra) continue;
        int first = w, last = -1;
        for (int r = std::max(0, ra - margin); r < std::min(h, rb + margin); ++r) {
            first = std::min<int>(first, o->first[static_cast<std::size_t>(r)]);
            last = std::max<int>(last, o->last[static_cast<std::size_t>(r)]);
        }
        if (last < first) continue;
        // Visible columns 40 to 215 of 256 with a margin of 2 give u from 38/256 to 218/256, cut
        // to the range asked for.
        const float ua = std::max(u0, static_cast<float>(first - margin) / w);
        const float ub = std::min(u1, static_cast<float>(last + 1 + margin) / w);
        const float va = std::max(v0, static_cast<float>(ra) / h), vb = std::min(v1, static_cast<float>(rb) / h);
        if (ua >= ub || va >= vb) continue;
        // Exact float comparison works because neighbouring strips compute their shared edge from
        // the same row number. After a skipped strip the edges differ, so a new quad starts and
        // the gap stays open.
        if (pending && ua == pa && ub == pb && va == pv1) {
            pv1 = vb;
            continue;
        }
        emit();
        pa = ua, pb = ub, pv0 = va, pv1 = vb;
        pending = true;
    }
    emit();
}

void GuiDrawer::drawText(const GuiRecord& rec, const Rect& r, const Style& style, Vec4 color, FontCache* f) {
    if (!f || !f->loaded()) return;
    // Rasterise at the size the text has on screen, so a scaled GUI stays sharp.
    const Mat4& m = rec.matrix;
    // The root of the area scale: 1 for a pure rotation, 2 when both axes double.
    const float screenScale = std::sqrt(std::max(1e-6f, std::abs(m[0][0] * m[1][1] - m[0][1] * m[1][0])));
    // The size the style had when the control was drawn: screens change a style's size mid-pass.
    const int drawn = rec.fontSize > 0 ? rec.fontSize : style.fontSize;
    const int size = rec.fitFontSize > 0 ? rec.fitFontSize : drawn > 0 ? drawn : 16;
    // Size 16 at scale 1.5 is rasterised at 24 pixels; toLocal then brings its metrics back to 16
    // local units, as quad() applies the matrix again.
    const int px = std::clamp(static_cast<int>(std::lround(size * screenScale)), 1, 400);
    const float toLocal = 1.0f / screenScale;
    const std::u32string text = decodeUtf8(rec.text);
    // Lines are measured with the same glyph advances that the drawing loop adds up, so wrapping
    // and alignment agree with what is drawn.
    auto advance = [&](char32_t c) { return f->glyph(c, px).advance * toLocal; };
    const auto lines = layoutLines(text, r.width, style.wordWrap, advance);
    const float lineHeight = f->lineHeight(px) * toLocal;
    const float ascent = f->ascent(px) * toLocal;
    const float total = lineHeight * static_cast<float>(lines.size());
    const int a = static_cast<int>(style.alignment);
    // Relies on the alignment values running row by row, left to right: 5 gives row 1, column 2,
    // the middle right.
    const int row = a / 3, column = a % 3;
    float top = r.y;
    if (row == 1) top = r.y + (r.height - total) * 0.5f;
    else if (row == 2) top = r.y + r.height - total;
    // Whole local units match pixel steps only without scaling or rotation, so only then are the
    // line start and baseline rounded.
    const bool snap = std::abs(screenScale - 1.0f) < 1e-3f && std::abs(m[0][1]) < 1e-6f;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const TextLine& line = lines[i];
        float x = r.x;
        if (column == 1) x = r.x + (r.width - line.width) * 0.5f;
        else if (column == 2) x = r.x + r.width - line.width;
        float baseline = top + ascent + lineHeight * static_cast<float>(i);
        if (snap) {
            x = std::round(x);
            baseline = std::round(baseline);
        }
        for (std::size_t k = line.begin; k < line.end; ++k) {
            const FontCache::Glyph& g = f->glyph(text[k], px);
            // A glyph without a page has nothing to draw, but its advance below still moves the
            // pen.
            if (g.page >= 0) {
                use(f->pageTexture(g.page), Mode::Alpha, true);
                quad(m, x + g.x0 * toLocal, baseline + g.y0 * toLocal, x + g.x1 * toLocal, baseline + g.y1 * toLocal,
                     g.u0, g.v0, g.u1, g.v1, color);
            }
            x += g.advance * toLocal;
        }
    }
}

}  // namespace engine::gles3
