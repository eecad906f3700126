/*
 * Parses the font tags into DefineFont, DefineFontInfo, DefineFontName, DefineFontAlignZones and
 * CsmTextSettings records. readDefineFont hands version 1 to readFont1 and parses versions 2 and 3
 * itself. Both find an offset table, then readGlyphs cuts each glyph's bytes out of it and parses
 * the outline with a reader of its own. Versions 2 and 3 then read their code table from the
 * code-table offset and, when flagged, a layout through readLayout. Counts are checked against the
 * bytes left before their vectors are reserved.
 */
#include "engine/format/FontTags.h"

namespace engine::format {
namespace {

// Reads glyph outlines whose offsets are relative to the start of `table`,
// glyph i running from offsets[i] to offsets[i + 1] (the last to `end`).
void readGlyphs(ByteReader& r, std::span<const uint8_t> table, uint64_t tableOffset,
                const std::vector<uint32_t>& offsets, uint32_t end, DefineFont& font) {
  r.setField("glyph offsets");
  font.glyphs.reserve(offsets.size());
  // Example: offsets {4, 10} with end 20 give glyph 0 the table bytes 4 to 10 and glyph 1 the
  // bytes 10 to 20.
  for (size_t i = 0; i < offsets.size() && r.ok(); ++i) {
    uint32_t from = offsets[i];
    uint32_t to = i + 1 < offsets.size() ? offsets[i + 1] : end;
    if (from > to || to > table.size()) {
      r.fail("glyph offset out of range");
      return;
    }
    // Each glyph gets its own reader over just its bytes, based at tableOffset plus from, so an
    // outline cannot run into the next glyph.
    ByteReader glyph(table.subspan(from, to - from), tableOffset + from);
    glyph.setField("glyph outline");
    auto records = readOutline(glyph);
    // A bad outline copies its error to r under the glyph field and stops the loop; glyphs already
    // read stay in font.
    if (glyph.failed()) {
      r.setField("glyph outline");
      r.fail(glyph.error());
      return;
    }
    font.glyphs.push_back(std::move(records));
  }
}

ParseResult<DefineFont> readFont1(const Tag& tag) {
  ByteReader r = tag.reader();
  DefineFont font;
  r.setField("font id");
  font.id = r.u16();
  // The table starts right after the font id, where the first offset is. The min keeps subspan in
  // range when the id read ran past the end.
  std::span<const uint8_t> table = r.data().subspan(std::min<size_t>(r.position(), r.size()));
  uint64_t tableOffset = r.absolutePosition();
  r.setField("glyph offsets");
  // The first offset tells how long the table is, so how many glyphs.
  std::vector<uint32_t> offsets;
  if (r.remaining() >= 2) {
    uint16_t first = r.u16();
    // Offsets are two bytes each and the first one points just past the table, so it gives the
    // count. A first offset of 6 means 3 glyphs, with 2 more offsets to read. An odd value fails.
    size_t count = first / 2;
    if (first % 2 || !r.canHold(count - (count ? 1 : 0), 2)) {
      r.fail("glyph offset table exceeds the tag");
    } else if (count > 0) {
      offsets.push_back(first);
      for (size_t i = 1; i < count; ++i) offsets.push_back(r.u16());
    }
  }
  // Version 1 has no code table, so the last glyph runs to the end of the tag.
  if (r.ok()) readGlyphs(r, table, tableOffset, offsets, static_cast<uint32_t>(table.size()), font);
  return finishTag(tag, r, std::move(font));
}

FontLayout readLayout(ByteReader& r, size_t glyphCount, bool wideCodes) {
  FontLayout layout;
  r.setField("layout");
  layout.ascent = r.u16();
  layout.descent = r.u16();
  layout.leading = r.s16();
  // The bytes left are checked at three a glyph before the advances and bounds are reserved.
  if (!r.canHold(glyphCount, 3)) {
    r.fail("layout exceeds the tag");
    return layout;
  }
  r.setField("advances");
  layout.advances.reserve(glyphCount);
  for (size_t i = 0; i < glyphCount; ++i) layout.advances.push_back(r.s16());
  r.setField("glyph bounds");
  layout.bounds.reserve(glyphCount);
  for (size_t i = 0; i < glyphCount && r.ok(); ++i) layout.bounds.push_back(readRect(r));
  r.setField("kerning");
  uint16_t kerningCount = r.u16();
  // A kerning record is two codes of one or two bytes each plus a two-byte adjustment, so it takes
  // 4 or 6 bytes.
  size_t recordSize = wideCodes ? 6 : 4;
  if (!r.canHold(kerningCount, recordSize)) {
    r.fail("kerning count exceeds the tag");
    return layout;
  }
  layout.kerning.reserve(kerningCount);
  for (uint16_t i = 0; i < kerningCount; ++i) {
    KerningRecord k;
    k.left = wideCodes ? r.u16() : r.u8();
    k.right = wideCodes ? r.u16() : r.u8();
    k.adjustment = r.s16();
    layout.kerning.push_back(k);
  }
  return layout;
}

}  // namespace

ParseResult<DefineFont> readDefineFont(const Tag& tag) {
  if (tag.code == TagCode::DefineFont) return readFont1(tag);
  ByteReader r = tag.reader();
  DefineFont font;
  font.version = tag.code == TagCode::DefineFont3 ? 3 : 2;
  r.setField("font id");
  font.id = r.u16();
  r.setField("flags");
  uint8_t flags = r.u8();
  bool hasLayout = flags & 0x80;
  font.shiftJis = flags & 0x40;
  font.smallText = flags & 0x20;
  font.ansi = flags & 0x10;
  font.wideOffsets = flags & 0x08;
  font.wideCodes = flags & 0x04;
  font.italic = flags & 0x02;
  font.bold = flags & 0x01;
  r.setField("language code");
  font.languageCode = r.u8();
  r.setField("name");
  uint8_t nameLength = r.u8();
  auto name = r.bytes(nameLength);
  font.name.assign(name.begin(), name.end());
  // Some writers count the name's trailing NUL.
  while (!font.name.empty() && font.name.back() == '\0') font.name.pop_back();
  r.setField("glyph count");
  uint16_t count = r.u16();

  // In versions 2 and 3, offsets count from the start of the offset table, just after the glyph
  // count.
  std::span<const uint8_t> table = r.data().subspan(std::min<size_t>(r.position(), r.size()));
  uint64_t tableOffset = r.absolutePosition();
  size_t offsetSize = font.wideOffsets ? 4 : 2;
  r.setField("glyph offsets");
  if (!r.canHold(count, offsetSize)) r.fail("glyph count exceeds the tag");
  std::vector<uint32_t> offsets;
  if (r.ok()) offsets.reserve(count);
  for (uint16_t i = 0; i < count && r.ok(); ++i) offsets.push_back(font.wideOffsets ? r.u32() : r.u16());
  // The code table offset follows; a font without glyphs may leave it out.
  uint32_t codeTableOffset = static_cast<uint32_t>(r.position() - (table.data() - r.data().data()));
  // With no glyphs, the offset is read only if room is left for it and, when a layout follows, for
  // the layout's 8 fixed bytes: ascent, descent, leading and the kerning count. Otherwise the
  // offset stays at where the offset list ended.
  bool hasCodeOffset = count > 0 || r.remaining() >= offsetSize + (hasLayout ? 8 : 0);
  if (hasCodeOffset) {
    r.setField("code table offset");
    codeTableOffset = font.wideOffsets ? r.u32() : r.u16();
  }
  // The last glyph runs up to the code table offset.
  if (r.ok()) readGlyphs(r, table, tableOffset, offsets, codeTableOffset, font);
  if (r.ok() && count > 0) {
    // Codes start at the code table offset, wherever the glyphs ended.
    ByteReader codes(table, tableOffset);
    codes.setField("code table offset");
    codes.skip(codeTableOffset);
    // r is replaced, so the code table and layout are read from the code table offset, and
    // finishTag gets this reader.
    r = codes;
  }
  r.setField("code table");
  // Codes take one or two bytes each, set by the wide-codes flag.
  if (!r.canHold(count, font.wideCodes ? 2 : 1)) r.fail("code table exceeds the tag");
  if (r.ok()) font.codes.reserve(count);
  for (uint16_t i = 0; i < count && r.ok(); ++i) font.codes.push_back(font.wideCodes ? r.u16() : r.u8());
  if (hasLayout && r.ok()) font.layout = readLayout(r, count, font.wideCodes);
  return finishTag(tag, r, std::move(font));
}

ParseResult<DefineFontInfo> readDefineFontInfo(const Tag& tag) {
  ByteReader r = tag.reader();
  DefineFontInfo info;
  info.version = tag.code == TagCode::DefineFontInfo2 ? 2 : 1;
  r.setField("font id");
  info.fontId = r.u16();
  r.setField("name");
  uint8_t nameLength = r.u8();
  auto name = r.bytes(nameLength);
  info.name.assign(name.begin(), name.end());
  while (!info.name.empty() && info.name.back() == '\0') info.name.pop_back();
  r.setField("flags");
  uint8_t flags = r.u8();
  info.smallText = flags & 0x20;
  info.shiftJis = flags & 0x10;
  info.ansi = flags & 0x08;
  info.italic = flags & 0x04;
  info.bold = flags & 0x02;
  info.wideCodes = flags & 0x01;
  if (info.version == 2) {
    r.setField("language code");
    info.languageCode = r.u8();
  }
  r.setField("code table");
  // The codes fill the rest of the tag. With wide codes, an odd last byte is left unread.
  size_t n = info.wideCodes ? r.remaining() / 2 : r.remaining();
  info.codes.reserve(n);
  for (size_t i = 0; i < n; ++i) info.codes.push_back(info.wideCodes ? r.u16() : r.u8());
  return finishTag(tag, r, std::move(info));
}

ParseResult<DefineFontName> readDefineFontName(const Tag& tag) {
  ByteReader r = tag.reader();
  DefineFontName t;
  r.setField("font id");
  t.fontId = r.u16();
  r.setField("name");
  t.name = std::string(r.cString());
  r.setField("copyright");
  t.copyright = std::string(r.cString());
  return finishTag(tag, r, std::move(t));
}

ParseResult<DefineFontAlignZones> readDefineFontAlignZones(const Tag& tag) {
  ByteReader r = tag.reader();
  DefineFontAlignZones t;
  r.setField("font id");
  t.fontId = r.u16();
  r.setField("table hint");
  // The table hint is the top two bits of the byte.
  t.csmTableHint = static_cast<uint8_t>(r.u8() >> 6);
  r.setField("zone");
  // Zones follow one after another until the tag ends. Each zone is a count of value pairs and
  // then a mask byte.
  while (r.ok() && !r.atEnd()) {
    AlignZone zone;
    uint8_t n = r.u8();
    // Each pair is two 16-bit floats, so four bytes.
    if (!r.canHold(n, 4)) {
      r.fail("zone data exceeds the tag");
      break;
    }
    for (uint8_t i = 0; i < n; ++i) {
      float coordinate = r.f16();
      float range = r.f16();
      zone.data.emplace_back(coordinate, range);
    }
    uint8_t mask = r.u8();
    zone.maskY = mask & 0x02;
    zone.maskX = mask & 0x01;
    // A zone whose reads failed is not kept.
    if (r.ok()) t.zones.push_back(std::move(zone));
  }
  return finishTag(tag, r, std::move(t));
}

ParseResult<CsmTextSettings> readCsmTextSettings(const Tag& tag) {
  ByteReader r = tag.reader();
  CsmTextSettings t;
  r.setField("text id");
  t.textId = r.u16();
  r.setField("flags");
  // Two bit fields share the flags: two bits for the renderer, then three for grid fitting.
  t.useFlashType = static_cast<uint8_t>(r.ub(2));
  t.gridFit = static_cast<uint8_t>(r.ub(3));
  r.setField("thickness");
  t.thickness = r.f32();
  r.setField("sharpness");
  t.sharpness = r.f32();
  return finishTag(tag, r, std::move(t));
}

}  // namespace engine::format
