#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/format/BasicRecords.h"
#include "engine/format/ParseResult.h"
#include "engine/format/Tag.h"

namespace engine::format {

// Records of the text tags: static text (DefineText 1-2) and edit text.

struct GlyphEntry {
  uint32_t index = 0;  // into the font's glyphs
  int32_t advance = 0;
  friend bool operator==(const GlyphEntry&, const GlyphEntry&) = default;
};

struct TextRecord {
  std::optional<uint16_t> fontId;
  std::optional<Rgba> color;
  std::optional<int16_t> xOffset, yOffset;
  uint16_t textHeight = 0;  // set with the font
  std::vector<GlyphEntry> glyphs;
  friend bool operator==(const TextRecord&, const TextRecord&) = default;
};

struct DefineText {
  uint16_t id = 0;
  uint8_t version = 1;  // 2 has alpha in its colours
  Rect bounds;
  Matrix matrix;
  std::vector<TextRecord> records;
};

enum class TextAlign : uint8_t { Left, Right, Center, Justify };

struct DefineEditText {
  uint16_t id = 0;
  Rect bounds;
  bool wordWrap = false, multiline = false, password = false, readOnly = false;
  bool autoSize = false, noSelect = false, border = false, wasStatic = false;
  bool html = false, useOutlines = false;
  std::optional<uint16_t> fontId;
  std::optional<std::string> fontClass;
  uint16_t fontHeight = 0;  // twips, with a font or font class
  std::optional<Rgba> textColor;
  std::optional<uint16_t> maxLength;
  // Layout, when present.
  bool hasLayout = false;
  TextAlign align = TextAlign::Left;
  uint16_t leftMargin = 0, rightMargin = 0, indent = 0;
  int16_t leading = 0;
  std::string variableName;
  std::optional<std::string> initialText;
};

ParseResult<DefineText> readDefineText(const Tag& tag);
ParseResult<DefineEditText> readDefineEditText(const Tag& tag);

}  // namespace engine::format
