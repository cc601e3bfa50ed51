/*
 * Walks a TrueType file's tables and refuses offsets, counts and outlines that would lead a reader
 * outside the data. directory() finds the tables, metrics() checks the counts that index them,
 * cmap() checks the character maps, and glyphHeight() then visits each glyph, recursing through
 * composites. The order matters: u16() and its kin test no bounds and rely on ranges proven by
 * earlier steps. height_ and extent_ keep each finished glyph's result, so a shared component is
 * read once. The first failure stops the walk, with its reason in why_.
 */
#include "engine/resources/font_check.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace engine {

namespace {

// Counted up from the simple glyphs: a composite of simple glyphs is 1, a composite of that one is
// 2.
constexpr int kMaxCompositeDepth = 8;

// off counts from the start of the file, and both numbers mean something only once found is set.
struct Table {
    std::size_t off = 0, len = 0;
    bool found = false;
};

class Checker {
public:
    // Keeps the pointer and the reference, so the data and the string must outlive the checker.
    Checker(const unsigned char* d, std::size_t n, std::string& why) : d_(d), n_(n), why_(why) {}

    bool run() {
        if (!directory() || !metrics() || !cmap()) return false;
        height_.assign(static_cast<std::size_t>(numGlyphs_), kUnknown);
        extent_.assign(static_cast<std::size_t>(numGlyphs_), 0.0);
        for (int g = 0; g < numGlyphs_; ++g)
            if (glyphHeight(g) < 0) return false;
        return true;
    }

private:
    // Both are negative, so h >= 0 means finished, and both differ from the -1 that reports
    // damage.
    static constexpr int kUnknown = -2, kVisiting = -3;

    // Written as a subtraction so that a huge len cannot wrap off + len. With n_ = 100 and off =
    // 90, a len of 10 passes and 11 does not.
    bool has(std::size_t off, std::size_t len) const { return off <= n_ && len <= n_ - off; }
    std::uint32_t u16(std::size_t o) const { return static_cast<std::uint32_t>(d_[o] << 8 | d_[o + 1]); }
    // The narrowing restores the sign: 0xFFFF becomes -1.
    std::int32_t s16(std::size_t o) const { return static_cast<std::int16_t>(u16(o)); }
    std::uint32_t u32(std::size_t o) const { return u16(o) << 16 | u16(o + 2); }
    bool fail(const std::string& why) {
        why_ = why;
        return false;
    }
    // The counterpart of fail() for glyphHeight(), whose failure value is -1.
    int bad(const std::string& why) {
        why_ = why;
        return -1;
    }

    bool directory() {
        if (n_ < 12) return fail("shorter than a font's header");
        const std::uint32_t tag = u32(0);
        if (tag == 0x74746366u) return fail("a font collection");  // 'ttcf'
        if (tag == 0x4f54544fu) return fail("CFF outlines");        // 'OTTO'
        if (tag != 0x00010000u && tag != 0x74727565u) return fail("not a TrueType font");
        const std::size_t tables = u16(4);
        // The header takes 12 bytes and each record 16, with the table's offset at byte 8 of the
        // record and its length at 12.
        if (!has(12, 16 * tables)) return fail("its table directory runs past the end");
        // minLen covers the fixed fields read later without a test, such as the two bytes at 34 in
        // hhea. loca is measured in metrics() once the glyph count is known, and glyf may be empty
        // when no glyph has an outline.
        struct Want {
            const char* tag;
            Table* table;
            std::size_t minLen;
        } want[] = {{"head", &head_, 54}, {"hhea", &hhea_, 36}, {"hmtx", &hmtx_, 4}, {"maxp", &maxp_, 6},
                    {"loca", &loca_, 0},  {"glyf", &glyf_, 0},  {"cmap", &cmap_, 4}};
        for (std::size_t i = 0; i < tables; ++i) {
            const std::size_t rec = 12 + 16 * i;
            for (Want& w : want) {
                if (w.table->found || std::string(reinterpret_cast<const char*>(d_ + rec), 4) != w.tag) continue;
                w.table->found = true;  // the first of a tag is the one read
                w.table->off = u32(rec + 8);
                w.table->len = u32(rec + 12);
                if (!has(w.table->off, w.table->len)) return fail(std::string("table ") + w.tag + " runs past the end");
                if (w.table->len < w.minLen) return fail(std::string("table ") + w.tag + " is too short");
            }
        }
        for (const Want& w : want)
            if (!w.table->found) return fail(std::string("no ") + w.tag + " table");
        return true;
    }

