#pragma once
// Shared drawing recipes for the GUI pictures: glossy buttons, panels, arrows and icons.
#include "common/raster.h"

namespace assetgen {

// A rounded button face with a vertical gradient, a light rim and a soft shadow;
// `state` 0 normal, 1 hover (brighter), 2 active (pressed: darker, inset).
Image buttonFace(int w, int h, Color base, int state, float radius);
// A dark translucent panel with a thin light border.
Image panel(int w, int h, Color base, float alpha, float radius, Color border);
// Arrow button: a disc with a chevron pointing left (dir -1) or right (dir 1).
Image arrowButton(int size, int dir, Color base, int state);
// A tall arrow tab for the garage (w x h).
Image tallArrow(int w, int h, int dir, Color base, int state);
Image gearIcon(int size, Color base, int state);
Image lampPicture(int size, Color lamp);
Image padlock(int size);
Image checkMark(int size);
// Gradient bar (vertical), for the power bars.
Image bar(int w, int h, Color top, Color bottom);
Image swatch(int w, int h, Color paint, int state);

}  // namespace assetgen
