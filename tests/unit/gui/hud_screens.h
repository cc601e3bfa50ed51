#pragma once
// The race overlay's rectangles on the two common landscape screens, worked out by hand
// from the overlay's fractions of W. Shared by the layout's unit test and the race scene's
// test of what is drawn where.
#include "engine/gui/gui.h"

struct HudScreen {
    int W, H;
    engine::Rect pause, resume, quitBox, yes, no, startedEarlier, restart;
    engine::Rect up, down, gauge, light, readout, countdown;
    engine::Vec2 pivot;
    int dialogFont, readoutFont;
    engine::Rect loading;  // the loading label while the result screen loads
    int loadingFont;
};

inline const HudScreen kHudScreens[] = {
    {1280, 720,
     {0, 0, 128, 128}, {492.8f, 286.4f, 294.4f, 147.2f},
     {356.48f, 198.72f, 567.04f, 230.4f},
     {400.384f, 310.08f, 199.68f, 99.84f}, {679.936f, 310.08f, 199.68f, 99.84f},
     {202.24f, 218.56f, 875.52f, 282.88f}, {424, 307.8528f, 432, 148.992f},
     {729.6f, 464, 256, 256}, {294.4f, 464, 256, 256}, {512, 464, 256, 256},
     {624, 620, 32, 32}, {1170.176f, 0, 99.84f, 99.84f}, {540.16f, 144, 199.68f, 199.68f},
     {640, 592}, 64, 89,
     {576, 330, 128, 25.6f}, 64},
    {1920, 1080,
     {0, 0, 192, 192}, {739.2f, 429.6f, 441.6f, 220.8f},
     {534.72f, 298.08f, 850.56f, 345.6f},
     {600.576f, 465.12f, 299.52f, 149.76f}, {1019.904f, 465.12f, 299.52f, 149.76f},
     {303.36f, 327.84f, 1313.28f, 424.32f}, {636, 461.7792f, 648, 223.488f},
     {1094.4f, 696, 384, 384}, {441.6f, 696, 384, 384}, {768, 696, 384, 384},
     {936, 930, 48, 48}, {1755.264f, 0, 149.76f, 149.76f}, {810.24f, 216, 299.52f, 299.52f},
     {960, 888}, 96, 134,
     {864, 510, 192, 38.4f}, 96},
};
