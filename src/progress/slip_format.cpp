/*
 * Turns race figures into display text, with NaN standing for a figure never reached and shown as
 * a dash. The single-figure formatters handle that case themselves, so logLines can pass a
 * record's values straight through. It builds the whole slip from them, in course order, then adds
 * the margin and one line per shift. Nothing is kept between calls.
 */
#include "progress/slip_format.h"

#include <cmath>
#include <cstdio>

#include "texts/gui_tekst.h"
#include "texts/slip_texts.h"

namespace slipFormat {

namespace {
constexpr const char* kNone = "\u2014";  // em dash
constexpr double kMphFactor = 1.6;       // the read-out's

// The format must consume exactly one double; output beyond 47 characters is cut.
std::string printf1(const char* format, double v) {
    char buf[48];
    std::snprintf(buf, sizeof buf, format, v);
    return buf;
}
}  // namespace

std::string time(double seconds) { return std::isnan(seconds) ? kNone : printf1("%.3f", seconds); }

std::string speedFigure(double kmh, bool gaugeKmh) {
    return std::isnan(kmh) ? kNone : printf1("%.1f", gaugeKmh ? kmh : kmh / kMphFactor);
}

std::string speed(double kmh, bool gaugeKmh) {
    if (std::isnan(kmh)) return kNone;
    return speedFigure(kmh, gaugeKmh) + " " + (gaugeKmh ? GUITekst::kmh() : GUITekst::MPH());
}

std::string margin(double seconds) { return std::isnan(seconds) ? kNone : printf1("%+.3f s", seconds); }

// Floor below and ceil above keep a fractional miss from reading as 0: 7799.5 gives 7799 - 7800 =
// -1, and 8200.0 gives 8200 - 8199 = +1. 8199.9 is still inside and gives 0.
int rpmFromPerfect(float rpm) {
    if (rpm < 7800.0f) return static_cast<int>(std::floor(rpm)) - 7800;
    if (rpm >= 8200.0f) return static_cast<int>(std::ceil(rpm)) - 8199;
    return 0;
}

std::string rpmGap(float rpm) {
    const int gap = rpmFromPerfect(rpm);
    if (gap == 0) return SlipTexts::get(SlipTexts::InBand);
    char buf[48];
    std::snprintf(buf, sizeof buf, "%+d %s", gap, SlipTexts::get(SlipTexts::Rpm));
    return buf;
}

std::string rating(int r) {
    switch (r) {
        case 1: return SlipTexts::get(SlipTexts::Bad);
        case 2: return SlipTexts::get(SlipTexts::Good);
        case 3: return SlipTexts::get(SlipTexts::Perfect);
        default: return {};
    }
}

std::string shift(const RunShift& s) {
    char buf[64];
    // Truncating the rpm agrees with the floor in rpmFromPerfect: 7799.6 prints as 7799 with a gap
    // of -1.
    std::snprintf(buf, sizeof buf, "%d\u2192%d  %d %s  ", s.from, s.to, static_cast<int>(s.rpm),
                  SlipTexts::get(SlipTexts::Rpm));
    return buf + rating(s.rating) + "  " + rpmGap(s.rpm);
}

std::vector<std::string> logLines(const RunRecord& run, bool gaugeKmh) {
    std::vector<std::string> out;
    char buf[160];
    std::snprintf(buf, sizeof buf, "slip: %s, car %d against car %d, winner %s", run.track.c_str(), run.car,
                  run.oponentCar, run.winner.c_str());
    out.emplace_back(buf);
    // Every row reuses buf, which works because emplace_back copies the text into its own string
    // first.
    auto row = [&](const char* label, const std::string& you, const std::string& rival) {
        std::snprintf(buf, sizeof buf, "slip: %-10s %14s %14s", label, you.c_str(), rival.c_str());
        out.emplace_back(buf);
    };
    const CarFigures &p = run.player, &o = run.oponent;
    row("", "YOU", "RIVAL");
    row("R/T", time(p.reaction), time(o.reaction));
    // Labels pair with et by index, so their order must match it and there must be at least kMarks
    // of them.
    const char* marks[] = {"60 ft", "330 ft", "1/8 mile", "1000 ft", "ET"};
    for (int m = 0; m < CarFigures::kMarks; ++m) {
        row(marks[m], time(p.et[static_cast<std::size_t>(m)]), time(o.et[static_cast<std::size_t>(m)]));
        // Index 2 is the 1/8 mile, so its speed follows its time.
        if (m == 2) row("1/8 speed", speed(p.eighthKmh, gaugeKmh), speed(o.eighthKmh, gaugeKmh));
    }
    row("trap", speed(p.trapKmh, gaugeKmh), speed(o.trapKmh, gaugeKmh));
    row("R/T + ET", time(p.total()), time(o.total()));
    out.emplace_back("slip: margin " + margin(run.margin()));
    for (const RunShift& s : run.shifts) out.emplace_back("slip: shift " + shift(s));
    return out;
}

}  // namespace slipFormat