    bool metrics() {
        const std::uint32_t unitsPerEm = u16(head_.off + 18);
        if (unitsPerEm < 16 || unitsPerEm > 16384) return fail("units per em out of range");
        locFormat_ = s16(head_.off + 50);
        if (locFormat_ != 0 && locFormat_ != 1) return fail("unknown glyph location format");
        numGlyphs_ = static_cast<int>(u16(maxp_.off + 4));
        if (numGlyphs_ < 1) return fail("no glyphs");
        const std::size_t longMetrics = u16(hhea_.off + 34);
        if (longMetrics < 1) return fail("no horizontal metrics");
        // The first longMetrics glyphs take 4 bytes each, the rest only 2. With 100 glyphs and 40
        // long entries, hmtx needs 160 + 120 = 280 bytes.
        const std::size_t shortMetrics = longMetrics < static_cast<std::size_t>(numGlyphs_) ? numGlyphs_ - longMetrics : 0;
        if (hmtx_.len < 4 * longMetrics + 2 * shortMetrics) return fail("table hmtx is too short for its glyphs");
        const std::size_t entry = locFormat_ == 0 ? 2 : 4;
        // One entry more than there are glyphs, because a glyph ends where the next begins: 100
        // glyphs in the short format need 202 bytes.
        if (loca_.len < entry * (static_cast<std::size_t>(numGlyphs_) + 1)) return fail("table loca is too short");
        return true;
    }

    // The glyph's outline bytes: [start, end) in the file; start == end for no outline.
    bool span(int g, std::size_t& start, std::size_t& end) {
        const std::size_t i = static_cast<std::size_t>(g);
        // The short format stores half of each offset, hence the doubling.
        const std::size_t a = locFormat_ == 0 ? 2 * u16(loca_.off + 2 * i) : u32(loca_.off + 4 * i);
        const std::size_t b = locFormat_ == 0 ? 2 * u16(loca_.off + 2 * i + 2) : u32(loca_.off + 4 * i + 4);
        // With the glyf table known to lie in the file, b within its length keeps the whole span
        // inside too.
        if (a > b || b > glyf_.len) return fail("glyph " + std::to_string(g) + " lies outside table glyf");
        start = glyf_.off + a;
        end = glyf_.off + b;
        return true;
    }

    // How deep the glyph's composite references go (0: a simple glyph), or -1 when it is
    // damaged: outline data past its end, contours out of order, a reference loop.
    int glyphHeight(int g) {
        // The reference survives the recursion below because height_ is not resized after run()
        // fills it.
        int& h = height_[static_cast<std::size_t>(g)];
        if (h >= 0) return h;
        if (h == kVisiting) return bad("glyph " + std::to_string(g) + " refers to itself");
        std::size_t s = 0, e = 0;
        if (!span(g, s, e)) return -1;
        // A glyph without an outline, such as a space, keeps its extent of 0.
        if (s == e) return h = 0;
        if (e - s < 10) return bad("glyph " + std::to_string(g) + " is cut short");
        const std::int32_t contours = s16(s);
        // A negative contour count marks a composite, which the rest of this method reads.
        if (contours >= 0) return h = simpleGlyph(g, s, e, contours) ? 0 : -1;
        double reach = 0;  // how far from the origin the placed components go
        // Set before descending, so a chain that leads back here is caught: if 5 uses 7 and 7 uses
        // 5, the second visit to 5 finds kVisiting.
        h = kVisiting;
        int deepest = 0;
        std::size_t p = s + 10;
        for (bool more = true; more;) {
            if (p + 4 > e) return bad("glyph " + std::to_string(g) + " has a component cut short");
            const std::uint32_t flags = u16(p);
            const std::uint32_t child = u16(p + 2);
            const std::size_t args = p + 4;
            p = args + ((flags & 1) ? 4 : 2);
            const std::size_t scales = p;
            // One scale for both axes takes 2 bytes, one for each axis 4, a full matrix 8. A
            // component with word arguments and a single scale is 4 + 4 + 2 = 10 bytes long.
            p += (flags & 8) ? 2 : (flags & 64) ? 4 : (flags & 128) ? 8 : 0;
            if (p > e) return bad("glyph " + std::to_string(g) + " has a component cut short");
            double dx, dy, m[4] = {1, 0, 0, 1};
            if (flags & 1) dx = s16(args), dy = s16(args + 2);
            else dx = static_cast<signed char>(d_[args]), dy = static_cast<signed char>(d_[args + 1]);
            // Signed fixed point with 14 fraction bits: 0x4000 is 1.0.
            auto f2dot14 = [&](std::size_t at) { return s16(at) / 16384.0; };
            if (flags & 8) m[0] = m[3] = f2dot14(scales);
            else if (flags & 64) m[0] = f2dot14(scales), m[3] = f2dot14(scales + 2);
            else if (flags & 128)
                for (std::size_t k = 0; k < 4; ++k) m[k] = f2dot14(scales + 2 * k);
            // Without this bit the arguments are point numbers, not offsets, and the reach below
            // could not be worked out from them.
            if (!(flags & 2)) return bad("glyph " + std::to_string(g) + " places a component by points");
            if (child >= static_cast<std::uint32_t>(numGlyphs_))
                return bad("glyph " + std::to_string(g) + " refers to a glyph that is not there");
            // The child is finished first, so its extent_ is ready for the sum below.
            const int below = glyphHeight(static_cast<int>(child));
            if (below < 0) return -1;
            // stb_truetype places a component's points as m * (a x + c y + dx), n * (b x + d y + dy)
            // and stores them in 16 bits: they must fit.
            const double ext = extent_[child];
            const double sx = std::sqrt(m[0] * m[0] + m[1] * m[1]), sy = std::sqrt(m[2] * m[2] + m[3] * m[3]);
            // An upper bound, taking x and y both at the child's full extent. With an extent of
            // 1000, a scale of 0.5 and dx = 200 it is 0.5 * (0.5 * 1000 + 200) = 350.
            reach = std::max({reach, sx * ((std::abs(m[0]) + std::abs(m[2])) * ext + std::abs(dx)),
                              sy * ((std::abs(m[1]) + std::abs(m[3])) * ext + std::abs(dy))});
            if (reach > 32767) return bad("glyph " + std::to_string(g) + " places a component out of range");
            if (below + 1 > deepest) deepest = below + 1;
            more = (flags & 32) != 0;
        }
        if (deepest > kMaxCompositeDepth) return bad("glyph " + std::to_string(g) + " nests too deep");
        // Stored for composites that use this one in turn.
        extent_[static_cast<std::size_t>(g)] = reach;
        return h = deepest;
    }

