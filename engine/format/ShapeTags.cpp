/*
 * Parses DefineShape and DefineMorphShape tag bodies from the tag's ByteReader into the structs of
 * ShapeTags.h, and returns them through finishTag as a ParseResult. Style arrays come first: fill
 * styles, then line styles, each led by a count. The bit-packed shape records follow, and a style
 * change among them may append a new StyleSet and re-read the index bit widths. One ByteReader is
 * shared by every helper, and its failed state stops later loops, so a parse ends at the first
 * error with the field name last given to setField. Morph shapes split their record bytes at a
 * stored offset: a start outline on a sub-reader, and an end outline on the rest.
 */
#include "engine/format/ShapeTags.h"

namespace engine::format {
namespace {

// Bit value 0 gives Pad as well, so both 0 and 3 land on the enum's first member.
SpreadMode spreadFromBits(uint32_t v) {
  return v == 1 ? SpreadMode::Reflect : v == 2 ? SpreadMode::Repeat : SpreadMode::Pad;
}
InterpolationMode interpolationFromBits(uint32_t v) {
  return v == 1 ? InterpolationMode::Linear : InterpolationMode::Normal;
}
// For caps and joins alike, 0 and the unused 3 both give Round.
CapStyle capFromBits(uint32_t v) {
  return v == 1 ? CapStyle::None : v == 2 ? CapStyle::Square : CapStyle::Round;
}
JoinStyle joinFromBits(uint32_t v) {
  return v == 1 ? JoinStyle::Bevel : v == 2 ? JoinStyle::Miter : JoinStyle::Round;
}

// Checked before the static_cast in both fill readers, so FillKind never holds an unnamed value;
// on failure it keeps its default, Solid.
bool knownFillKind(uint8_t type) {
  return type == 0x00 || type == 0x10 || type == 0x12 || type == 0x13 || (type >= 0x40 && type <= 0x43);
}

// Version 3 and up store colours as RGBA, earlier versions as RGB. The type byte picks solid,
// gradient, or bitmap data (0x40..0x43).
FillStyle readFillStyle(ByteReader& r, unsigned version) {
  FillStyle f;
  uint8_t type = r.u8();
  if (!knownFillKind(type)) {
    r.fail("unknown fill style type");
    return f;
  }
  f.kind = static_cast<FillKind>(type);
  if (f.kind == FillKind::Solid) {
    f.color = version >= 3 ? readRgba(r) : readRgb(r);
  } else if (isGradient(f.kind)) {
    f.matrix = readMatrix(r);
    f.gradient.spread = spreadFromBits(r.ub(2));
    f.gradient.interpolation = interpolationFromBits(r.ub(2));
    // Four bits, so at most 15 records. The loop also stops once the reader fails, leaving a
    // shorter list.
    unsigned count = r.ub(4);
    f.gradient.records.reserve(count);
    for (unsigned i = 0; i < count && r.ok(); ++i) {
      GradientRecord g;
      g.ratio = r.u8();
      g.color = version >= 3 ? readRgba(r) : readRgb(r);
      f.gradient.records.push_back(g);
    }
    // The focal point follows the records and exists only for type 0x13.
    if (f.kind == FillKind::FocalGradient) f.gradient.focalPoint = r.fixed8();
  } else {
    f.bitmapId = r.u16();
    f.matrix = readMatrix(r);
  }
  return f;
}

// The flag bits LINESTYLE2 and MORPHLINESTYLE2 share; reads the miter
// limit after them when the join asks for it.
template <class Style>
void readLineFlags(ByteReader& r, Style& s) {
  // Sixteen flag bits in all: 2 + 2 + 1 + 1 + 1 + 1 + 5 reserved + 1 + 2.
  s.startCap = capFromBits(r.ub(2));
  s.join = joinFromBits(r.ub(2));
  s.hasFill = r.bit();
  s.noHScale = r.bit();
  s.noVScale = r.bit();
  s.pixelHinting = r.bit();
  r.ub(5);
  s.noClose = r.bit();
  s.endCap = capFromBits(r.ub(2));
  // An 8.8 fixed value, so 0x0300 reads as 3.0. Without a miter join the default of 3 stays.
  if (s.join == JoinStyle::Miter) s.miterLimit = r.u16() / 256.0;
}

LineStyle readLineStyle(ByteReader& r, unsigned version) {
  LineStyle s;
  s.width = r.u16();
  // Only DefineShape4 uses the flagged form. With hasFill, a full fill style takes the place of
  // the colour.
  if (version >= 4) {
    readLineFlags(r, s);
    if (s.hasFill) s.fill = readFillStyle(r, version);
    else s.color = readRgba(r);
  } else {
    s.color = version >= 3 ? readRgba(r) : readRgb(r);
  }
  return s;
}

// Counts are one byte, or 0xff and then two bytes from version 2 on.
uint16_t readStyleCount(ByteReader& r, unsigned version) {
  // Example: byte 0x05 gives 5. Byte 0xff gives 255 in version 1, but from version 2 on it means a
  // u16 follows.
  uint16_t count = r.u8();
  if (count == 0xff && version >= 2) count = r.u16();
  return count;
}

StyleSet readStyleSet(ByteReader& r, unsigned version) {
  StyleSet set;
  r.setField("fill styles");
  uint16_t fills = readStyleCount(r, version);
  // The count passes canHold, with a figure of 3 bytes per fill, before reserve runs. A huge count
  // in a short tag therefore fails rather than being reserved.
  if (!r.canHold(fills, 3)) {
    r.fail("fill style count exceeds the tag");
    return set;
  }
  set.fills.reserve(fills);
  for (uint16_t i = 0; i < fills && r.ok(); ++i) set.fills.push_back(readFillStyle(r, version));
  r.setField("line styles");
  uint16_t lines = readStyleCount(r, version);
  // Same check for line styles, at 5 bytes each. On failure the set returns with the fills already
  // read.
  if (!r.canHold(lines, 5)) {
    r.fail("line style count exceeds the tag");
    return set;
  }
  set.lines.reserve(lines);
  for (uint16_t i = 0; i < lines && r.ok(); ++i) set.lines.push_back(readLineStyle(r, version));
  return set;
}

// Shape records up to the end record. New style arrays are read only for
// shapes of version 2 and later that keep styles (the bit is reserved
// elsewhere).
void readShapeRecords(ByteReader& r, unsigned version, std::vector<StyleSet>* styles,
                      std::vector<ShapeRecord>& out) {
  r.setField("style bit widths");
  unsigned fillBits = r.ub(4);
  unsigned lineBits = r.ub(4);
  r.setField("shape records");
  // One record per pass. The loop ends at the end record (a zero flag field), at kMaxShapeRecords,
  // or when the reader fails.
  while (r.ok()) {
    if (out.size() >= kMaxShapeRecords) {
      r.fail("too many shape records");
      break;
    }
    ShapeRecord rec;
    // A leading 0 bit marks a style change or the end record; a 1 marks an edge.
    if (!r.bit()) {
      unsigned flags = r.ub(5);
      if (flags == 0 || r.failed()) break;
      rec.kind = ShapeRecord::Kind::StyleChange;
      if (flags & 0x01) {
        rec.hasMoveTo = true;
        unsigned bits = r.ub(5);
        rec.moveX = r.sb(bits);
        rec.moveY = r.sb(bits);
      }
      if (flags & 0x02) {
        rec.hasFillStyle0 = true;
        // Index widths are the bit counts read before the records, or after the latest new style
        // set.
        rec.fillStyle0 = static_cast<uint16_t>(r.ub(fillBits));
      }
      if (flags & 0x04) {
        rec.hasFillStyle1 = true;
        rec.fillStyle1 = static_cast<uint16_t>(r.ub(fillBits));
      }
      if (flags & 0x08) {
        rec.hasLineStyle = true;
        rec.lineStyle = static_cast<uint16_t>(r.ub(lineBits));
      }
      // Without a styles vector, or below version 2, the flag is passed over and no arrays are
      // read.
      if ((flags & 0x10) && styles && version >= 2) {
        // Keeps the new index within the uint16 newStyles field.
        if (styles->size() >= 0xffff) {
          r.fail("too many new style arrays");
          break;
        }
        rec.hasNewStyles = true;
        StyleSet set = readStyleSet(r, version);
        // The index is taken before push_back. styles[0] is the initial set, so the first new set
        // gets 1.
        rec.newStyles = static_cast<uint16_t>(styles->size());
        styles->push_back(std::move(set));
        r.setField("style bit widths");
        // New arrays bring new index widths for every record after them.
        fillBits = r.ub(4);
        lineBits = r.ub(4);
        r.setField("shape records");
      }
    } else {
      bool straight = r.bit();
      // Four bits plus 2, so edge deltas use 2 to 17 bits.
      unsigned bits = r.ub(4) + 2;
      if (straight) {
        rec.kind = ShapeRecord::Kind::StraightEdge;
        // With the general-line bit set, both deltas are read. Otherwise a vertical bit picks dy
        // alone or dx alone, and the other stays 0.
        if (r.bit()) {
          rec.dx = r.sb(bits);
          rec.dy = r.sb(bits);
        } else if (r.bit()) {
          rec.dy = r.sb(bits);
        } else {
          rec.dx = r.sb(bits);
        }
      } else {
        rec.kind = ShapeRecord::Kind::CurvedEdge;
        rec.controlDx = r.sb(bits);
        rec.controlDy = r.sb(bits);
        rec.dx = r.sb(bits);
        rec.dy = r.sb(bits);
      }
    }
    // A record whose fields ran into a reader failure is dropped.
    if (r.ok()) out.push_back(rec);
  }
  // Records are bit-packed and may stop mid-byte. align() is called before byte reads resume.
  r.align();
}

// Like readFillStyle, but each colour, matrix, gradient record and focal point comes as a
// start/end pair. Colours are always RGBA.
MorphFillStyle readMorphFillStyle(ByteReader& r) {
  MorphFillStyle f;
  uint8_t type = r.u8();
  if (!knownFillKind(type)) {
    r.fail("unknown fill style type");
    return f;
  }
  f.kind = static_cast<FillKind>(type);
  if (f.kind == FillKind::Solid) {
    f.startColor = readRgba(r);
    f.endColor = readRgba(r);
  } else if (isGradient(f.kind)) {
    f.startMatrix = readMatrix(r);
    f.endMatrix = readMatrix(r);
    f.spread = spreadFromBits(r.ub(2));
    f.interpolation = interpolationFromBits(r.ub(2));
    unsigned count = r.ub(4);
    f.gradient.reserve(count);
    for (unsigned i = 0; i < count && r.ok(); ++i) {
      MorphGradientRecord g;
      g.startRatio = r.u8();
      g.startColor = readRgba(r);
      g.endRatio = r.u8();
      g.endColor = readRgba(r);
      f.gradient.push_back(g);
    }
    if (f.kind == FillKind::FocalGradient) {
      f.startFocalPoint = r.fixed8();
      f.endFocalPoint = r.fixed8();
    }
  } else {
    f.bitmapId = r.u16();
    f.startMatrix = readMatrix(r);
    f.endMatrix = readMatrix(r);
  }
  return f;
}

MorphLineStyle readMorphLineStyle(ByteReader& r, unsigned version) {
  MorphLineStyle s;
  s.startWidth = r.u16();
  s.endWidth = r.u16();
  // DefineMorphShape2 adds the flag bits. A filled line carries no colours, so it returns before
  // reading them.
  if (version >= 2) {
    readLineFlags(r, s);
    if (s.hasFill) {
      s.fill = readMorphFillStyle(r);
      return s;
    }
  }
  s.startColor = readRgba(r);
  s.endColor = readRgba(r);
  return s;
}

}  // namespace

// Version 1 and a null styles vector mean a new-styles flag never reads style arrays.
std::vector<ShapeRecord> readOutline(ByteReader& r) {
  std::vector<ShapeRecord> records;
  readShapeRecords(r, 1, nullptr, records);
  return records;
}

ParseResult<Shape> readDefineShape(const Tag& tag) {
  ByteReader r = tag.reader();
  Shape s;
  // Any other code, DefineShape itself included, is read as version 1.
  switch (tag.code) {
    case TagCode::DefineShape2: s.version = 2; break;
    case TagCode::DefineShape3: s.version = 3; break;
    case TagCode::DefineShape4: s.version = 4; break;
    default: s.version = 1; break;
  }
  r.setField("shape id");
  s.id = r.u16();
  r.setField("bounds");
  s.bounds = readRect(r);
  // edgeBounds repeats bounds unless version 4 supplies its own.
  s.edgeBounds = s.bounds;
  if (s.version == 4) {
    r.setField("edge bounds");
    s.edgeBounds = readRect(r);
    r.setField("flags");
    uint8_t flags = r.u8();
    s.usesFillWindingRule = flags & 0x04;
    s.usesNonScalingStrokes = flags & 0x02;
    s.usesScalingStrokes = flags & 0x01;
  }
  // styles[0] is pushed even if reading it failed. Records are read only while the reader is fine,
  // and finishTag turns any failure into a described error.
  s.styles.push_back(readStyleSet(r, s.version));
  if (r.ok()) readShapeRecords(r, s.version, &s.styles, s.records);
  return finishTag(tag, r, std::move(s));
}

ParseResult<MorphShape> readDefineMorphShape(const Tag& tag) {
  ByteReader r = tag.reader();
  MorphShape m;
  m.version = tag.code == TagCode::DefineMorphShape2 ? 2 : 1;
  r.setField("shape id");
  m.id = r.u16();
  r.setField("start bounds");
  m.startBounds = readRect(r);
  r.setField("end bounds");
  m.endBounds = readRect(r);
  m.startEdgeBounds = m.startBounds;
  m.endEdgeBounds = m.endBounds;
  if (m.version == 2) {
    r.setField("start edge bounds");
    m.startEdgeBounds = readRect(r);
    r.setField("end edge bounds");
    m.endEdgeBounds = readRect(r);
    r.setField("flags");
    uint8_t flags = r.u8();
    m.usesNonScalingStrokes = flags & 0x02;
    m.usesScalingStrokes = flags & 0x01;
  }
  r.setField("end edges offset");
  // The offset counts from base, the byte after this field. An offset larger than what remains
  // fails at once.
  uint32_t offset = r.u32();
  size_t base = r.position();
  if (r.ok() && offset > r.remaining()) r.fail("end edges offset is past the tag");

  r.setField("fill styles");
  // Morph counts always allow the 0xff extension, so version 2 is passed for both tag versions.
  uint16_t fills = readStyleCount(r, 2);
  if (!r.canHold(fills, 4)) r.fail("fill style count exceeds the tag");
  if (r.ok()) m.fills.reserve(fills);
  for (uint16_t i = 0; i < fills && r.ok(); ++i) m.fills.push_back(readMorphFillStyle(r));
  r.setField("line styles");
  uint16_t lines = readStyleCount(r, 2);
  if (!r.canHold(lines, 10)) r.fail("line style count exceeds the tag");
  if (r.ok()) m.lines.reserve(lines);
  for (uint16_t i = 0; i < lines && r.ok(); ++i) m.lines.push_back(readMorphLineStyle(r, m.version));
  // Style errors are reported before the offset is used.
  if (r.failed()) return finishTag(tag, r, std::move(m));

  // The start edges run up to the offset; an offset of 0 (seen in movies
  // with empty end shapes) means they take the rest.
  size_t end = base + offset;
  // Example: base 40, offset 30, and styles ending at 55 give end 70 and a 15-byte start reader.
  // An end before 55 would point into the styles and fails.
  if (offset != 0 && end < r.position()) {
    r.setField("end edges offset");
    r.fail("end edges offset points into the styles");
    return finishTag(tag, r, std::move(m));
  }
  // With offset 0, the start reader takes every remaining byte.
  ByteReader start = r.sub(offset == 0 ? r.remaining() : end - r.position());
  start.setField("start edges");
  m.startRecords = readOutline(start);
  // A failure in the start edges is described with the start reader's field and offset.
  if (start.failed()) return finishTag(tag, start, std::move(m));
  r.setField("end edges");
  // An empty remainder leaves endRecords empty without calling readOutline.
  if (!r.atEnd()) m.endRecords = readOutline(r);
  return finishTag(tag, r, std::move(m));
}

}  // namespace engine::format
