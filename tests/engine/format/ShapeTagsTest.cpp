/*
 * Builds shape tag bodies bit by bit with BitWriter and checks that the shape readers turn them
 * back into the same styles and records. The record helpers set only the fields one kind of record
 * uses and leave the rest at their defaults, so whole-record equality checks those defaults too.
 * writeEdges and expectedEdges are a pair: the bits one writes must parse into exactly the records
 * the other returns, at whatever fill and line index widths the caller has declared. Further tests
 * cover each DefineShape version, the extended style count, errors naming the broken field, and
 * morph shapes whose end edges are found through an offset.
 */
#include "engine/format/ShapeTags.h"

#include <gtest/gtest.h>

#include "FormatTestUtil.h"

namespace engine::format {
namespace {

using test::BitWriter;
using test::Bytes;
using test::hex;
using test::makeTag;
using Kind = ShapeRecord::Kind;

ShapeRecord moveTo(int32_t x, int32_t y) {
  ShapeRecord r;
  r.kind = Kind::StyleChange;
  r.hasMoveTo = true;
  r.moveX = x;
  r.moveY = y;
  return r;
}
ShapeRecord line(int32_t dx, int32_t dy) {
  ShapeRecord r;
  r.kind = Kind::StraightEdge;
  r.dx = dx;
  r.dy = dy;
  return r;
}
ShapeRecord curve(int32_t cx, int32_t cy, int32_t ax, int32_t ay) {
  ShapeRecord r;
  r.kind = Kind::CurvedEdge;
  r.controlDx = cx;
  r.controlDy = cy;
  r.dx = ax;
  r.dy = ay;
  return r;
}

// Edges every version shares: move to (100, -50) with fill 1 on the right
// and line 1; a general line, a vertical, a horizontal, a curve; the end.
void writeEdges(BitWriter& w, unsigned fillBits, unsigned lineBits) {
  // A non-edge record (flag 0) with the flags move-to 0x01, fill style 1 0x04 and line style 0x08.
  // Then 9-bit move fields holding 100 and -50, then the fill and line indices at the caller's
  // widths.
  w.ub(1, 0).ub(5, 0x01 | 0x04 | 0x08).ub(5, 9).sb(9, 100).sb(9, -50).ub(fillBits, 1).ub(lineBits, 1);
  // Edge, straight, width code 6 meaning 8-bit deltas, and general-line flag 1, so both dx 100 and
  // dy -20 follow.
  w.ub(1, 1).ub(1, 1).ub(4, 6).ub(1, 1).sb(8, 100).sb(8, -20);
  // General flag 0 and vertical flag 1 mean only dy 60 is written, giving line(0, 60).
  w.ub(1, 1).ub(1, 1).ub(4, 6).ub(1, 0).ub(1, 1).sb(8, 60);
  // Vertical flag 0 makes it horizontal, so only dx -100 follows.
  w.ub(1, 1).ub(1, 1).ub(4, 6).ub(1, 0).ub(1, 0).sb(8, -100);
  // Curved edge with width code 5, so four 7-bit deltas follow: control (10, 20), then anchor
  // (-30, -40).
  w.ub(1, 1).ub(1, 0).ub(4, 5).sb(7, 10).sb(7, 20).sb(7, -30).sb(7, -40);
  // All five flags clear is the end record; align pads to a byte because the tag ends there.
  w.ub(1, 0).ub(5, 0).align();
}
std::vector<ShapeRecord> expectedEdges() {
  ShapeRecord first = moveTo(100, -50);
  first.hasFillStyle1 = true;
  first.fillStyle1 = 1;
  first.hasLineStyle = true;
  first.lineStyle = 1;
  return {first, line(100, -20), line(0, 60), line(-100, 0), curve(10, 20, -30, -40)};
}

TEST(ShapeTags, DefineShapeSolidFillAndEdges) {
  BitWriter w;
  // Rect with 10-bit fields holding 0, 200, -100 and 100, which is the order the parsed Rect
  // compares in.
  w.u16(7).rect(10, 0, 200, -100, 100);
  // Version 1 colours are RGB, so the parsed red fill gets alpha 255.
  w.u8(1).u8(0x00).u8(255).u8(0).u8(0);  // one solid red fill
  w.u8(1).u16(40).u8(0).u8(0).u8(255);   // one blue 2-pixel line
  // One bit each for fill and line indices, the widths writeEdges is called with.
  w.ub(4, 1).ub(4, 1);
  writeEdges(w, 1, 1);
  Bytes body = w.bytes();
  auto shape = readDefineShape(makeTag(TagCode::DefineShape, body));
  ASSERT_TRUE(shape) << shape.error();
  EXPECT_EQ(shape->id, 7);
  EXPECT_EQ(shape->version, 1);
  EXPECT_EQ(shape->bounds, (Rect{0, 200, -100, 100}));
  EXPECT_EQ(shape->edgeBounds, shape->bounds);
  ASSERT_EQ(shape->styles.size(), 1u);
  ASSERT_EQ(shape->styles[0].fills.size(), 1u);
  EXPECT_EQ(shape->styles[0].fills[0].kind, FillKind::Solid);
  EXPECT_EQ(shape->styles[0].fills[0].color, (Rgba{255, 0, 0, 255}));
  ASSERT_EQ(shape->styles[0].lines.size(), 1u);
  EXPECT_EQ(shape->styles[0].lines[0].width, 40);
  EXPECT_EQ(shape->styles[0].lines[0].color, (Rgba{0, 0, 255, 255}));
  EXPECT_EQ(shape->records, expectedEdges());
}

TEST(ShapeTags, GradientsAndBitmapFillsWithAlpha) {
  BitWriter w;
  w.u16(2).rect(2, 0, 1, 0, 1);
  // Three fills with RGBA colours. In each matrix, byte 0 clears scale, rotate and the 5-bit
  // translate width, which gives the identity. A gradient packs spread, interpolation and a 4-bit
  // stop count into one byte, followed by ratio-plus-RGBA stops. The bitmap fill's matrix uses
  // 8-bit translations of 20 and -20.
  w.u8(3);
  // Linear: identity matrix, spread reflect (1), interpolation linear (1),
  // two stops.
  w.u8(0x10).u8(0).ub(2, 1).ub(2, 1).ub(4, 2).u8(0).u8(1).u8(2).u8(3).u8(4).u8(255).u8(5).u8(6).u8(7).u8(8);
  // Radial with the reserved spread 3, which reads as pad.
  w.u8(0x12).u8(0).ub(2, 3).ub(2, 0).ub(4, 1).u8(128).u8(9).u8(9).u8(9).u8(9);
  // Clipped bitmap 12 with a translation matrix.
  w.u8(0x41).u16(12).ub(1, 0).ub(1, 0).ub(5, 8).sb(8, 20).sb(8, -20).align();
  // No line styles.
  w.u8(0);
  // A fill index width of 2 covers indices up to 3 for three fills; the very next record is the
  // end, so records stay empty.
  w.ub(4, 2).ub(4, 0).ub(1, 0).ub(5, 0).align();
  Bytes body = w.bytes();
  auto shape = readDefineShape(makeTag(TagCode::DefineShape3, body));
  ASSERT_TRUE(shape) << shape.error();
  const auto& fills = shape->styles[0].fills;
  ASSERT_EQ(fills.size(), 3u);
  EXPECT_EQ(fills[0].kind, FillKind::LinearGradient);
  EXPECT_EQ(fills[0].gradient.spread, SpreadMode::Reflect);
  EXPECT_EQ(fills[0].gradient.interpolation, InterpolationMode::Linear);
  EXPECT_EQ(fills[0].gradient.records,
            (std::vector<GradientRecord>{{0, {1, 2, 3, 4}}, {255, {5, 6, 7, 8}}}));
  EXPECT_EQ(fills[1].kind, FillKind::RadialGradient);
  EXPECT_EQ(fills[1].gradient.spread, SpreadMode::Pad);
  EXPECT_EQ(fills[2].kind, FillKind::ClippedBitmap);
  EXPECT_EQ(fills[2].bitmapId, 12);
  EXPECT_EQ(fills[2].matrix.tx, 20);
  EXPECT_EQ(fills[2].matrix.ty, -20);
  EXPECT_TRUE(shape->records.empty());
}

TEST(ShapeTags, Shape4LineStylesFocalGradientAndNewStyles) {
  BitWriter w;
  // DefineShape4 adds an edge-bounds rect and a flags byte after the bounds. Here 0x05 sets the
  // winding rule and scaling strokes, while 0x02 (used by morphBody) is the non-scaling bit. The
  // trailing 0xff80 after the focal stop is 8.8 fixed: -128 / 256 = -0.5.
  w.u16(3).rect(2, 0, 1, 0, 1).rect(2, -1, 1, -1, 1).u8(0x05);
  // Focal gradient with focal point -0.5.
  w.u8(1).u8(0x13).u8(0).ub(2, 2).ub(2, 0).ub(4, 1).u8(0).u8(1).u8(1).u8(1).u8(1).u16(0xff80);
  // Two LINESTYLE2: square start cap, miter join limit 2.5, no-h-scale,
  // pixel hinting, no close, none end cap, colour; then a round one filled
  // with a solid fill.
  w.u8(2);
  // Width 60, start cap 2 (Square), join 2 (Miter), no fill, noHScale, pixel hinting, 5 reserved
  // bits, noClose, end cap 1 (None). A miter join is followed by a 16-bit limit, 0x0280 = 640 /
  // 256 = 2.5, and then the RGBA colour.
  w.u16(60).ub(2, 2).ub(2, 2).ub(1, 0).ub(1, 1).ub(1, 0).ub(1, 1).ub(5, 0).ub(1, 1).ub(2, 1)
      .u16(0x0280).u8(10).u8(20).u8(30).u8(40);
  // Width 20 with the fill flag and noVScale set. A solid fill style (RGBA 1, 2, 3, 4) stands in
  // place of a colour, and no limit is written since the join is not miter.
  w.u16(20).ub(2, 0).ub(2, 0).ub(1, 1).ub(1, 0).ub(1, 1).ub(1, 0).ub(5, 0).ub(1, 0).ub(2, 0)
      .u8(0x00).u8(1).u8(2).u8(3).u8(4);
  // Index widths: 1 bit for one fill, 2 bits for two lines.
  w.ub(4, 1).ub(4, 2);
  // A style change bringing new styles (one solid fill, no lines), then
  // picking fill 1 with the new 1-bit width, then the end.
  w.ub(1, 0).ub(5, 0x10).align().u8(1).u8(0x00).u8(9).u8(8).u8(7).u8(6).u8(0).ub(4, 1).ub(4, 0);
  // Flag 0x02 selects fill style 0 with a single index bit holding 1, read at the width declared
  // with the new styles. Those styles become styles[1], and records[0].newStyles is expected to be
  // 1.
  w.ub(1, 0).ub(5, 0x02).ub(1, 1);
  w.ub(1, 0).ub(5, 0).align();
  Bytes body = w.bytes();
  auto shape = readDefineShape(makeTag(TagCode::DefineShape4, body));
  ASSERT_TRUE(shape) << shape.error();
  EXPECT_EQ(shape->edgeBounds, (Rect{-1, 1, -1, 1}));
  EXPECT_TRUE(shape->usesFillWindingRule);
  EXPECT_FALSE(shape->usesNonScalingStrokes);
  EXPECT_TRUE(shape->usesScalingStrokes);
  const auto& fill = shape->styles[0].fills.at(0);
  EXPECT_EQ(fill.kind, FillKind::FocalGradient);
  EXPECT_EQ(fill.gradient.spread, SpreadMode::Repeat);
  EXPECT_EQ(fill.gradient.focalPoint, -0.5);
  const auto& lines = shape->styles[0].lines;
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].startCap, CapStyle::Square);
  EXPECT_EQ(lines[0].endCap, CapStyle::None);
  EXPECT_EQ(lines[0].join, JoinStyle::Miter);
  EXPECT_EQ(lines[0].miterLimit, 2.5);
  EXPECT_TRUE(lines[0].noHScale);
  EXPECT_FALSE(lines[0].noVScale);
  EXPECT_TRUE(lines[0].pixelHinting);
  EXPECT_TRUE(lines[0].noClose);
  EXPECT_EQ(lines[0].color, (Rgba{10, 20, 30, 40}));
  EXPECT_TRUE(lines[1].hasFill);
  EXPECT_TRUE(lines[1].noVScale);
  EXPECT_EQ(lines[1].fill.color, (Rgba{1, 2, 3, 4}));
  ASSERT_EQ(shape->styles.size(), 2u);
  EXPECT_EQ(shape->styles[1].fills.at(0).color, (Rgba{9, 8, 7, 6}));
  ASSERT_EQ(shape->records.size(), 2u);
  EXPECT_TRUE(shape->records[0].hasNewStyles);
  EXPECT_EQ(shape->records[0].newStyles, 1);
  EXPECT_TRUE(shape->records[1].hasFillStyle0);
  EXPECT_EQ(shape->records[1].fillStyle0, 1);
}

