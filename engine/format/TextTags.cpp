/*
 * Decodes the static and edit text tags by reading each body in order with one ByteReader. It
 * names each field before reading it, so a failed read can say where it stopped, and hands the
 * filled record and the reader to finishTag.
 */
#include "engine/format/TextTags.h"

namespace engine::format {

ParseResult<DefineText> readDefineText(const Tag& tag) {
  ByteReader r = tag.reader();
  DefineText t;
  // Only DefineText2 counts as version 2, which makes record colours RGBA instead of RGB.
  t.version = tag.code == TagCode::DefineText2 ? 2 : 1;
  r.setField("text id");
  t.id = r.u16();
  r.setField("bounds");
  t.bounds = readRect(r);
  r.setField("matrix");
  t.matrix = readMatrix(r);
  r.setField("glyph bits");
  unsigned glyphBits = r.u8();
  unsigned advanceBits = r.u8();
  // Failing here clears r.ok(), so the record loop below never starts.
  if (glyphBits > 32 || advanceBits > 32) r.fail("glyph field wider than 32 bits");
  r.setField("text record");
  while (r.ok()) {
    uint8_t flags = r.u8();
    // A zero byte ends the records; so does the end of the tag, which some
    // writers reach without one.
    if (flags == 0 || r.failed()) break;
    TextRecord rec;
    // Flag 0x08 brings a font id here and a text height after the offsets, so both are read under
    // the same bit.
    if (flags & 0x08) rec.fontId = r.u16();
    if (flags & 0x04) rec.color = t.version == 2 ? readRgba(r) : readRgb(r);
    if (flags & 0x01) rec.xOffset = r.s16();
    if (flags & 0x02) rec.yOffset = r.s16();
    if (flags & 0x08) rec.textHeight = r.u16();
    // The count is a single byte, so a record holds at most 255 glyphs.
    uint8_t count = r.u8();
    rec.glyphs.reserve(count);
    for (uint8_t i = 0; i < count && r.ok(); ++i) {
      GlyphEntry g;
      g.index = r.ub(glyphBits);
      g.advance = r.sb(advanceBits);
      rec.glyphs.push_back(g);
    }
    // Glyph entries are bit-packed, and the next record's flags start on a whole byte.
    r.align();
    // A record cut short by a failed read is dropped rather than kept half-filled.
    if (r.ok()) t.records.push_back(std::move(rec));
    if (r.atEnd()) break;
  }
  return finishTag(tag, r, std::move(t));
}

ParseResult<DefineEditText> readDefineEditText(const Tag& tag) {
  ByteReader r = tag.reader();
  DefineEditText t;
  r.setField("text id");
  t.id = r.u16();
  r.setField("bounds");
  t.bounds = readRect(r);
  r.setField("flags");
  uint8_t flags1 = r.u8();
  uint8_t flags2 = r.u8();
  bool hasText = flags1 & 0x80;
  t.wordWrap = flags1 & 0x40;
  t.multiline = flags1 & 0x20;
  t.password = flags1 & 0x10;
  t.readOnly = flags1 & 0x08;
  bool hasTextColor = flags1 & 0x04;
  bool hasMaxLength = flags1 & 0x02;
  bool hasFont = flags1 & 0x01;
  bool hasFontClass = flags2 & 0x80;
  t.autoSize = flags2 & 0x40;
  t.hasLayout = flags2 & 0x20;
  t.noSelect = flags2 & 0x10;
  t.border = flags2 & 0x08;
  t.wasStatic = flags2 & 0x04;
  t.html = flags2 & 0x02;
  t.useOutlines = flags2 & 0x01;
  if (hasFont) {
    r.setField("font id");
    t.fontId = r.u16();
  }
  if (hasFontClass) {
    r.setField("font class");
    t.fontClass = std::string(r.cString());
  }
  // The height follows either a font id or a font class.
  if (hasFont || hasFontClass) {
    r.setField("font height");
    t.fontHeight = r.u16();
  }
  if (hasTextColor) {
    r.setField("text color");
    t.textColor = readRgba(r);
  }
  if (hasMaxLength) {
    r.setField("max length");
    t.maxLength = r.u16();
  }
  if (t.hasLayout) {
    r.setField("layout");
    uint8_t align = r.u8();
    // Values above 3 fall back to Left.
    t.align = align <= 3 ? static_cast<TextAlign>(align) : TextAlign::Left;
    t.leftMargin = r.u16();
    t.rightMargin = r.u16();
    t.indent = r.u16();
    t.leading = r.s16();
  }
  r.setField("variable name");
  // The variable name is read in every tag, unlike the optional fields before it.
  t.variableName = std::string(r.cString());
  if (hasText) {
    r.setField("initial text");
    t.initialText = std::string(r.cString());
  }
  return finishTag(tag, r, std::move(t));
}

}  // namespace engine::format