    // Reads, in file order, the contour ends, the instructions, the flags, all x and then all y.
    // The bounds of each part are proven before it is read, and the reach goes to extent_.
    bool simpleGlyph(int g, std::size_t s, std::size_t e, std::int32_t contours) {
        const std::string name = "glyph " + std::to_string(g);
        const std::size_t ends = s + 10;
        const std::size_t c = static_cast<std::size_t>(contours);
        if (contours == 0) return true;
        // The last 2 bytes are the instruction length, read further down.
        if (ends + 2 * c + 2 > e) return fail(name + " is cut short");
        std::int64_t last = -1, beforeLast = -1;
        for (std::size_t k = 0; k < c; ++k) {
            const std::int64_t end = u16(ends + 2 * k);
            // Each end must exceed the one before, so no contour is empty. Ends 3 and 7 mean two
            // contours of four points, 8 points in all.
            if (end <= last) return fail(name + " has its contours out of order");
            beforeLast = last;
            last = end;
        }
        const std::size_t points = static_cast<std::size_t>(last) + 1;
        std::size_t p = ends + 2 * c;
        // This may step past e; the first test in the flag loop catches that before anything is
        // read.
        p += 2 + u16(p);  // instructions
        std::size_t xBytes = 0, yBytes = 0;
        unsigned flags = 0;
        flags_.clear();
        for (std::size_t i = 0; i < points;) {
            if (p >= e) return fail(name + " has its point flags cut short");
            flags = d_[p++];
            std::size_t count = 1;
            if (flags & 8) {
                if (p >= e) return fail(name + " has its point flags cut short");
                // A repeat byte of 3 makes the flag stand for 4 points.
                count += d_[p++];
            }
            // A run longer than the points left is cut, so flags_ ends with exactly one flag for
            // each point.
            if (count > points - i) count = points - i;
            // A short coordinate takes 1 byte, an unchanged one none, any other 2.
            xBytes += count * ((flags & 2) ? 1 : (flags & 16) ? 0 : 2);
            yBytes += count * ((flags & 4) ? 1 : (flags & 32) ? 0 : 2);
            flags_.insert(flags_.end(), count, static_cast<unsigned char>(flags));
            i += count;
        }
        // Proven here for both axes at once, so the loop below reads without tests.
        if (p + xBytes + yBytes > e) return fail(name + " has its points cut short");
        // The points as stb_truetype reads them (16-bit sums), for how far a composite may move them.
        double reach = 0;
        for (int axis = 0; axis < 2; ++axis) {
            const unsigned shortBit = axis == 0 ? 2 : 4, sameBit = axis == 0 ? 16 : 32;
            std::int32_t v = 0;
            for (unsigned char f : flags_) {
                if (f & shortBit) {
                    // For a short coordinate the same bit is the sign: set adds, clear subtracts.
                    v += (f & sameBit) ? d_[p] : -static_cast<int>(d_[p]);
                    ++p;
                } else if (!(f & sameBit)) {
                    v += s16(p);
                    p += 2;
                }
                // Wraps as a 16-bit store does: 32767 + 1 becomes -32768.
                v = static_cast<std::int16_t>(v);
                reach = std::max(reach, std::abs(static_cast<double>(v)));
            }
        }
        extent_[static_cast<std::size_t>(g)] = reach;
        // stb_truetype looks one point past a contour that starts off the curve: past its
        // own array when that contour is the last point alone.
        if (last - beforeLast == 1 && !(flags & 1)) return fail(name + " ends in a lone point off the curve");
        return true;
    }

