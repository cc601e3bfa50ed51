/*
 * Lays out, fills and draws two panels of race figures. set() turns a run into strings and records
 * how many ems of width they need; setCosts() may follow to fill the last shift column and redo
 * that measure. draw() asks layout() for the panels and a font, which starts from compute()'s row
 * height and shrinks until the widest cell fits. Call set() first: draw() does nothing before it,
 * and calling it again discards the costs.
 */
#include "screens/slip_panel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "progress/slip_format.h"
#include "screens/screen_common.h"
#include "texts/guide_texts.h"
#include "texts/slip_texts.h"

namespace screens {

namespace {

constexpr const char* kStar = "\u2605";
// Share of a panel's inner width per column.
constexpr float kFigureWidths[SlipPanel::kFigureColumns] = {0.33f, 0.30f, 0.06f, 0.31f};
// Without the costs (not yet in, or none) the first four columns share the width.
constexpr float kShiftWidthsPlain[SlipPanel::kShiftColumns] = {0.15f, 0.19f, 0.31f, 0.35f, 0.0f};
// With them, shares near what the widest texts need ("N\u21921", "8888", "SAVRSENO",
// "-1689 o/min", "\u22129.999 s"), so the font stays legible at 800x480 in both languages.
constexpr float kShiftWidthsCosts[SlipPanel::kShiftColumns] = {0.105f, 0.115f, 0.265f, 0.29f, 0.225f};
// For rows made of one cell across the whole panel: the outcome, the shifts' heading and the
// legend.
constexpr float kFull[1] = {1.0f};
constexpr float kFontPerRow = 0.62f;
const engine::Vec4 kBestColour{1.0f, 0.82f, 0.25f, 1.0f};
const engine::Vec4 kWonColour{0.45f, 1.0f, 0.5f, 1.0f};
const engine::Vec4 kLostColour{1.0f, 0.45f, 0.4f, 1.0f};

// A text's width in ems, on the generous side of the game's sans-serif font: font sizes are
// chosen so the widest text of a column fits.
float ems(const std::string& s) {
    float w = 0.0f;
    for (unsigned char c : s) {
        if ((c & 0xC0) == 0x80) continue;  // inside a multi-byte letter
        if (c >= '0' && c <= '9') w += 0.64f;
        else if (c == 'M' || c == 'W' || c == 'm' || c == 'w' || c >= 0x80) w += 1.0f;  // arrows, star, dash
        else if (c >= 'A' && c <= 'Z') w += 0.76f;
        else if (std::strchr(" ./:,-Iiljtfr()", c)) w += 0.40f;
        else w += 0.64f;
    }
    return w;
}

// Ems of width the widest cell needs per unit of panel width, over the rows.
template <class Rows>
float emsPerWidth(const Rows& rows, const float* widths, int columns) {
    // Dividing by the share turns a cell's need into one for the whole panel: 2.4 ems in a column
    // of 0.15 ask for 16 ems, so a panel 480 pixels wide inside allows a font of 30. Columns of
    // zero share are skipped, which also avoids dividing by zero.
    float need = 0.0f;
    for (const auto& row : rows)
        for (int c = 0; c < columns; ++c)
            if (widths[c] > 0.0f) need = std::max(need, ems(row[static_cast<std::size_t>(c)]) / widths[c]);
    return need;
}

bool beats(double now, double best, bool lowerIsBetter) {
    // NaN stands for a missing figure; with nothing to compare there is no star. An equal figure
    // earns none either.
    if (std::isnan(now) || std::isnan(best)) return false;
    return lowerIsBetter ? now < best : now > best;
}

}  // namespace

engine::Rect SlipPanel::noticeStrip(float W, float /*H*/) {
    const float m = 0.012f * W;
    return {m, 0.15f * W + m, W - 2.0f * m, 0.08f * W};
}

SlipPanel::Layout SlipPanel::compute(float W, float H, int shiftRows) {
    Layout l;
    const float m = 0.012f * W;
    const float headlineBottom = 0.15f * W;
    const float nextW = 0.3125f * W, nextH = 0.1171f * W, showroomH = 0.1171f * W;
    const float top = headlineBottom + m;
    // On a wide screen the panels flank a free middle column of nextW. At 1280x720 each is 409.28
    // wide, the left starting at 15.36 and the right at 855.36. The left one stops short of the
    // bottom by showroomH.
    if (W >= H) {
        const float columnW = W / 2.0f - nextW / 2.0f - 2.0f * m;
        l.shifts = {m, top, columnW, H - showroomH - m - top};
        l.figures = {W / 2.0f + nextW / 2.0f + m, top, columnW, H - m - top};
    } else {
        // On a tall screen the figures leave a strip under the headline for the notices.
        const engine::Rect notice = noticeStrip(W, H);
        const float figuresTop = notice.y + notice.height + m;
        l.figures = {m, figuresTop, W - 2.0f * m, H / 2.0f - nextH / 2.0f - m - figuresTop};
        // On a tall screen a band of nextH around the middle stays free: the figures end above it
        // and the shifts begin below.
        const float below = H / 2.0f + nextH / 2.0f + m;
        l.shifts = {m, below, W - 2.0f * m, H - showroomH - m - below};
    }
    l.padding = 0.02f * std::min(W, H);
    // Both panels share the smaller row height so their texts match. At 1280x720 with 7 shift rows
    // the figures allow 39.04 and the shifts 45.5, so rows are 39.04 and the font 24.
    l.rowHeight = std::min((l.figures.height - 2.0f * l.padding) / kPanelRows,
                           (l.shifts.height - 2.0f * l.padding) / static_cast<float>(std::max(1, shiftRows)));
    l.fontSize = static_cast<int>(l.rowHeight * kFontPerRow);
    return l;
}

void SlipPanel::set(const RunRecord& run, const RunBests& earlier, bool gaugeKmh, const engine::Style& text,
                    const engine::Style& panel) {
    using T = SlipTexts;
    const CarFigures &p = run.player, &o = run.oponent;
    // The order is fixed by the newBest accessors: total, ET, 60 ft, trap. Only the trap speed is
    // better when higher. Must be filled before the rows and the legend, which read it.
    best_ = {beats(p.total(), earlier.total, true), beats(p.et[CarFigures::kFinish], earlier.et, true),
             beats(p.et[0], earlier.et60, true), beats(p.trapKmh, earlier.trapKmh, false)};

    auto row = [&](int i, T::Id label, const std::string& you, const std::string& rival, bool best) {
        figures_[static_cast<std::size_t>(i)] = {T::get(label), you, best ? kStar : "", rival};
        figureBest_[static_cast<std::size_t>(i)] = best;
    };
    // Any other winner text counts as a loss.
    won_ = run.winner == "PLAYER";
    outcome_ = GuideTekst::get(won_ ? GuideTekst::YouWon : GuideTekst::YouLost);
    // Without a margin the line only says who won.
    if (!std::isnan(run.margin())) outcome_.append("  ").append(GuideTekst::byMargin(run.margin()));
    figures_[0] = {"", T::get(T::You), "", T::get(T::Rival)};
    row(1, T::ReactionTime, slipFormat::time(p.reaction), slipFormat::time(o.reaction), false);
    row(2, T::Ft60, slipFormat::time(p.et[0]), slipFormat::time(o.et[0]), best_[2]);
    row(3, T::Ft330, slipFormat::time(p.et[1]), slipFormat::time(o.et[1]), false);
    row(4, T::EighthMile, slipFormat::time(p.et[2]), slipFormat::time(o.et[2]), false);
    row(5, T::EighthSpeed, slipFormat::speed(p.eighthKmh, gaugeKmh), slipFormat::speed(o.eighthKmh, gaugeKmh), false);
    row(6, T::Ft1000, slipFormat::time(p.et[3]), slipFormat::time(o.et[3]), false);
    row(7, T::Et, slipFormat::time(p.et[4]), slipFormat::time(o.et[4]), best_[1]);
    row(8, T::Trap, slipFormat::speed(p.trapKmh, gaugeKmh), slipFormat::speed(o.trapKmh, gaugeKmh), best_[3]);
    row(9, T::Total, slipFormat::time(p.total()), slipFormat::time(o.total()), best_[0]);
    row(10, T::Margin, slipFormat::margin(run.margin()), "", false);

    shiftsHeading_ = T::get(T::Shifts);
    shifts_.clear();
    for (const RunShift& s : run.shifts) shifts_.push_back(shiftRow(s));
    // A dash keeps the panel from being blank and the row count at two or more.
    if (shifts_.empty()) shifts_.push_back({"\u2014", "", "", "", ""});
    // The star is explained only when one is shown; an empty legend also takes no row.
    legend_ = anyNewBest() ? std::string(kStar) + " " + T::get(T::NewBest) : std::string();

    panel_ = panel;
    left_ = PlainTextStyle(text, engine::TextAnchor::MiddleLeft);
    right_ = PlainTextStyle(text, engine::TextAnchor::MiddleRight);
    centre_ = PlainTextStyle(text, engine::TextAnchor::MiddleCenter);
    // What the widest texts need, for the font size in draw().
    const std::array<std::string, 1> outcome[] = {{outcome_}};
    figureEms_ = emsPerWidth(figures_, kFigureWidths, kFigureColumns);
    outcomeEms_ = emsPerWidth(outcome, kFull, 1);
    const std::array<std::string, 1> single[] = {{shiftsHeading_}, {legend_}};
    // Back to the plain shares, since the rows just made have empty cost cells.
    shiftWidths_ = kShiftWidthsPlain;
    // The heading and the legend span the panel but share the rows' font, so they limit it too.
    shiftEms_ = std::max(emsPerWidth(shifts_, shiftWidths_, kShiftColumns), emsPerWidth(single, kFull, 1));
    shown_ = true;
}

SlipPanel::ShiftRow SlipPanel::shiftRow(const RunShift& s) {
    char gears[16], rpm[16];
    // Neutral reads "N", as on the race's read-out.
    if (s.from == 0) std::snprintf(gears, sizeof gears, "N\u2192%d", s.to);
    else std::snprintf(gears, sizeof gears, "%d\u2192%d", s.from, s.to);
    // The fraction is cut off, not rounded: 6899.9 reads 6899.
    std::snprintf(rpm, sizeof rpm, "%d", static_cast<int>(s.rpm));
    return {gears, rpm, slipFormat::rating(s.rating), slipFormat::rpmGap(s.rpm), ""};
}

std::string SlipPanel::costText(double seconds) {
    if (std::isnan(seconds)) return "\u2014";
    // A cost is time lost: shown negative; a press better than the band's middle, positive.
    char text[32];
    const double shown = -seconds;
    std::snprintf(text, sizeof text, "%s%.3f s", shown < 0.0 ? "\u2212" : "+", std::abs(shown));
    return text;
}

void SlipPanel::setCosts(const std::vector<double>& seconds) {
    // With no costs the plain shares stay, so no empty column takes up width.
    if (seconds.empty()) return;
    for (std::size_t k = 0; k < shifts_.size() && k < seconds.size(); ++k) shifts_[k][4] = costText(seconds[k]);
    shiftWidths_ = kShiftWidthsCosts;
    const std::array<std::string, 1> single[] = {{shiftsHeading_}, {legend_}};
    // Measured again because both the texts and the shares have changed.
    shiftEms_ = std::max(emsPerWidth(shifts_, shiftWidths_, kShiftColumns), emsPerWidth(single, kFull, 1));
}

// The heading, the shifts and, if there is one, the legend: five shifts with a new best make 7.
// Must agree with the rows draw() places, or the last would leave the panel.
int SlipPanel::shiftRows() const { return 1 + static_cast<int>(shifts_.size()) + (legend_.empty() ? 0 : 1); }

SlipPanel::Layout SlipPanel::layout(float W, float H) const {
    Layout l = compute(W, H, shiftRows());
    const float figuresInner = l.figures.width - 2.0f * l.padding, shiftsInner = l.shifts.width - 2.0f * l.padding;
    // One font serves both panels, so the tighter one decides; the floor of 0.001 avoids dividing
    // by zero when all texts are empty.
    const float byWidth = std::min(figuresInner / std::max(figureEms_, 1e-3f), shiftsInner / std::max(shiftEms_, 1e-3f));
    l.fontSize = std::max(1, std::min(l.fontSize, static_cast<int>(byWidth)));
    return l;
}

void SlipPanel::drawRow(const engine::Rect& panel, const Layout& l, int row, const float* widths, const std::string* cells,
                        int count, bool highlight) {
    float x = panel.x + l.padding;
    const float inner = panel.width - 2.0f * l.padding;
    const float y = panel.y + l.padding + static_cast<float>(row) * l.rowHeight;
    for (int c = 0; c < count; ++c) {
        const float w = widths[c] * inner;
        const std::string& text = cells[c];
        if (!text.empty()) {
            // The first column is left-aligned and the third centred, which is the star among the
            // figures and the rating among the shifts; the rest are right-aligned.
            engine::Style& s = c == 0 ? left_ : c == 2 ? centre_ : right_;
            // Only the player's figure and its star are tinted, not the label or the rival's
            // figure.
            const bool tint = highlight && c > 0 && c < 3;
            if (tint) engine::Gui::setColor(kBestColour);
            engine::Gui::label({x, y, w, l.rowHeight}, text, s);
            // The GUI colour outlasts the label, so it is set back to white for whatever is drawn
            // next.
            if (tint) engine::Gui::setColor(engine::Vec4(1.0f));
        }
        // Advances past empty cells too, keeping later columns in place.
        x += w;
    }
}

void SlipPanel::draw(float W, float H) {
    if (!shown_) return;
    const Layout l = layout(W, H);
    for (engine::Style* s : {&left_, &right_, &centre_}) s->fontSize = l.fontSize;

    engine::Gui::box(l.figures, "", panel_);
    // The outcome at the size its row and the panel's width allow, larger than the figures'
    // where they are held back by their columns.
    const float inner = l.figures.width - 2.0f * l.padding;
    // A copy, because the rows drawn next still need left_ at the smaller size.
    outcome_style_ = left_;
    outcome_style_.fontSize = std::max(1, static_cast<int>(std::min(l.rowHeight * kFontPerRow, inner / std::max(outcomeEms_, 1e-3f))));
    engine::Gui::setColor(won_ ? kWonColour : kLostColour);
    engine::Gui::label({l.figures.x + l.padding, l.figures.y + l.padding, inner, l.rowHeight}, outcome_, outcome_style_);
    engine::Gui::setColor(engine::Vec4(1.0f));
    // Offset by one because the outcome fills row 0, hence the 12 rows of kPanelRows for 11 rows
    // of figures.
    for (int r = 0; r < kFigureRows; ++r)
        drawRow(l.figures, l, r + 1, kFigureWidths, figures_[static_cast<std::size_t>(r)].data(), kFigureColumns,
                figureBest_[static_cast<std::size_t>(r)]);

    engine::Gui::box(l.shifts, "", panel_);
    drawRow(l.shifts, l, 0, kFull, &shiftsHeading_, 1, false);
    // Row 0 is the heading; after the loop r is the first free row, where the legend goes.
    int r = 1;
    for (const ShiftRow& s : shifts_) drawRow(l.shifts, l, r++, shiftWidths_, s.data(), kShiftColumns, false);
    if (!legend_.empty()) {
        engine::Gui::setColor(kBestColour);
        drawRow(l.shifts, l, r, kFull, &legend_, 1, false);
        engine::Gui::setColor(engine::Vec4(1.0f));
    }
}

}  // namespace screens
