#pragma once
// The stored list documents: a list of GameItem or of CarObject as XML text, exactly as the
// platform's standard .NET XmlSerializer writes it into a string (so stores written by
// either side read on the other):
//
//   <?xml version="1.0" encoding="utf-16"?>
//   <ArrayOfGameItem xmlns:xsd="http://www.w3.org/2001/XMLSchema" xmlns:xsi="...">
//     <GameItem>
//       <itemID>0000</itemID>
//       ...
//     </GameItem>
//   </ArrayOfGameItem>
//
// Two-space indentation, "\n" line breaks and none after the last tag; an empty list is the
// self-closing root. Floats as that serializer writes them: seven significant digits when
// they read back to the same float, otherwise nine, in exponent form when the exponent is at
// least that precision or below -4 ("0.1", "5", "0.333333343", "1E+07", "1E-05",
// "3.40282347E+38", "INF", "-INF", "NaN", "-0"). Strings keep every character an XML document
// can hold (carriage return as "&#xD;", so it reads back); NUL, the other control characters
// but tab and line feed, surrogates and malformed UTF-8 become U+FFFD on writing and on
// reading, so no document written is ever malformed.
//
// Reading is as lenient as that serializer: fields in any order, unknown elements and
// attributes ignored, a missing field left at its zero value, "1"/"0" for booleans, any
// whitespace between elements, with or without the declaration, floats in any decimal or
// exponent form. A wrong root, anything but whitespace beside the root (a second list),
// truncated or empty text, or a field that does not parse as its type (an integer beyond
// 32 bits, a float beyond the float range) does not decode.
#include <string>
#include <vector>

#include "progress/game_item.h"

class EncodeDecode {
public:
    static std::string ObjectToString(const std::vector<GameItem>& obj);
    static std::string ObjectToString(const std::vector<CarObject>& obj);

    // Decodes `XMLString` into a new list of the type of `objOut` (passed only to choose the
    // type). Undecodable text gives an empty list and one error line in the log.
    static std::vector<GameItem> StringToObject(const std::string& XMLString,
                                                const std::vector<GameItem>& objOut);
    static std::vector<CarObject> StringToObject(const std::string& XMLString,
                                                 const std::vector<CarObject>& objOut);

    // Decodes without logging; false (and `out` empty) when the text does not decode.
    // `error`, when given, receives a short reason.
    static bool TryStringToObject(const std::string& XMLString, std::vector<GameItem>& out,
                                  std::string* error = nullptr);
    static bool TryStringToObject(const std::string& XMLString, std::vector<CarObject>& out,
                                  std::string* error = nullptr);

    // The float and boolean texts of the documents, shared with the tests.
    static std::string FloatToText(float value);
    static bool TextToFloat(const std::string& text, float& value);
};