TEST(ShapeTags, ExtendedStyleCountsFromVersionTwo) {
  // 0xff then a 16-bit count of 256 solid fills.
  BitWriter w;
  // From version 2, 0xff is an escape followed by a 16-bit count, here 256.
  w.u16(1).rect(2, 0, 1, 0, 1).u8(0xff).u16(256);
  // Solid fills whose red component counts up, so fill 255 has red 255.
  for (int i = 0; i < 256; ++i) w.u8(0).u8(uint8_t(i)).u8(0).u8(0);
  // No lines, zero index widths, then the end record.
  w.u8(0).ub(4, 0).ub(4, 0).ub(1, 0).ub(5, 0).align();
  Bytes body = w.bytes();
  auto shape = readDefineShape(makeTag(TagCode::DefineShape2, body));
  ASSERT_TRUE(shape) << shape.error();
  ASSERT_EQ(shape->styles[0].fills.size(), 256u);
  EXPECT_EQ(shape->styles[0].fills[255].color.r, 255);
  // In version 1 the same 0xff is a plain count of 255 (whatever the rest
  // then reads as).
  auto v1 = readDefineShape(makeTag(TagCode::DefineShape, body));
  // Passes if the version 1 read either fails or sees exactly 255 fills.
  EXPECT_TRUE(!v1 || v1->styles[0].fills.size() == 255u);
}

