#pragma once
// How big a caption is in a skin's TrueType font, and the largest font size (up to the
// style's) at which it fits a box: the GUI draws a caption that would run out of its
// control smaller instead. The measure follows the GL drawer's text layout: advances from
// the font's horizontal metrics, lines at the font's line height, breaks at line feeds and,
// for word-wrapped styles, at the last space that keeps a line inside the width.
#include <string>
#include <string_view>

namespace engine {

struct TextSize {
    float width = 0.0f;   // the widest line
    float height = 0.0f;  // all lines
};

struct Rect;
struct Style;

class TextFit {
public:
    // The box a caption must fit in: the control less its padding, and on a picture, clear
    // of the picture's rounded ends (0.3 of its height on each side at the least).
    static void captionBox(const Rect& control, const Style& style, float& width, float& height);
    // `font` is a resource path without extension ("fonts/DejaVuSans"); the bold face is the
    // same path with "-Bold". The faces are the drawer's (FontFace::forSkin): a font that
    // cannot be used measures as the built-in face it is then drawn in.
    static TextSize measure(std::string_view font, bool bold, std::string_view text, int pixelSize, bool wrap,
                            float wrapWidth);
    // `size` when the text fits width x height at it, else the largest smaller size that
    // fits (at least 1).
    static int fitSize(std::string_view font, bool bold, std::string_view text, int size, float width, float height,
                       bool wrap);
};

}  // namespace engine
