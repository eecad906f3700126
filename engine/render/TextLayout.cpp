/*
 * Turns text characters into lists of glyph placements that a renderer can draw. layoutStatic
 * walks the records of static text. Font, height, colour and pen position carry over from one
 * record to the next until a record overrides them. layoutEdit builds an optional background box,
 * then breaks the content into lines: flush places and removes the pending items of each line and
 * moves the baseline down. plainFromHtml turns HTML content into the plain string layoutEdit
 * expects. Positions are in the same units as the bounds; kGutter's comment ties 40 of them to 2
 * pixels.
 */
#include "engine/render/TextLayout.h"

#include <algorithm>
#include <cctype>

namespace engine::render {

namespace {

// Decodes one UTF-8 sequence at s[i], advancing i; bad bytes read as
// themselves.
uint32_t nextCodePoint(const std::string& s, size_t& i) {
  // Callers must have i < s.size(). A byte from 0x80 to 0xBF seen as a lead byte gets extra 0 and
  // comes back as its own value.
  uint8_t c = uint8_t(s[i++]);
  int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
  // For example, "é" is 0xC3 0xA9: the lead byte gives extra 1 and cp = 0xC3 & 31 = 3, and the
  // continuation byte makes cp = 3 << 6 | 0x29 = 0xE9.
  uint32_t cp = extra == 3 ? c & 7 : extra == 2 ? c & 15 : extra == 1 ? c & 31 : c;
  for (int k = 0; k < extra; ++k) {
    // A truncated sequence, or one whose next byte is not a continuation byte, gives back the lead
    // byte's value.
    if (i >= s.size() || (uint8_t(s[i]) & 0xC0) != 0x80) return c;
    cp = cp << 6 | (uint8_t(s[i++]) & 0x3F);
  }
  return cp;
}

// Appends the four sides of the rectangle as one closed loop to layer 0, so the shape must already
// have at least one layer. fill and line are the style numbers stored on every edge; layoutEdit
// passes 1 for both after adding exactly one fill and one line style.
void addRect(Shape& s, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint16_t fill, uint16_t line) {
  auto edge = [&](int32_t ax, int32_t ay, int32_t bx, int32_t by) {
    Edge e;
    e.x0 = ax; e.y0 = ay; e.x1 = bx; e.y1 = by;
    e.fill1 = fill;
    e.line = line;
    s.layers[0].edges.push_back(e);
  };
  edge(x0, y0, x1, y0);
  edge(x1, y0, x1, y1);
  edge(x1, y1, x0, y1);
  edge(x0, y1, x0, y0);
}

} // namespace

TextBlock TextLayout::layoutStatic(const format::DefineText& text, const FontLookup& fonts) {
  TextBlock block;
  // The text matrix maps the glyphs' local space into the character's space, and every glyph of
  // the block shares it.
  const Transform matrix{text.matrix.a, text.matrix.b, text.matrix.c, text.matrix.d, double(text.matrix.tx), double(text.matrix.ty)};
  const Font* font = nullptr;
  double height = 0, x = 0, y = 0;
  Rgba color;
  for (const format::TextRecord& r : text.records) {
    // Height changes only together with the font. A record that sets neither keeps both from the
    // records before it.
    if (r.fontId) {
      font = fonts(*r.fontId);
      height = r.textHeight;
    }
    if (r.color) color = {r.color->r, r.color->g, r.color->b, r.color->a};
    if (r.xOffset) x = *r.xOffset;
    if (r.yOffset) y = *r.yOffset;
    for (const format::GlyphEntry& g : r.glyphs) {
      // A glyph with no font, or with an index past the font's table, is not drawn but still moves
      // the pen by its advance.
      if (font && g.index < font->glyphs.size()) {
        // k scales font units to the text height: a height of 240 with emSize 1024 gives k ≈
        // 0.234.
        const double k = height / font->emSize;
        // The product applies the per-glyph scale and pen offset first, then the text matrix.
        block.glyphs.push_back({&font->glyphs[g.index], matrix * Transform{k, 0, 0, k, x, y}, color});
      }
      // x keeps growing across records until a record gives a new xOffset.
      x += g.advance;
    }
  }
  return block;
}

std::string TextLayout::plainFromHtml(const std::string& html) {
  std::string out;
  // Walks the input once: tags are dropped, the six known entities are decoded, and every other
  // byte is copied as is.
  for (size_t i = 0; i < html.size();) {
    if (html[i] == '<') {
      size_t end = html.find('>', i);
      // A '<' with no closing '>' ends the output, and everything from it on is dropped.
      if (end == std::string::npos) break;
      std::string tag = html.substr(i + 1, end - i - 1);
      for (char& c : tag) c = char(std::tolower(uint8_t(c)));
      // The tag name is compared after lowercasing, with any attributes still in it, so "<BR>"
      // breaks a line but "<br class=x>" does not.
      if (tag == "br" || tag == "br/" || tag == "br /" || tag == "/p" || tag == "/li") out += '\n';
      i = end + 1;
    } else if (html[i] == '&') {
      static const std::pair<const char*, char> kEntities[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'},
                                                               {"&quot;", '"'}, {"&apos;", '\''}, {"&nbsp;", ' '}};
      bool matched = false;
      for (const auto& [name, c] : kEntities) {
        size_t n = std::char_traits<char>::length(name);
        // compare clips the length at the end of the string, so an entity cut off by the end of
        // the input does not match.
        if (html.compare(i, n, name) == 0) {
          out += c;
          i += n;
          matched = true;
          break;
        }
      }
      // An unknown entity such as "&copy;" is copied through one byte at a time, starting with its
      // '&'.
      if (!matched) out += html[i++];
    } else {
      out += html[i++];
    }
  }
  // A closing paragraph ends the last line without starting another.
  if (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

TextBlock TextLayout::layoutEdit(const format::DefineEditText& text, const std::string& content, const FontLookup& fonts) {
  TextBlock block;
  const format::Rect& b = text.bounds;
  // The box is filled white and edged with a black hairline around the text bounds. It is built
  // even when no font is found.
  if (text.border) {
    block.hasBox = true;
    block.box.layers.resize(1);
    block.box.layers[0].fills.push_back(FillStyle::solid({255, 255, 255, 255}));
    LineStyle border;
    border.width = 0;  // a hairline
    border.color = {0, 0, 0, 255};
    border.join = JoinStyle::Miter;
    block.box.layers[0].lines.push_back(border);
    addRect(block.box, b.xMin, b.yMin, b.xMax, b.yMax, 1, 1);
    // Called after the edges are added, so the box's bounds cover the rectangle.
    block.box.computeBounds();
  }
  const Font* font = text.fontId ? fonts(*text.fontId) : nullptr;
  // Without a usable embedded font, only the box, if any, comes back.
  if (!font || font->glyphs.empty()) return block;
  const format::Rgba c = text.textColor.value_or(format::Rgba{0, 0, 0, 255});
  const Rgba color{c.r, c.g, c.b, c.a};
  const double size = text.fontHeight;
  const double k = size / font->emSize;
  // Fonts without layout data fall back to 80% of the size above the baseline and 20% below it.
  const double ascent = font->hasLayout ? font->ascent * k : size * 0.8;
  const double descent = font->hasLayout ? font->descent * k : size * 0.2;
  // For example, size 240 with no layout data and leading 40 gives 192 + 48 + 40 = 280 between
  // baselines.
  const double lineHeight = ascent + descent + text.leading + (font->hasLayout ? font->leading * k : 0);
  // A 2-pixel gutter inside the box.
  constexpr double kGutter = 40;
  const double left = b.xMin + kGutter + text.leftMargin;
  const double right = b.xMax - kGutter - text.rightMargin;
  // A box narrower than its gutters and margins gets width 0, and that turns word wrap off below.
  const double width = std::max(0.0, right - left);

  struct Item { int glyph; double advance; uint32_t code; };
  std::vector<Item> line;
  // The first baseline sits one ascent below the top gutter.
  double baseline = b.yMin + kGutter + ascent;
  bool firstLine = true;
  auto advanceOf = [&](int glyph) {
    // A character the font lacks returns -1. It takes a quarter of the size as space but is never
    // drawn.
    if (glyph < 0) return size / 4;  // a missing glyph keeps some room
    if (font->hasLayout && size_t(glyph) < font->advances.size()) return font->advances[size_t(glyph)] * k;
    const Shape& s = font->glyphs[size_t(glyph)];
    // Without an advance table, the glyph's right edge serves as its advance; an empty outline
    // (xMax not past xMin) takes half an em.
    return (s.xMax > s.xMin ? s.xMax : font->emSize / 2) * k;
  };
  // Places the first count pending items as one line at the current baseline and removes them. Any
  // items after them remain to start the next line.
  auto flush = [&](size_t count) {
    double lineWidth = 0;
    size_t n = count;
    // Trailing spaces do not count for alignment.
    while (n > 0 && line[n - 1].code == ' ') --n;
    // Only the width up to the last non-space item counts for alignment, but the spaces are still
    // placed.
    for (size_t i = 0; i < n; ++i) lineWidth += line[i].advance;
    double indent = firstLine ? text.indent : 0;
    double x = left + indent;
    // Right and centre alignment overwrite x, so the first-line indent only shifts left-aligned
    // text.
    if (text.align == format::TextAlign::Right) x = right - lineWidth;
    else if (text.align == format::TextAlign::Center) x = left + (width - lineWidth) / 2;
    for (size_t i = 0; i < count; ++i) {
      if (line[i].glyph >= 0) {
        block.glyphs.push_back({&font->glyphs[size_t(line[i].glyph)], Transform{k, 0, 0, k, x, baseline}, color});
      }
      // Every item moves the pen, drawn or not, so missing glyphs leave a gap.
      x += line[i].advance;
    }
    line.erase(line.begin(), line.begin() + std::ptrdiff_t(count));
    baseline += lineHeight;
    firstLine = false;
  };
  for (size_t i = 0; i < content.size();) {
    uint32_t cp = nextCodePoint(content, i);
    if (cp == '\r' || cp == '\n') {
      // A CR LF pair counts as one line break.
      if (cp == '\r' && i < content.size() && content[i] == '\n') ++i;
      flush(line.size());
      // A single-line field shows only the text before its first line break.
      if (!text.multiline) break;
      continue;
    }
    // Each character's glyph index and advance are worked out once, when the character is
    // appended.
    int glyph = font->glyphFor(uint16_t(cp));
    line.push_back({glyph, advanceOf(glyph), cp});
    if (text.wordWrap && width > 0) {
      double w = firstLine ? text.indent : 0;
      // The line's width is summed again after each character and includes the first-line indent,
      // to match where flush starts the line.
      for (const Item& it : line) w += it.advance;
      // The size check keeps a lone character that is wider than the box on its own line, so the
      // loop does not flush forever.
      if (w > width && line.size() > 1) {
        // Break after the last space, or before this character.
        size_t cut = line.size() - 1;
        // The scan runs from the end, so the cut is after the last space. For example, if "ab cd"
        // overflows on 'd', the space at index 2 gives cut 3: "ab " is flushed and "cd" starts the
        // next line.
        for (size_t j = line.size() - 1; j > 0; --j) {
          if (line[j - 1].code == ' ') {
            cut = j;
            break;
          }
        }
        // With no space in the line, cut is size - 1, so the overflowing character alone moves to
        // the next line.
        flush(cut);
      }
    }
  }
  // Places whatever is left after the last line break.
  if (!line.empty()) flush(line.size());
  return block;
}

} // namespace engine::render
