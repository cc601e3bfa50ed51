#pragma once
// Checks a TrueType font file before stb_truetype reads it. stb_truetype trusts every offset
// and count in the file, so a cut or damaged font makes it read far outside the file. This
// walks the same structures it will walk (table directory, head, hhea, hmtx, maxp, loca,
// every glyph's outline and composite references, the Unicode cmap subtables) and accepts
// the file only when each read stays inside it. Single fonts with TrueType outlines only
// (no collections, no CFF).
#include <cstddef>
#include <string>

namespace engine {

// True when stb_truetype can read the font in `data` safely; else false with `why` set.
bool checkTrueType(const unsigned char* data, std::size_t size, std::string& why);

}  // namespace engine
