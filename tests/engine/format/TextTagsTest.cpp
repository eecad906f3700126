// Fonts, static text and edit text.

#include <gtest/gtest.h>

#include "engine/format/FontTags.h"
#include "engine/format/TextTags.h"
#include "FormatTestUtil.h"

namespace engine::format {
namespace {

using test::BitWriter;
using test::Bytes;
using test::hex;
using test::makeTag;

// A glyph outline: 1-bit fill, move to (x, 0), one horizontal line, end.
Bytes glyph(int8_t x) {
  // Bits for one outline. The header gives 1 fill bit and 0 line bits. A style change with flags
  // 0x03 moves to (x, 0) with 8-bit fields and selects fill style 1. A straight edge follows: its
  // count of 6 gives 8-bit deltas, and its two clear flags make it horizontal with dx 50. Six zero
  // end bits close it, and align pads the 58 bits to 8 bytes.
  return BitWriter().ub(4, 1).ub(4, 0)
      .ub(1, 0).ub(5, 0x03).ub(5, 8).sb(8, x).sb(8, 0).ub(1, 1)
      .ub(1, 1).ub(1, 1).ub(4, 6).ub(1, 0).ub(1, 0).sb(8, 50)
      .ub(1, 0).ub(5, 0).align().bytes();
}

TEST(FontTags, DefineFontOneWithOffsetTable) {
  Bytes g0 = glyph(10), g1 = glyph(-10);
  uint16_t first = 4;
  // Font id 2, then an offset table measured from its own start. The body has no glyph count: the
  // first offset, 4, is two 2-byte entries, and the second is 4 + 8 = 12.
  Bytes body = BitWriter().u16(2).u16(first).u16(uint16_t(first + g0.size())).raw(g0).raw(g1).bytes();
  auto font = readDefineFont(makeTag(TagCode::DefineFont, body));
  ASSERT_TRUE(font) << font.error();
  EXPECT_EQ(font->id, 2);
  ASSERT_EQ(font->glyphs.size(), 2u);
  // Two records per glyph: the move and the edge. The end marker adds none.
  ASSERT_EQ(font->glyphs[1].size(), 2u);
  EXPECT_EQ(font->glyphs[1][0].moveX, -10);
  EXPECT_EQ(font->glyphs[1][1].dx, 50);

  // A first offset of 3 is not a whole number of 2-byte entries, and is refused.
  Bytes oddTable = BitWriter().u16(2).u16(3).bytes();
  EXPECT_FALSE(readDefineFont(makeTag(TagCode::DefineFont, oddTable)));
  // Only the id, with no offset table: a font with no glyphs, not an error.
  Bytes empty = hex("0200");
  auto none = readDefineFont(makeTag(TagCode::DefineFont, empty));
  ASSERT_TRUE(none) << none.error();
  EXPECT_TRUE(none->glyphs.empty());
}

Bytes font2Body(bool wide, bool layout) {
  Bytes g0 = glyph(1), g1 = glyph(2);
  BitWriter w;
  // Wide sets 0x08 and 0x04 together, so offsets and codes widen at once. 0x02 and 0x01 come back
  // as italic and bold.
  uint8_t flags = (layout ? 0x80 : 0) | (wide ? 0x08 | 0x04 : 0) | 0x02 | 0x01;
  w.u16(5).u8(flags).u8(1).u8(4).raw(hex("41726961")).u16(2);
  size_t offsetSize = wide ? 4 : 2;
  // Offsets count from the table's own start, and the table holds three entries. So glyph 0 starts
  // at 6 bytes when narrow or 12 when wide, and the third entry points past both glyphs to the
  // code table.
  uint32_t table = static_cast<uint32_t>(offsetSize * 3);  // two offsets and the code table offset
  auto offset = [&](uint32_t v) { wide ? w.u32(v) : w.u16(uint16_t(v)); };
  offset(table);
  offset(table + uint32_t(g0.size()));
  offset(table + uint32_t(g0.size() + g1.size()));
  w.raw(g0).raw(g1);
  if (wide) w.u16(0x4e2d).u16(0x0041);
  else w.u8('A').u8('B');
  if (layout) {
    // Ascent, descent and leading; 0xfff6 is read back signed, as -10.
    w.u16(900).u16(200).u16(0xfff6);
    w.u16(500).u16(uint16_t(-20));
    // One bounds rectangle per glyph, each with 8-bit fields; then one kerning pair of two codes
    // at the code width and a signed adjustment.
    w.rect(8, 0, 10, 0, 10).rect(8, 0, 20, 0, 20);
    w.u16(1);
    if (wide) w.u16(0x4e2d).u16(0x0041);
    else w.u8('A').u8('B');
    w.u16(uint16_t(-30));
  }
  return w.bytes();
}

TEST(FontTags, DefineFontTwoAndThree) {
  for (bool wide : {false, true}) {
    Bytes body = font2Body(wide, true);
    auto font = readDefineFont(makeTag(wide ? TagCode::DefineFont3 : TagCode::DefineFont2, body));
    ASSERT_TRUE(font) << font.error();
    EXPECT_EQ(font->version, wide ? 3 : 2);
    EXPECT_EQ(font->name, "Aria");
    EXPECT_TRUE(font->italic);
    EXPECT_TRUE(font->bold);
    EXPECT_EQ(font->wideCodes, wide);
    EXPECT_EQ(font->languageCode, 1);
    ASSERT_EQ(font->glyphs.size(), 2u);
    EXPECT_EQ(font->glyphs[1][0].moveX, 2);
    EXPECT_EQ(font->codes, wide ? (std::vector<uint16_t>{0x4e2d, 0x41}) : (std::vector<uint16_t>{'A', 'B'}));
    ASSERT_TRUE(font->layout);
    EXPECT_EQ(font->layout->ascent, 900);
    EXPECT_EQ(font->layout->descent, 200);
    EXPECT_EQ(font->layout->leading, -10);
    EXPECT_EQ(font->layout->advances, (std::vector<int16_t>{500, -20}));
    EXPECT_EQ(font->layout->bounds[1], (Rect{0, 20, 0, 20}));
    ASSERT_EQ(font->layout->kerning.size(), 1u);
    EXPECT_EQ(font->layout->kerning[0].right, wide ? 0x41 : 'B');
    EXPECT_EQ(font->layout->kerning[0].adjustment, -30);
  }
  Bytes noLayout = font2Body(false, false);
  auto font = readDefineFont(makeTag(TagCode::DefineFont2, noLayout));
  ASSERT_TRUE(font) << font.error();
  EXPECT_FALSE(font->layout);
}

TEST(FontTags, DeviceFontsWithoutGlyphs) {
  // No glyphs: the code table offset may be there or not.
  Bytes withOffset = hex("0100 00 00 03 5f736e 0000 0200");
  Bytes withoutOffset = hex("0100 00 00 03 5f736e 0000");
  // With layout and no glyphs, the ascent bytes follow the zero count directly, with no code table
  // offset between. They still read as 900.
  Bytes layoutOnly = hex("0100 80 00 03 5f736e 0000 8403 1401 0000 0000");
  for (const Bytes* body : {&withOffset, &withoutOffset, &layoutOnly}) {
    auto font = readDefineFont(makeTag(TagCode::DefineFont2, *body));
    ASSERT_TRUE(font) << font.error();
    EXPECT_EQ(font->name, "_sn");
    EXPECT_TRUE(font->glyphs.empty());
  }
  auto font = readDefineFont(makeTag(TagCode::DefineFont2, layoutOnly));
  ASSERT_TRUE(font->layout);
  EXPECT_EQ(font->layout->ascent, 900);
}

TEST(FontTags, BrokenGlyphTablesAreRefused) {
  Bytes pastEnd = font2Body(false, false);
  // The narrow body without layout has 11 header bytes, so the low byte of the second glyph offset
  // sits at 13. Setting it to 0xff pushes the offset past the 35-byte tag.
  pastEnd[13] = 0xff;  // second glyph offset beyond the tag
  auto font = readDefineFont(makeTag(TagCode::DefineFont2, pastEnd));
  ASSERT_FALSE(font);
  EXPECT_NE(font.error().find("glyph offset out of range"), std::string::npos) << font.error();

  // An empty name and a glyph count of 65535: the offsets alone would need more bytes than the tag
  // holds.
  Bytes hugeCount = hex("0100 00 00 00 ffff 0000");
  font = readDefineFont(makeTag(TagCode::DefineFont2, hugeCount));
  ASSERT_FALSE(font);
  EXPECT_NE(font.error().find("glyph count exceeds the tag"), std::string::npos) << font.error();
}

TEST(FontTags, InfoNameZonesAndSettings) {
  // Id, a counted name, and flag byte 06, read as italic and bold. Then come 8-bit codes running
  // to the tag's end.
  Bytes info1 = hex("0200 04 41726961 06 4142");
  auto i1 = readDefineFontInfo(makeTag(TagCode::DefineFontInfo, info1));
  ASSERT_TRUE(i1) << i1.error();
  EXPECT_EQ(i1->name, "Aria");
  EXPECT_TRUE(i1->italic);
  EXPECT_TRUE(i1->bold);
  EXPECT_EQ(i1->codes, (std::vector<uint16_t>{'A', 'B'}));
  // The name length of 2 counts a trailing NUL. Flag byte 01 and language 2 follow, then two
  // 16-bit little-endian codes.
  Bytes info2 = hex("0200 02 5800 01 02 2d4e 4100");
  auto i2 = readDefineFontInfo(makeTag(TagCode::DefineFontInfo2, info2));
  ASSERT_TRUE(i2) << i2.error();
  EXPECT_EQ(i2->name, "X");  // the counted NUL is dropped
  EXPECT_EQ(i2->languageCode, 2);
  EXPECT_EQ(i2->codes, (std::vector<uint16_t>{0x4e2d, 0x41}));

  Bytes name = hex("0200 53616e7300 286329203230303100");
  auto n = readDefineFontName(makeTag(TagCode::DefineFontName, name));
  ASSERT_TRUE(n);
  EXPECT_EQ(n->name, "Sans");
  EXPECT_EQ(n->copyright, "(c) 2001");

  // Table hint 1, two glyphs of two zones each (1.0, 0.5), (0, 2).
  Bytes zones = hex("0200 40 02 003c 0038 0000 0040 03 02 003c 0038 0000 0040 01");
  // Flag byte 0x40 holds the hint in its top two bits. Each zone value is a little-endian half
  // float (003c is 1.0). The mask byte after each glyph, 03 and then 01, sets both axes for the
  // first glyph and leaves maskY clear for the second.
  auto z = readDefineFontAlignZones(makeTag(TagCode::DefineFontAlignZones, zones));
  ASSERT_TRUE(z) << z.error();
  EXPECT_EQ(z->csmTableHint, 1);
  ASSERT_EQ(z->zones.size(), 2u);
  EXPECT_EQ(z->zones[0].data, (std::vector<std::pair<float, float>>{{1.0f, 0.5f}, {0.0f, 2.0f}}));
  EXPECT_TRUE(z->zones[0].maskX);
  EXPECT_TRUE(z->zones[0].maskY);
  EXPECT_FALSE(z->zones[1].maskY);

  // Flag byte 0x50 splits into 1 in its top two bits and 2 in the next three. Thickness and
  // sharpness follow as little-endian 32-bit floats, then a zero byte.
  Bytes csm = hex("0300 50 0000803f 000000c0 00");
  auto c = readCsmTextSettings(makeTag(TagCode::CsmTextSettings, csm));
  ASSERT_TRUE(c) << c.error();
  EXPECT_EQ(c->useFlashType, 1);
  EXPECT_EQ(c->gridFit, 2);
  EXPECT_EQ(c->thickness, 1.0f);
  EXPECT_EQ(c->sharpness, -2.0f);
}

TEST(TextTags, StaticTextRecords) {
  BitWriter w;
  // Id 10, bounds and a one-byte empty matrix. Then come 6 bits per glyph index and 9 per advance,
  // which size every glyph entry below.
  w.u16(10).rect(8, 0, 100, 0, 20).u8(0).u8(6).u8(9);
  // Font 3 at 240 twips, colour, x offset 40; two glyphs.
  w.u8(0x80 | 0x08 | 0x04 | 0x01).u16(3).u8(1).u8(2).u8(3).u8(128).u16(40).u16(240).u8(2)
      .ub(6, 5).sb(9, 200).ub(6, 63).sb(9, -1).align();
  // Only a y offset; no glyphs.
  w.u8(0x80 | 0x02).u16(uint16_t(-5)).u8(0);
  // A zero byte ends the records. Within a record the height comes after the x and y offsets. An
  // index of 63 fills the 6-bit field, and -1 uses the sign bit of the 9-bit advance.
  w.u8(0);
  Bytes body = w.bytes();
  auto text = readDefineText(makeTag(TagCode::DefineText2, body));
  ASSERT_TRUE(text) << text.error();
  EXPECT_EQ(text->id, 10);
  EXPECT_EQ(text->version, 2);
  ASSERT_EQ(text->records.size(), 2u);
  const TextRecord& r0 = text->records[0];
  EXPECT_EQ(r0.fontId, 3);
  EXPECT_EQ(r0.color, (Rgba{1, 2, 3, 128}));
  EXPECT_EQ(r0.xOffset, 40);
  EXPECT_FALSE(r0.yOffset);
  EXPECT_EQ(r0.textHeight, 240);
  EXPECT_EQ(r0.glyphs, (std::vector<GlyphEntry>{{5, 200}, {63, -1}}));
  EXPECT_EQ(text->records[1].yOffset, -5);
  // A record without the font flag leaves fontId unset.
  EXPECT_FALSE(text->records[1].fontId);

  // Version 1 colours are RGB; a missing closing zero is tolerated.
  BitWriter w1;
  // Flag 0x84 brings only a three-byte colour, whose alpha reads as 255. One glyph follows with a
  // 1-bit index and a 1-bit advance, and the body stops without the closing zero.
  w1.u16(11).rect(8, 0, 100, 0, 20).u8(0).u8(1).u8(1).u8(0x84).u8(9).u8(8).u8(7).u8(1).ub(1, 1).ub(1, 0).align();
  Bytes body1 = w1.bytes();
  auto text1 = readDefineText(makeTag(TagCode::DefineText, body1));
  ASSERT_TRUE(text1) << text1.error();
  ASSERT_EQ(text1->records.size(), 1u);
  EXPECT_EQ(text1->records[0].color, (Rgba{9, 8, 7, 255}));

  // A glyph index width of 40 bits is refused.
  Bytes wide = BitWriter().u16(1).rect(2, 0, 1, 0, 1).u8(0).u8(40).u8(1).bytes();
  EXPECT_FALSE(readDefineText(makeTag(TagCode::DefineText, wide)));
}

TEST(TextTags, EditText) {
  BitWriter w;
  // 10-bit bound fields, wide enough for -40.
  w.u16(12).rect(10, -40, 400, -40, 200);
  w.u8(0x80 | 0x40 | 0x20 | 0x04 | 0x02 | 0x01).u8(0x80 | 0x20 | 0x08 | 0x02);
  // Font id and font class are both present. Height 240, an RGBA colour and a maximum length of 80
  // follow.
  w.u16(3).str("MyFont").u16(240).u8(0).u8(0).u8(0).u8(255).u16(80);
  // Layout block: align 2 reads as Center, then margins 20 and 30, indent 0 and a signed leading
  // of -2.
  w.u8(2).u16(20).u16(30).u16(0).u16(uint16_t(-2));
  // Two strings: the variable name, which every field has, then the initial text, which only a
  // flag brings in.
  w.str("_root.v").str("<b>hi</b>");
  Bytes body = w.bytes();
  auto e = readDefineEditText(makeTag(TagCode::DefineEditText, body));
  ASSERT_TRUE(e) << e.error();
  EXPECT_EQ(e->id, 12);
  EXPECT_TRUE(e->wordWrap);
  EXPECT_TRUE(e->multiline);
  EXPECT_FALSE(e->password);
  EXPECT_EQ(e->fontId, 3);
  EXPECT_EQ(e->fontClass, "MyFont");
  EXPECT_EQ(e->fontHeight, 240);
  EXPECT_EQ(e->textColor, (Rgba{0, 0, 0, 255}));
  EXPECT_EQ(e->maxLength, 80);
  EXPECT_TRUE(e->hasLayout);
  EXPECT_EQ(e->align, TextAlign::Center);
  EXPECT_EQ(e->rightMargin, 30);
  EXPECT_EQ(e->leading, -2);
  EXPECT_TRUE(e->border);
  EXPECT_TRUE(e->html);
  EXPECT_EQ(e->variableName, "_root.v");
  EXPECT_EQ(e->initialText, "<b>hi</b>");

  // Nothing optional: a bare field with only its variable name.
  Bytes bare = BitWriter().u16(13).rect(2, 0, 1, 0, 1).u8(0).u8(0).str("v").bytes();
  auto b = readDefineEditText(makeTag(TagCode::DefineEditText, bare));
  ASSERT_TRUE(b) << b.error();
  EXPECT_FALSE(b->fontId);
  EXPECT_FALSE(b->initialText);
  EXPECT_EQ(b->variableName, "v");
  // Without the variable name the read fails, and the error names that field.
  Bytes noName = BitWriter().u16(13).rect(2, 0, 1, 0, 1).u8(0).u8(0).bytes();
  auto broken = readDefineEditText(makeTag(TagCode::DefineEditText, noName));
  ASSERT_FALSE(broken);
  EXPECT_NE(broken.error().find("field 'variable name'"), std::string::npos) << broken.error();
}

}  // namespace
}  // namespace engine::format