    // Every subtable stb_truetype may pick (Unicode, Microsoft Unicode BMP or full).
    bool cmap() {
        const std::size_t count = u16(cmap_.off + 2);
        if (cmap_.len < 4 + 8 * count) return fail("table cmap is cut short");
        bool any = false;
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t rec = cmap_.off + 4 + 8 * i;
            const std::uint32_t platform = u16(rec), encoding = u16(rec + 2);
            if (!(platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10)))) continue;
            any = true;
            // The offset counts from the start of the cmap table, but the subtable is measured
            // against the whole file.
            if (!subtable(cmap_.off + u32(rec + 4))) return false;
        }
        return any ? true : fail("no Unicode character map");
    }

    bool subtable(std::size_t at) {
        if (!has(at, 4)) return fail("a character map lies outside the file");
        const std::uint32_t format = u16(at);
        // At least the 6 header bytes must be there, even when the stored length claims fewer.
        if (format == 0) return has(at, u16(at + 2) > 6 ? u16(at + 2) : 6) ? true : fail("character map cut short");
        if (format == 6) return has(at, 10) && has(at, 10 + 2 * std::size_t{u16(at + 8)}) ? true : fail("character map cut short");
        // The first test proves the 16 header bytes, so the group count at 12 can be read for the
        // second; each group takes 12 bytes.
        if (format == 12 || format == 13)
            return has(at, 16) && has(at, 16 + 12 * std::size_t{u32(at + 12)}) ? true : fail("character map cut short");
        if (format != 4) return fail("a character map of format " + std::to_string(format));
        if (!has(at, 14)) return fail("character map cut short");
        // The file stores twice the segment count.
        const std::size_t segs = u16(at + 6) / 2;
        // 14 bytes of header, four arrays of 2 bytes a segment, and 2 bytes of padding after the
        // first array.
        if (segs < 1 || !has(at, 16 + 8 * segs)) return fail("character map cut short");
        // stb_truetype's binary search trusts these three; they must be the ones the count gives.
        std::size_t range = 1, selector = 0;
        while (range * 2 <= segs) range *= 2, ++selector;
        // range is the largest power of two within segs and selector its exponent. For 39 segments
        // they are 32 and 5, with 7 left over; the first and last are stored doubled.
        if (u16(at + 8) / 2 != range || u16(at + 10) != selector || u16(at + 12) / 2 != segs - range)
            return fail("character map with a bad search header");
        for (std::size_t i = 0; i < segs; ++i) {
            const std::size_t end = u16(at + 14 + 2 * i), start = u16(at + 16 + 2 * segs + 2 * i);
            const std::size_t rangeOffsetAt = at + 16 + 6 * segs + 2 * i;
            const std::size_t offset = u16(rangeOffsetAt);
            // Offset 0 means the glyph is computed without the index array, so there is nothing to
            // bound. An end below start would wrap the subtraction.
            if (offset == 0 || end < start) continue;
            // The offset counts from its own place in the file, and the segment's last character
            // reads furthest: start 65, end 90 and offset 20 reach 20 + 50 = 70 bytes on.
            if (!has(rangeOffsetAt + offset + 2 * (end - start), 2)) return fail("character map points past the end");
        }
        return true;
    }

    const unsigned char* d_;
    std::size_t n_;
    std::string& why_;
    Table head_, hhea_, hmtx_, maxp_, loca_, glyf_, cmap_;
    int locFormat_ = 0, numGlyphs_ = 0;
    // For each glyph kUnknown, kVisiting or the result of glyphHeight().
    std::vector<int> height_;
    std::vector<double> extent_;        // how far each glyph's points reach from the origin
    std::vector<unsigned char> flags_;  // the point flags of the glyph being read
};

}  // namespace

// Only a null pointer is caught here; a size of 0 fails in directory() as too short.
bool checkTrueType(const unsigned char* data, std::size_t size, std::string& why) {
    if (!data) {
        why = "empty";
        return false;
    }
    return Checker(data, size, why).run();
}

}  // namespace engine
