#pragma once
// A long merged group (a street's scenery, close to a kilometre of it in one buffer) is split
// into pieces along its longest axis, so that a camera draws only the pieces its view reaches:
// the mirror view looking back sees a few of them, the main view none behind it. Each range's
// triangles are sorted by piece (in their own order within a piece), so that pieces next to
// each other that are all drawn still go in one draw call. Small triangles (lamps, trees, a
// start tree's bulbs) go to short pieces, so that their boxes stay tight; larger ones (a
// building's walls) to long pieces, the longest (the road's quads) to one piece at the front.
//
// Far away, the plain-coloured pieces (no picture whose coordinates a moved corner would
// stretch) are drawn from coarser index lists over the same vertices: the corners within one
// cell of a grid (same colour and surface, normals facing the same main direction) are made
// one, and triangles left with no area are dropped. A piece takes the coarsest list whose
// largest move, seen through the fog (which fades the difference with the distance), stays
// under half a pixel's worth of full contrast.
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
// Cells of the coarser lists, metres; level k > 0 uses kCells[k - 1].
constexpr float kCells[] = {0.25f, 0.5f, 1.0f, 2.0f};
constexpr int kLevels = 1 + static_cast<int>(std::size(kCells));
// The largest move a coarse list may show: pixels times what the fog leaves of the contrast.
constexpr float kVisiblePixels = 0.5f;

// Sorts each range's triangles into pieces, fills the group's piece boxes and the ranges'
// piece starts, and appends the coarser lists of the plain-coloured ranges to `indices`;
// leaves a group no longer than kLongestUnsplit as it is.
void split(MergeBatcher::Group& g, const std::vector<MergedVertex>& vertices, std::vector<std::uint32_t>& indices);

// What a camera needs to choose the pieces and their lists.
struct Eye {
    const Frustum* frustum = nullptr;
    Vec3 position{0.0f}, forward{0, 0, 1};
    float focalPixels = 1.0f;  // pixels of one metre seen square-on from one metre
    float fogDensity = 0.0f;
    float visiblePixels = kVisiblePixels;  // the largest move a coarse list may show
};
// Per piece: -1 out of view, else the level to draw it at (all 0 for a group not split).
void choose(const MergeBatcher::Group& g, const Eye& eye, std::vector<signed char>& out);

// Calls draw(first index, index count) for each run of neighbouring pieces of `range` drawn
// from the same list (the whole range once for a group not split).
void forEachRun(const MergeBatcher::Range& range, const std::vector<signed char>& level,
                const std::function<void(GLsizei, GLsizei)>& draw);

}  // namespace pieces
}  // namespace engine::gles3
