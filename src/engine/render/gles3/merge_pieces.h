#pragma once
// A long merged group (a street's scenery, close to a kilometre of it in one buffer) is split
// into pieces along its longest axis, so that a camera draws only the pieces its view reaches:
// the mirror view looking back sees a few of them, the main view none behind it. Each range's
// triangles are sorted by piece (in their own order within a piece), so that pieces next to
// each other that are all drawn still go in one draw call. Small triangles (lamps, trees, a
// start tree's bulbs) go to short pieces, so that their boxes stay tight; larger ones (a
// building's walls) to long pieces, the longest (the road's quads) to one piece at the front.
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/render/gles3/merge_batcher.h"

namespace engine::gles3 {

class Frustum;

namespace pieces {

// Metres along the group's longest axis per short and per long piece; a triangle goes to a
// piece at least twice as long as itself along the axis.
constexpr float kShort = 8.0f, kLong = 64.0f;
constexpr float kLongestUnsplit = 2.0f * kLong;  // groups no longer than this stay whole

// Sorts each range's triangles into pieces and fills the group's piece boxes and the ranges'
// piece starts; leaves a group no longer than kLongestUnsplit as it is.
void split(MergeBatcher::Group& g, const std::vector<MergedVertex>& vertices, std::vector<std::uint32_t>& indices);

// Which of the group's pieces `frustum` may see (all of them for a group not split).
void seen(const MergeBatcher::Group& g, const Frustum& frustum, std::vector<char>& out);

// Calls draw(first index, index count) for each run of neighbouring pieces of `range` that
// are seen (the whole range once for a group not split).
void forEachRun(const MergeBatcher::Range& range, const std::vector<char>& seen,
                const std::function<void(GLsizei, GLsizei)>& draw);

}  // namespace pieces
}  // namespace engine::gles3
