#pragma once

#include <array>
#include <string>

#include "view/format.h"

namespace vh::view {

/// Each CP437 byte's glyph as text and as HTML text (escaped) in one
/// character set, made once: a large file has millions of cells. Outside
/// ASCII a glyph is "?" in text (a no-break space a blank) and a character
/// reference in HTML.
struct GlyphTable {
  std::array<std::string, 256> text;
  std::array<std::string, 256> html;
};

/// The table of a character set.
const GlyphTable& Glyphs(Charset charset);

}  // namespace vh::view
