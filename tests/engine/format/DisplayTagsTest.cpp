/*
 * Checks the display-list tag readers against hand-built bodies. Each case writes a body with
 * BitWriter and wraps it in a Tag through makeTag, with a code and a movie version. The tag goes
 * to readPlaceObject or readRemoveObject; a bare filter list goes to readFilterList over a
 * ByteReader. Good reads are compared with an expected struct, and broken bodies must fail with a
 * message naming the tag, its offset and the field that ran short.
 */
#include "engine/format/DisplayTags.h"

#include <gtest/gtest.h>

#include "FormatTestUtil.h"

namespace engine::format {
namespace {

using test::BitWriter;
using test::Bytes;
using test::hex;

Tag makeTag(TagCode code, const Bytes& body, uint8_t version) {
  Tag t;
  t.code = code;
  t.body = body;
  t.length = static_cast<uint32_t>(body.size());
  t.version = version;
  return t;
}

// Matrix: scale 2 and 0.5, no skew, translate (-20, 40); 19-bit scale
// fields, 8-bit translation.
Bytes sampleMatrixBits() {
  // Scales are 16.16 fixed point: 2 << 16 = 131072 is 2.0 and 1 << 15 = 32768 is 0.5, both within
  // a signed 19-bit field. The rotate flag is 0, and -20 and 40 fit the 8-bit signed range of -128
  // to 127.
  return BitWriter().ub(1, 1).ub(5, 19).sb(19, 2 << 16).sb(19, 1 << 15).ub(1, 0)
      .ub(5, 8).sb(8, -20).sb(8, 40).align().bytes();
}
Matrix sampleMatrix() {
  Matrix m;
  m.a = 2;
  m.d = 0.5;
  m.tx = -20;
  m.ty = 40;
  return m;
}

struct PlaceCase {
  const char* name;
  TagCode code;
  uint8_t version;
  Bytes body;
  PlaceObject expected;
};

std::vector<PlaceCase> placeCases() {
  std::vector<PlaceCase> cases;
  {
    PlaceObject p;
    p.kind = 1;
    p.characterId = 5;
    p.depth = 3;
    p.matrix = Matrix{};
    // Body: character 5 and depth 3 little-endian, then a matrix byte of 0 with no scale, no
    // rotate and zero translate bits, giving the identity. The same p, with a colour transform
    // added, is reused for the next row.
    cases.push_back({"PlaceObject with identity matrix", TagCode::PlaceObject, 1, hex("0500 0300 00"), p});
    // A colour transform (no alpha) after the matrix: mult only, 9 bits,
    // (128, 256, 64).
    p.colorTransform = ColorTransform{128, 256, 64, 256, 0, 0, 0, 0};
    // Add flag 0 and mult flag 1 with 10-bit fields, wide enough for 256 in a signed field (up to
    // 511). No alpha multiplier is written, and it is expected at 256.
    Bytes body = BitWriter().u16(5).u16(3).u8(0).ub(1, 0).ub(1, 1).ub(4, 10)
        .sb(10, 128).sb(10, 256).sb(10, 64).align().bytes();
    cases.push_back({"PlaceObject with colour transform", TagCode::PlaceObject, 1, body, p});
  }
  {
    PlaceObject p;
    p.kind = 2;
    p.depth = 7;
    p.move = true;
    p.matrix = sampleMatrix();
    // Flags 0x05 are move (0x01) and matrix (0x04); without 0x02 no character id follows the
    // depth, so characterId keeps its default.
    Bytes body = BitWriter().u8(0x05).u16(7).raw(sampleMatrixBits()).bytes();
    cases.push_back({"PlaceObject2 move with matrix", TagCode::PlaceObject2, 6, body, p});
  }
  {
    PlaceObject p;
    p.kind = 2;
    p.depth = 1;
    p.characterId = 9;
    p.colorTransform = ColorTransform{256, 256, 256, 128, -10, 0, 20, 0};
    p.ratio = 300;
    p.name = "clip1";
    p.clipDepth = 12;
    // Flags: character 0x02, colour transform 0x08, ratio 0x10, name 0x20, clip depth 0x40, with
    // the fields following the depth in that order. The transform sets both add and mult bits, and
    // its four multipliers come before the four add terms.
    Bytes body = BitWriter().u8(0x02 | 0x08 | 0x10 | 0x20 | 0x40).u16(1).u16(9)
        .ub(1, 1).ub(1, 1).ub(4, 10)
        .sb(10, 256).sb(10, 256).sb(10, 256).sb(10, 128)
        .sb(10, -10).sb(10, 0).sb(10, 20).sb(10, 0).align()
        .u16(300).str("clip1").u16(12).bytes();
    cases.push_back({"PlaceObject2 every optional field", TagCode::PlaceObject2, 6, body, p});
  }
  {
    // Clip actions at version 6 (32-bit event words): onLoad+onEnterFrame
    // with one action byte, then a key press (code 13) handler.
    PlaceObject p;
    p.kind = 2;
    p.depth = 2;
    p.characterId = 4;
    p.allEvents = 0x3 | (1u << 17);
    static const Bytes actions1 = hex("07");
    static const Bytes actions2 = hex("06 00");
    p.clipActions.push_back({0x3, 0, DataRef{actions1}});
    p.clipActions.push_back({1u << 17, 13, DataRef{actions2}});
    // Flags 0x80 (clip actions) and 0x02. After the reserved word and the all-events word, each
    // record is events, size and body. The key-press record's size is 3: key code 13 plus two
    // action bytes. A zero events word ends the list.
    Bytes body = BitWriter().u8(0x80 | 0x02).u16(2).u16(4)
        .u16(0).u32(0x3 | (1u << 17))
        .u32(0x3).u32(1).raw(actions1)
        .u32(1u << 17).u32(3).u8(13).raw(actions2)
        .u32(0).bytes();
    cases.push_back({"PlaceObject2 clip actions, version 6", TagCode::PlaceObject2, 6, body, p});
  }
  {
    // Version 5: 16-bit event words; bits a version-5 movie cannot carry
    // (press, 0x0400) are dropped.
    PlaceObject p;
    p.kind = 2;
    p.depth = 2;
    p.characterId = 4;
    p.allEvents = 0x101;
    static const Bytes actions = hex("00");  // outlives the table
    p.clipActions.push_back({0x101, 0, DataRef{actions}});
    // Events are written as 0x501 in 16-bit words; the expected 0x101 is 0x501 with 0x0400
    // cleared, in both the all-events word and the record.
    Bytes body = BitWriter().u8(0x80 | 0x02).u16(2).u16(4)
        .u16(0).u16(0x501)
        .u16(0x501).u32(1).raw(actions)
        .u16(0).bytes();
    cases.push_back({"PlaceObject2 clip actions, version 5", TagCode::PlaceObject2, 5, body, p});
  }
  {
    // Endings seen in real movies that still play: a key-press record of
    // size 0 (no key code, no actions), and a list closed by a 16-bit zero
    // where version 6 wants 32 bits.
    PlaceObject p;
    p.kind = 2;
    p.depth = 1;
    p.characterId = 1;
    p.clipActions.push_back({1u << 17, 0, DataRef{}});
    // The all-events word is 0, so allEvents keeps its default. The key-press record of size 0 is
    // expected with key code 0 and an empty DataRef.
    Bytes body = BitWriter().u8(0x82).u16(1).u16(1).u16(0).u32(0).u32(1u << 17).u32(0).u16(0).bytes();
    cases.push_back({"PlaceObject2 clip actions, lenient endings", TagCode::PlaceObject2, 6, body, p});
  }
  {
    PlaceObject p;
    p.kind = 3;
    p.depth = 4;
    p.characterId = 8;
    p.className = "Foo";
    p.hasImage = true;
    Filter blur;
    blur.type = FilterType::Blur;
    blur.blurX = 4;
    blur.blurY = 2.5;
    blur.passes = 2;
    Filter glow;
    glow.type = FilterType::Glow;
    glow.color = {255, 0, 0, 128};
    glow.blurX = 6;
    glow.blurY = 6;
    glow.strength = 2;
    glow.inner = true;
    glow.knockout = true;
    glow.passes = 1;
    p.filters = std::vector<Filter>{blur, glow};
    p.blendMode = BlendMode::Multiply;
    p.cacheAsBitmap = 1;
    p.visible = false;
    p.backgroundColor = Rgba{1, 2, 3, 4};
    // Second flag byte: background 0x40, visible 0x20, image 0x10, cache 0x04, blend 0x02, filters
    // 0x01. Bit 0x08 is clear, yet Foo is read, with image and character both set. Blur 5 << 15 is
    // 2.5, and passes 2 sit in the top five bits. Glow strength 2 << 8 is 2.0 in 8.8, and flags
    // 0xc1 give inner, knockout and one pass. Blend byte 3 is Multiply.
    Bytes body = BitWriter().u8(0x02).u8(0x40 | 0x20 | 0x10 | 0x04 | 0x02 | 0x01).u16(4)
        .str("Foo").u16(8)
        .u8(2)
        .u8(1).u32(4 << 16).u32(5 << 15).u8(2 << 3)
        .u8(2).u8(255).u8(0).u8(0).u8(128).u32(6 << 16).u32(6 << 16).u16(2 << 8).u8(0xc1)
        .u8(3).u8(1).u8(0).u8(1).u8(2).u8(3).u8(4).bytes();
    cases.push_back({"PlaceObject3 filters, blend, cache, visible, background", TagCode::PlaceObject3, 10, body, p});
  }
  {
    PlaceObject p;
    p.kind = 3;
    p.depth = 1;
    p.blendMode = BlendMode::Normal;  // 0 reads as normal
    cases.push_back({"PlaceObject3 blend mode zero", TagCode::PlaceObject3, 8, hex("00 02 0100 00"), p});
  }
  return cases;
}

TEST(DisplayTags, PlaceObjectTable) {
  for (const PlaceCase& c : placeCases()) {
    auto result = readPlaceObject(makeTag(c.code, c.body, c.version));
    ASSERT_TRUE(result) << c.name << ": " << result.error();
    EXPECT_TRUE(*result == c.expected) << c.name;
  }
}

TEST(DisplayTags, FiltersOfEveryKind) {
  // Drop shadow, bevel, gradient glow, convolution, colour matrix.
  BitWriter w;
  w.u8(5);
  // Drop shadow: opaque black, blurs 4, angle 0x0000c90f = 51471 / 65536 ≈ 0.78538, distance 4,
  // strength 1.0. Flags 0x21 give composite source and one pass.
  w.u8(0).u8(0).u8(0).u8(0).u8(255).u32(4 << 16).u32(4 << 16).u32(0x0000c90f).u32(4 << 16).u16(1 << 8).u8(0x21);
  w.u8(3).u8(0).u8(0).u8(0).u8(255).u8(255).u8(255).u8(255).u8(255)
      .u32(2 << 16).u32(2 << 16).u32(0).u32(1 << 16).u16(1 << 8).u8(0x91);
  // Gradient glow: two colours, then two ratios. Flags 0x13 give passes 3 in the low four bits,
  // with 0x10 set above them.
  w.u8(4).u8(2).u8(255).u8(0).u8(0).u8(255).u8(0).u8(0).u8(255).u8(255).u8(0).u8(255)
      .u32(1 << 16).u32(1 << 16).u32(0).u32(0).u16(1 << 8).u8(0x13);
  // Convolution: a 3 by 1 matrix, hence three 1.0f floats after divisor and bias. Then come an
  // RGBA default colour and flags 0x03 for clamp and preserve alpha.
  w.u8(5).u8(3).u8(1).u32(0x40000000).u32(0);  // divisor 2.0, bias 0
  w.u32(0x3f800000).u32(0x3f800000).u32(0x3f800000).u8(9).u8(9).u8(9).u8(9).u8(0x03);
  w.u8(6);
  for (int i = 0; i < 20; ++i) w.u32(i == 0 ? 0x3f800000 : 0);
  Bytes bytes = w.bytes();
  ByteReader r(bytes);
  auto filters = readFilterList(r);
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_TRUE(r.atEnd());
  ASSERT_EQ(filters.size(), 5u);
  EXPECT_EQ(filters[0].type, FilterType::DropShadow);
  EXPECT_NEAR(filters[0].angle, 0.7854, 1e-4);
  EXPECT_TRUE(filters[0].compositeSource);
  EXPECT_EQ(filters[0].passes, 1);
  EXPECT_EQ(filters[1].type, FilterType::Bevel);
  EXPECT_TRUE(filters[1].inner);
  EXPECT_TRUE(filters[1].onTop);
  EXPECT_EQ(filters[1].highlightColor, (Rgba{255, 255, 255, 255}));
  EXPECT_EQ(filters[2].type, FilterType::GradientGlow);
  EXPECT_EQ(filters[2].gradientColors, (std::vector<Rgba>{{255, 0, 0, 255}, {0, 0, 255, 255}}));
  EXPECT_EQ(filters[2].gradientRatios, (std::vector<uint8_t>{0, 255}));
  EXPECT_EQ(filters[2].passes, 3);
  EXPECT_EQ(filters[3].type, FilterType::Convolution);
  EXPECT_EQ(filters[3].divisor, 2.0f);
  EXPECT_EQ(filters[3].matrix.size(), 3u);
  EXPECT_TRUE(filters[3].clamp);
  EXPECT_TRUE(filters[3].preserveAlpha);
  EXPECT_EQ(filters[4].type, FilterType::ColorMatrix);
  EXPECT_EQ(filters[4].colorMatrix[0], 1.0f);
}

TEST(DisplayTags, BrokenPlaceObjectNamesTheField) {
  struct Case {
    const char* name;
    TagCode code;
    Bytes body;
    const char* field;
  };
  // Each body runs out at one field. A matrix byte of 0xff asks for 31-bit scales. A filter count
  // of 0xff has one byte left after it. A clip action of size 0xff has a single byte after it.
  const Case cases[] = {
      {"depth missing", TagCode::PlaceObject2, hex("02"), "field 'depth'"},
      {"name without NUL", TagCode::PlaceObject2, hex("20 0100 41 42"), "field 'name' string has no terminating NUL"},
      {"matrix cut off", TagCode::PlaceObject2, hex("04 0100 ff"), "field 'matrix'"},
      {"unknown filter", TagCode::PlaceObject3, hex("00 01 0100 01 09 00000000 00000000 00"), "unknown filter type"},
      {"filter count too big", TagCode::PlaceObject3, hex("00 01 0100 ff 01"), "filter count exceeds the tag"},
      {"clip action longer than tag", TagCode::PlaceObject2, hex("80 0100 0000 01000000 01000000 ff000000 00"),
       "field 'clip action size'"},
  };
  for (const Case& c : cases) {
    Tag tag = makeTag(c.code, c.body, 6);
    tag.offset = 77;
    auto result = readPlaceObject(tag);
    ASSERT_FALSE(result) << c.name;
    EXPECT_NE(result.error().find(std::string(tagName(c.code)) + " at offset 77"), std::string::npos) << result.error();
    EXPECT_NE(result.error().find(c.field), std::string::npos) << c.name << ": " << result.error();
  }
}

TEST(DisplayTags, RemoveObject) {
  // RemoveObject holds character then depth; RemoveObject2 holds only a depth, so its character
  // reads 0. A RemoveObject with no depth bytes must fail.
  auto r1 = readRemoveObject(makeTag(TagCode::RemoveObject, hex("0900 0400"), 1));
  ASSERT_TRUE(r1);
  EXPECT_EQ(*r1, (RemoveObject{9, 4}));
  auto r2 = readRemoveObject(makeTag(TagCode::RemoveObject2, hex("0400"), 6));
  ASSERT_TRUE(r2);
  EXPECT_EQ(*r2, (RemoveObject{0, 4}));
  EXPECT_FALSE(readRemoveObject(makeTag(TagCode::RemoveObject, hex("0900"), 1)));
}

}  // namespace
}  // namespace engine::format
