#pragma once
// The float text of the stored lists, as the platform's XmlSerializer writes and reads it:
// seven significant digits when they read back to the same float, otherwise nine, in
// exponent form when the exponent is at least that precision or below -4 ("0.1",
// "0.333333343", "1E+07", "1E-05", "INF", "-INF", "NaN", "-0"). Reading takes any decimal or
// exponent form with whitespace around it and the invariant culture's "Infinity" and "NaN" in
// any letter case; a number beyond the float range does not read, one too small reads as 0.
#include <string>
#include <string_view>

namespace floattext {

std::string write(float value);
bool read(std::string_view text, float& value);

}  // namespace floattext