TEST(ShapeTags, BrokenShapesNameTheField) {
  // Fill type 0x20 is not a known style type.
  Bytes unknownFill = BitWriter().u16(1).rect(2, 0, 1, 0, 1).u8(1).u8(0x20).u8(0).u8(0).u8(0).bytes();
  // A count of 60000 fills after the escape, with only one byte left in the tag.
  Bytes hugeCount = BitWriter().u16(1).rect(2, 0, 1, 0, 1).u8(0xff).u16(60000).u8(0).bytes();
  // An edge with width code 15 (17-bit deltas) whose bits stop right after the general-line flag.
  Bytes cutEdges = BitWriter().u16(1).rect(2, 0, 1, 0, 1).u8(0).u8(0).ub(4, 0).ub(4, 0)
      .ub(1, 1).ub(1, 1).ub(4, 15).ub(1, 1).bytes();
  struct Case {
    const char* name;
    Bytes body;
    const char* message;
  };
  const Case cases[] = {
      {"unknown fill type", unknownFill, "field 'fill styles' unknown fill style type"},
      {"fill count beyond the tag", hugeCount, "field 'fill styles' fill style count exceeds the tag"},
      {"edges cut off", cutEdges, "field 'shape records' runs past the end"},
  };
  for (const Case& c : cases) {
    auto shape = readDefineShape(makeTag(TagCode::DefineShape2, c.body));
    ASSERT_FALSE(shape) << c.name;
    EXPECT_NE(shape.error().find(c.message), std::string::npos) << c.name << ": " << shape.error();
  }
}

