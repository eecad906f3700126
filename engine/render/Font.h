#pragma once

#include <cstdint>
#include <vector>

#include "engine/render/Shape.h"

namespace engine::render {

// An embedded font made ready to draw: one white shape per glyph, on an
// em square of `emSize` units (1024, or 20480 for the later font tag).
struct Font {
  std::vector<Shape> glyphs;
  std::vector<uint16_t> codes;      // one a glyph, when known
  std::vector<int16_t> advances;    // one a glyph, when the font has layout
  double emSize = 1024;
  double ascent = 0, descent = 0, leading = 0;  // em units
  bool hasLayout = false;

  // The glyph for a character code, or -1.
  int glyphFor(uint16_t code) const {
    for (size_t i = 0; i < codes.size(); ++i) {
      if (codes[i] == code) return int(i);
    }
    return -1;
  }
};

} // namespace engine::render
