#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/format/BasicRecords.h"
#include "engine/format/ParseResult.h"
#include "engine/format/ShapeTags.h"
#include "engine/format/Tag.h"

namespace engine::format {

// Records of the font tags: DefineFont 1-3 with glyph outlines, codes and
// layout, DefineFontInfo 1-2, DefineFontName, DefineFontAlignZones and
// CSMTextSettings. Font 1 and 2 outlines are on a 1024-unit em square;
// font 3 on 20480 units.

struct KerningRecord {
  uint16_t left = 0, right = 0;
  int16_t adjustment = 0;
  friend bool operator==(const KerningRecord&, const KerningRecord&) = default;
};

struct FontLayout {
  uint16_t ascent = 0, descent = 0;
  int16_t leading = 0;
  std::vector<int16_t> advances;  // one a glyph
  std::vector<Rect> bounds;       // one a glyph
  std::vector<KerningRecord> kerning;
};

struct DefineFont {
  uint16_t id = 0;
  uint8_t version = 1;
  std::string name;  // versions 2 and 3
  uint8_t languageCode = 0;
  bool shiftJis = false, smallText = false, ansi = false;
  bool wideOffsets = false, wideCodes = false, italic = false, bold = false;
  std::vector<std::vector<ShapeRecord>> glyphs;
  std::vector<uint16_t> codes;  // one a glyph; from DefineFontInfo for version 1
  std::optional<FontLayout> layout;
};

// DefineFontInfo 1-2: name, style and codes for a version 1 font.
struct DefineFontInfo {
  uint16_t fontId = 0;
  uint8_t version = 1;
  std::string name;
  bool smallText = false, shiftJis = false, ansi = false, italic = false, bold = false;
  bool wideCodes = false;
  uint8_t languageCode = 0;  // version 2
  std::vector<uint16_t> codes;
};

struct DefineFontName {
  uint16_t fontId = 0;
  std::string name;
  std::string copyright;
};

struct AlignZone {
  std::vector<std::pair<float, float>> data;  // (alignment coordinate, range)
  bool maskX = false, maskY = false;
  friend bool operator==(const AlignZone&, const AlignZone&) = default;
};

struct DefineFontAlignZones {
  uint16_t fontId = 0;
  uint8_t csmTableHint = 0;  // 0 thin, 1 medium, 2 thick
  std::vector<AlignZone> zones;  // one a glyph
};

struct CsmTextSettings {
  uint16_t textId = 0;
  uint8_t useFlashType = 0;  // 0 normal renderer, 1 advanced
  uint8_t gridFit = 0;       // 0 none, 1 pixel, 2 subpixel
  float thickness = 0, sharpness = 0;
};

ParseResult<DefineFont> readDefineFont(const Tag& tag);
ParseResult<DefineFontInfo> readDefineFontInfo(const Tag& tag);
ParseResult<DefineFontName> readDefineFontName(const Tag& tag);
ParseResult<DefineFontAlignZones> readDefineFontAlignZones(const Tag& tag);
ParseResult<CsmTextSettings> readCsmTextSettings(const Tag& tag);

}  // namespace engine::format