// Builds a morph shape body of version 1 or 2. zeroOffset writes 0 as the end edges offset and
// leaves the end edges out; offsetIntoStyles writes 3, which falls inside the style arrays.
Bytes morphBody(unsigned version, bool zeroOffset, bool offsetIntoStyles = false) {
  BitWriter styles;
  // One solid morph fill: start colour 255, 0, 0, 255, then end colour 0, 0, 255, 128.
  styles.u8(1).u8(0x00).u8(255).u8(0).u8(0).u8(255).u8(0).u8(0).u8(255).u8(128);
  if (version == 1) {
    // Version 1 line: start and end widths 20 and 40, then start and end RGBA colours.
    styles.u8(1).u16(20).u16(40).u8(1).u8(1).u8(1).u8(1).u8(2).u8(2).u8(2).u8(2);
  } else {
    // Version 2 line: the widths, then start cap 1, join 1 (Bevel), four clear flags, reserved
    // bits, noClose 0 and end cap 1 (None). With no fill flag set, the two colours follow.
    styles.u8(1).u16(20).u16(40).ub(2, 1).ub(2, 1).ub(1, 0).ub(1, 0).ub(1, 0).ub(1, 0).ub(5, 0).ub(1, 0).ub(2, 1)
        .u8(1).u8(1).u8(1).u8(1).u8(2).u8(2).u8(2).u8(2);
  }
  BitWriter start;
  start.ub(4, 1).ub(4, 1);
  // Flags 0x01 | 0x02: move to (10, 10) in 6-bit fields, then fill style 0 at index 1.
  start.ub(1, 0).ub(5, 0x01 | 0x02).ub(5, 6).sb(6, 10).sb(6, 10).ub(1, 1);
  start.ub(1, 1).ub(1, 1).ub(4, 6).ub(1, 1).sb(8, 100).sb(8, 0);
  start.ub(1, 0).ub(5, 0).align();
  BitWriter end;
  // The end edges get zero index widths, since their move record picks no styles.
  end.ub(4, 0).ub(4, 0);
  end.ub(1, 0).ub(5, 0x01).ub(5, 6).sb(6, 20).sb(6, 20);
  end.ub(1, 1).ub(1, 1).ub(4, 6).ub(1, 1).sb(8, 0).sb(8, 100);
  end.ub(1, 0).ub(5, 0).align();

  BitWriter w;
  w.u16(9).rect(8, 0, 100, 0, 100).rect(8, 0, 50, 0, 50);
  if (version == 2) w.rect(8, 1, 99, 1, 99).rect(8, 1, 49, 1, 49).u8(0x02);
  // The offset counts from just after the 32-bit field to the start of the end edges, so it equals
  // the size of the styles plus the start edges.
  uint32_t offset = static_cast<uint32_t>(styles.bytes().size() + start.bytes().size());
  if (zeroOffset) offset = 0;
  if (offsetIntoStyles) offset = 3;
  w.u32(offset).raw(styles.bytes()).raw(start.bytes());
  // With a zero offset, the end edges are left out entirely.
  if (!zeroOffset) w.raw(end.bytes());
  return w.bytes();
}

