#pragma once
// The time slip on the result screen: both cars' figures side by side (R/T, 60 ft to the
// finish, 1/8-mile and trap speed, R/T + ET, the margin at the line) and the player's
// upshifts, with a star where a figure beats the player's best for the car and track, under
// a line that says who won and by how much ("YOU WON  BY 0.123 s"), in the space the result
// screen's controls leave free. Every text is made once, when the slip is set, so a repaint
// allocates nothing.
#include <array>
#include <string>
#include <vector>

#include "engine/gui/gui.h"
#include "progress/run_record.h"

namespace screens {

class SlipPanel {
public:
    static constexpr int kFigureRows = 11;    // heading and ten figures
    static constexpr int kPanelRows = kFigureRows + 1;  // under the outcome's line
    static constexpr int kFigureColumns = 4;  // label, player, star, rival
    static constexpr int kShiftColumns = 5;   // gears, rpm, rating, distance from the band, cost

    struct Layout {
        engine::Rect figures, shifts;  // the two panels
        float rowHeight = 0.0f;
        float padding = 0.0f;
        int fontSize = 0;
    };
    // Where the panels go on a W x H screen, for `shiftRows` rows of the shifts panel.
    static Layout compute(float W, float H, int shiftRows);
    // On a tall screen (W < H), the strip under the headline kept for the notices.
    static engine::Rect noticeStrip(float W, float H);

    // `earlier`: the player's bests for the car and track before this run.
    void set(const RunRecord& run, const RunBests& earlier, bool gaugeKmh, const engine::Style& text,
             const engine::Style& panel);
    bool shown() const { return shown_; }
    // What each upshift cost (race/shift_costs.h; the launch first): "−0.118 s" beside it,
    // "—" where none could be worked out.
    void setCosts(const std::vector<double>& seconds);
    static std::string costText(double seconds);
    // One upshift's texts: gears, rpm, rating, distance from the band, and no cost yet.
    using ShiftRow = std::array<std::string, kShiftColumns>;
    static ShiftRow shiftRow(const RunShift& s);
    const std::vector<ShiftRow>& shiftTexts() const { return shifts_; }
    // The layout for this slip's texts: the rows of its shifts and a font small enough for
    // the widest text of every column.
    Layout layout(float W, float H) const;
    void draw(float W, float H);

    // Which of the player's figures beat an earlier best: R/T + ET, ET, 60 ft, trap speed.
    bool newBestTotal() const { return best_[0]; }
    bool newBestEt() const { return best_[1]; }
    bool newBest60() const { return best_[2]; }
    bool newBestTrap() const { return best_[3]; }
    bool anyNewBest() const { return best_[0] || best_[1] || best_[2] || best_[3]; }
    // The line at the top of the figures: "YOU WON  BY 0.123 s", "YOU LOST  BY 0.456 s".
    const std::string& outcomeText() const { return outcome_; }

private:
    using FigureRow = std::array<std::string, kFigureColumns>;
    void drawRow(const engine::Rect& panel, const Layout& l, int row, const float* widths, const std::string* cells,
                 int count, bool highlight);

    int shiftRows() const;

    bool shown_ = false;
    float figureEms_ = 1.0f, shiftEms_ = 1.0f, outcomeEms_ = 1.0f;  // ems of width the widest texts need per unit width
    std::array<bool, 4> best_{};
    std::array<FigureRow, kFigureRows> figures_;
    std::array<bool, kFigureRows> figureBest_{};
    std::string outcome_, shiftsHeading_, legend_;
    bool won_ = false;
    std::vector<ShiftRow> shifts_;
    const float* shiftWidths_ = nullptr;  // the shift columns' shares, with or without the costs
    engine::Style panel_, left_, right_, centre_, outcome_style_;
};

}  // namespace screens
