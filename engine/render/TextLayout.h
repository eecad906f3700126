#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/format/TextTags.h"
#include "engine/render/ColorTransform.h"
#include "engine/render/Font.h"
#include "engine/render/Shape.h"
#include "engine/render/Transform.h"

namespace engine::render {

// One glyph to draw: its outline, where (glyph units to the text
// character's space) and in what colour.
struct GlyphPlacement {
  const Shape* glyph = nullptr;
  Transform transform;
  Rgba color;
};

// A laid-out text character: its glyphs, and for edit text the box drawn
// behind them.
struct TextBlock {
  std::vector<GlyphPlacement> glyphs;
  bool hasBox = false;
  Shape box;  // background and border of an edit text, in twips
};

// Places the glyphs of static text (as its records say) and of edit text
// (lines broken at newlines and, with word wrap, at the box's width;
// aligned left, right or centre) using embedded font outlines. Edit text
// without an embedded font would need a device font: it shows its box
// only, for now.
class TextLayout {
public:
  using FontLookup = std::function<const Font*(uint16_t id)>;

  static TextBlock layoutStatic(const format::DefineText& text, const FontLookup& fonts);
  static TextBlock layoutEdit(const format::DefineEditText& text, const std::string& content, const FontLookup& fonts);

  // The text an edit text shows for its HTML: tags dropped, entities
  // decoded, paragraph ends and <br> as newlines.
  static std::string plainFromHtml(const std::string& html);
};

} // namespace engine::render