TEST(ShapeTags, MorphShapesPairStartAndEndEdges) {
  for (unsigned version : {1u, 2u}) {
    Bytes body = morphBody(version, false);
    auto m = readDefineMorphShape(makeTag(version == 2 ? TagCode::DefineMorphShape2 : TagCode::DefineMorphShape, body));
    ASSERT_TRUE(m) << m.error();
    EXPECT_EQ(m->id, 9);
    EXPECT_EQ(m->version, version);
    EXPECT_EQ(m->endBounds, (Rect{0, 50, 0, 50}));
    ASSERT_EQ(m->fills.size(), 1u);
    EXPECT_EQ(m->fills[0].startColor, (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(m->fills[0].endColor, (Rgba{0, 0, 255, 128}));
    ASSERT_EQ(m->lines.size(), 1u);
    EXPECT_EQ(m->lines[0].startWidth, 20);
    EXPECT_EQ(m->lines[0].endWidth, 40);
    EXPECT_EQ(m->lines[0].endColor, (Rgba{2, 2, 2, 2}));
    ASSERT_EQ(m->startRecords.size(), 2u);
    EXPECT_EQ(m->startRecords[1], line(100, 0));
    ASSERT_EQ(m->endRecords.size(), 2u);
    EXPECT_EQ(m->endRecords[0], moveTo(20, 20));
    EXPECT_EQ(m->endRecords[1], line(0, 100));
    if (version == 2) {
      EXPECT_EQ(m->startEdgeBounds, (Rect{1, 99, 1, 99}));
      EXPECT_TRUE(m->usesNonScalingStrokes);
      EXPECT_EQ(m->lines[0].join, JoinStyle::Bevel);
      EXPECT_EQ(m->lines[0].endCap, CapStyle::None);
    }
  }
  // An offset of 0: the start edges take the rest, no end edges.
  Bytes zero = morphBody(1, true);
  auto m = readDefineMorphShape(makeTag(TagCode::DefineMorphShape, zero));
  ASSERT_TRUE(m) << m.error();
  EXPECT_EQ(m->startRecords.size(), 2u);
  EXPECT_TRUE(m->endRecords.empty());
  // An offset that lands inside the styles is refused.
  Bytes bad = morphBody(1, false, true);
  auto broken = readDefineMorphShape(makeTag(TagCode::DefineMorphShape, bad));
  ASSERT_FALSE(broken);
  EXPECT_NE(broken.error().find("end edges offset points into the styles"), std::string::npos) << broken.error();
}

}  // namespace
}  // namespace engine::format
