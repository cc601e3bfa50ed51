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
// self-closing root; floats in the shortest text that reads back to the same float ("0.1",
// "5", "1E-08", "INF", "-INF", "NaN", "-0").
//
// Reading is as lenient as that serializer: fields in any order, unknown elements and
// attributes ignored, a missing field left at its zero value, "1"/"0" for booleans, any
// whitespace between elements, with or without the declaration. A wrong root, truncated or
// empty text, or a field that does not parse as its type does not decode.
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
