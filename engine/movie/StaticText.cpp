// The static text a clip shows, glyph by glyph, for TextSnapshot: the
// characters come from the codes of the fonts the text records name, the
// places from the records and the text's matrices. Scripts may select
// glyphs; the selection is kept per text object, so that every snapshot
// of a clip sees the same one.

#include <algorithm>
#include <unordered_map>

#include "engine/format/FontTags.h"
#include "engine/format/TextTags.h"
#include "engine/movie/Movie.h"

namespace engine::movie {

namespace {

// The character codes of a font's glyphs, parsed once per call.
class FontCodes {
public:
  explicit FontCodes(const MovieDefinition* definition) : m_definition(definition) {}

  const std::vector<uint16_t>* find(uint16_t id) {
    auto it = m_codes.find(id);
    if (it != m_codes.end()) return &it->second;
    std::vector<uint16_t>& codes = m_codes[id];
    const Character* font = m_definition ? m_definition->dictionary().find(id) : nullptr;
    if (font && font->kind == Character::Kind::Font) {
      if (auto parsed = format::readDefineFont(font->tag)) codes = std::move(parsed->codes);
    }
    return &codes;
  }

private:
  const MovieDefinition* m_definition;
  std::unordered_map<uint16_t, std::vector<uint16_t>> m_codes;
};

void apply(const format::Matrix& m, double& x, double& y) {
  const double nx = m.a * x + m.c * y + m.tx;
  const double ny = m.b * x + m.d * y + m.ty;
  x = nx;
  y = ny;
}

}  // namespace

void Movie::staticGlyphs(script::ClipRef c, std::vector<StaticGlyph>& glyphs) {
  MovieClip* parent = clip(c);
  if (!parent) return;
  for (const std::unique_ptr<DisplayObject>& child : parent->children()) {
    const Character* character = child->character();
    if (!character || character->kind != Character::Kind::Text) continue;
    auto text = format::readDefineText(character->tag);
    if (!text) continue;
    FontCodes fonts(character->definition);
    const std::vector<uint16_t>* codes = nullptr;
    double height = 0, x = 0, y = 0;
    size_t index = 0;
    for (const format::TextRecord& record : text->records) {
      if (record.fontId) {
        codes = fonts.find(*record.fontId);
        height = record.textHeight;
      }
      if (record.xOffset) x = *record.xOffset;
      if (record.yOffset) y = *record.yOffset;
      for (const format::GlyphEntry& entry : record.glyphs) {
        if (codes && entry.index < codes->size()) {
          double gx = x, gy = y;
          apply(text->matrix, gx, gy);
          apply(child->matrix(), gx, gy);
          StaticGlyph glyph;
          glyph.code = (*codes)[entry.index];
          glyph.text = child->id();
          glyph.x = gx / 20;
          glyph.y = gy / 20;
          glyph.height = height / 20;
          glyph.index = index++;
          glyphs.push_back(glyph);
        }
        x += entry.advance;
      }
    }
  }
}

bool Movie::staticGlyphSelected(uint32_t text, size_t index) {
  auto it = m_staticSelection.find(text);
  return it != m_staticSelection.end() && index < it->second.size() && it->second[index];
}

void Movie::selectStaticGlyph(uint32_t text, size_t index, bool selected) {
  if (!selected && !staticGlyphSelected(text, index)) return;
  // The selection of objects gone since is dropped first, so that it does
  // not outlive them.
  std::erase_if(m_staticSelection, [&](const auto& entry) { return !object(script::ClipRef{entry.first}); });
  if (!object(script::ClipRef{text})) return;
  std::vector<bool>& bits = m_staticSelection[text];
  if (bits.size() <= index) bits.resize(index + 1, false);
  bits[index] = selected;
}

}  // namespace engine::movie
