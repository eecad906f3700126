/*
 * Table-driven tests of ByteReader. They cover little-endian integers, fixed and floating point
 * values, SWF bit fields and encoded u32. They then check the failure rules: a failed read returns
 * zero, keeps the position and makes later reads fail. The rest covers the first error's field and
 * absolute offset, sub-readers bound to a length, and canHold's count check.
 */
#include "engine/format/ByteReader.h"

#include <gtest/gtest.h>

#include <functional>

#include "FormatTestUtil.h"

namespace engine::format {
namespace {

using test::Bytes;
using test::hex;

struct ReadCase {
  const char* name;
  Bytes input;
  // Every read returns double so integer, fixed and float cases share one table.
  std::function<double(ByteReader&)> read;
  double expected;
  // Counts whole bytes passed. A bit read that stops inside a byte leaves the position at that
  // byte, as the sb(3) cases at 0 show.
  size_t position;  // after the read
};

TEST(ByteReader, ReadsValues) {
  // Worked examples: fixed8 "80 01" is 1 + 128/256 = 1.5, and fixed16 "00 40 02 00" is 2 +
  // 0x4000/65536 = 2.25. Encoded "80 01" is 0 + (1 << 7) = 128. ub(12) over "a5 f0" takes 0xa5 and
  // the top half of 0xf0, ending at position 1. fb(19) over "40 00 00" reads 131072 / 65536 = 2.0
  // and ends 3 bits into the third byte, at position 2.
  const ReadCase cases[] = {
      {"u16 little endian", hex("34 12"), [](ByteReader& r) { return r.u16(); }, 0x1234, 2},
      {"u32 little endian", hex("78 56 34 12"), [](ByteReader& r) { return r.u32(); }, 0x12345678, 4},
      {"s16 negative", hex("fe ff"), [](ByteReader& r) { return r.s16(); }, -2, 2},
      {"fixed8", hex("80 01"), [](ByteReader& r) { return r.fixed8(); }, 1.5, 2},
      {"fixed8 negative", hex("00 ff"), [](ByteReader& r) { return r.fixed8(); }, -1.0, 2},
      {"fixed16", hex("00 40 02 00"), [](ByteReader& r) { return r.fixed16(); }, 2.25, 4},
      {"f32", hex("00 00 c0 3f"), [](ByteReader& r) { return r.f32(); }, 1.5, 4},
      {"f16 one", hex("00 3c"), [](ByteReader& r) { return r.f16(); }, 1.0, 2},
      {"f16 negative half", hex("00 b8"), [](ByteReader& r) { return r.f16(); }, -0.5, 2},
      {"f16 subnormal", hex("01 00"), [](ByteReader& r) { return r.f16(); }, 5.9604644775390625e-8, 2},
      {"f64", hex("00 00 00 00 00 00 f8 3f"), [](ByteReader& r) { return r.f64(); }, 1.5, 8},
      {"f64 high word first", hex("00 00 f8 3f 00 00 00 00"), [](ByteReader& r) { return r.f64Swapped(); }, 1.5, 8},
      {"encoded u32 one byte", hex("7f"), [](ByteReader& r) { return r.encodedU32(); }, 127, 1},
      {"encoded u32 two bytes", hex("80 01"), [](ByteReader& r) { return r.encodedU32(); }, 128, 2},
      {"encoded u32 stops at five", hex("ff ff ff ff 0f ff"), [](ByteReader& r) { return r.encodedU32(); }, 0xffffffffu, 5},
      {"ub across bytes", hex("a5 f0"), [](ByteReader& r) { return r.ub(12); }, 0xa5f, 1},
      {"sb sign extends", hex("e0"), [](ByteReader& r) { return r.sb(3); }, -1, 0},
      {"sb positive", hex("60"), [](ByteReader& r) { return r.sb(3); }, 3, 0},
      {"ub 32 bits", hex("ff ff ff ff"), [](ByteReader& r) { return r.ub(32); }, 0xffffffffu, 4},
      {"sb 32 bits", hex("80 00 00 00"), [](ByteReader& r) { return r.sb(32); }, -2147483648.0, 4},
      {"fb", hex("40 00 00"), [](ByteReader& r) { return r.fb(19); }, 2.0, 2},
      {"zero-width field", hex(""), [](ByteReader& r) { return r.sb(0) + r.ub(0); }, 0, 0},
      {"byte read aligns", hex("ff 07"), [](ByteReader& r) { r.ub(3); return r.u8(); }, 7, 2},
  };
  // A fresh reader for each case, so position and error state never carry over.
  for (const ReadCase& c : cases) {
    ByteReader r(c.input);
    EXPECT_EQ(c.read(r), c.expected) << c.name;
    EXPECT_TRUE(r.ok()) << c.name;
    EXPECT_EQ(r.position(), c.position) << c.name;
  }
}

TEST(ByteReader, FailedReadReturnsZeroDoesNotAdvanceAndSticks) {
  // Each case asks for more than the input holds; the reader must give 0 and stay at position 0.
  const ReadCase cases[] = {
      {"u32 from 3 bytes", hex("01 02 03"), [](ByteReader& r) { return r.u32(); }, 0, 0},
      {"ub past the end", hex("ff"), [](ByteReader& r) { return r.ub(9); }, 0, 0},
      {"ub wider than 32", hex("ff ff ff ff ff"), [](ByteReader& r) { return r.ub(33); }, 0, 0},
      {"string without NUL", hex("41 42"), [](ByteReader& r) { return double(r.cString().size()); }, 0, 0},
      {"encoded u32 cut off", hex("80 80"), [](ByteReader& r) { return r.encodedU32(); }, 0, 0},
      {"bytes past the end", hex("01"), [](ByteReader& r) { return double(r.bytes(2).size()); }, 0, 0},
      {"f64 swapped cut off", hex("00 00 f8 3f 00 00"), [](ByteReader& r) { return r.f64Swapped(); }, 0, 0},
  };
  for (const ReadCase& c : cases) {
    ByteReader r(c.input);
    EXPECT_EQ(c.read(r), c.expected) << c.name;
    EXPECT_TRUE(r.failed()) << c.name;
    EXPECT_EQ(r.position(), c.position) << c.name;
    // Sticky: a read that would fit now fails too.
    EXPECT_EQ(r.ub(1), 0u) << c.name;
    EXPECT_EQ(r.position(), c.position) << c.name;
  }
}

TEST(ByteReader, ErrorKeepsFirstFieldAndOffset) {
  Bytes data = hex("01 02 03");
  // The second argument is a base offset added to error offsets: 100 + 2 = 102 for the failing
  // second u16.
  ByteReader r(data, 100);
  r.setField("depth");
  r.u16();
  r.setField("matrix");
  r.u16();  // fails here, two bytes in
  r.setField("ratio");
  // This read after the failure sets a new field name, which must not replace the first error.
  r.u16();
  EXPECT_STREQ(r.errorField(), "matrix");
  EXPECT_EQ(r.errorOffset(), 102u);
  EXPECT_STRNE(r.error(), "");
}

TEST(ByteReader, SubReaderIsLimitedToItsLength) {
  Bytes data = hex("03 aa bb cc dd");
  // With base offset 10, the sub-reader starts at byte 1, so its baseOffset is 11 and its failed
  // read at local offset 2 reports 13.
  ByteReader r(data, 10);
  uint8_t n = r.u8();
  ByteReader sub = r.sub(n);
  // Making the sub-reader moves the outer reader past all 3 bytes it covers: 1 + 3 = 4.
  EXPECT_EQ(r.position(), 4u);
  EXPECT_EQ(sub.baseOffset(), 11u);
  EXPECT_EQ(sub.u16(), 0xbbaa);
  EXPECT_EQ(sub.u16(), 0);  // only one byte left in the sub-reader
  EXPECT_TRUE(sub.failed());
  EXPECT_EQ(sub.errorOffset(), 13u);
  EXPECT_TRUE(r.ok());  // the outer reader is unaffected
  EXPECT_EQ(r.u8(), 0xdd);

  ByteReader tooLong(data);
  // Asking for 6 bytes out of 5 fails both readers and leaves the outer position at 0.
  ByteReader none = tooLong.sub(6);
  EXPECT_TRUE(tooLong.failed());
  EXPECT_TRUE(none.failed());
  EXPECT_EQ(none.u8(), 0);
  EXPECT_EQ(tooLong.position(), 0u);
}

TEST(ByteReader, CanHoldGuardsCounts) {
  Bytes data(10);
  ByteReader r(data);
  // 10 bytes hold 5 items of 2 bytes but not 6.
  EXPECT_TRUE(r.canHold(5, 2));
  EXPECT_FALSE(r.canHold(6, 2));
  // UINT64_MAX * 4 would wrap around, and canHold must still refuse it.
  EXPECT_FALSE(r.canHold(UINT64_MAX, 4));
  r.ub(1);  // a started byte no longer counts
  // Only 9 whole bytes remain, and 5 * 2 = 10 does not fit.
  EXPECT_FALSE(r.canHold(5, 2));
}

}  // namespace
}  // namespace engine::format
