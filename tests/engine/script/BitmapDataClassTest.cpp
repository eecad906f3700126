#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/script/Machine.h"
#include "tests/engine/support/TracingHost.h"

using namespace engine::script;
using engine::test::TracingHost;

namespace {

Value bitmapClass(Machine& m) {
  Value flash = m.get(m.global(), "flash");
  return m.get(m.get(flash, m.intern("display")), m.intern("BitmapData"));
}

Value make(Machine& m, std::initializer_list<Value> args) {
  std::vector<Value> list(args);
  return m.construct(bitmapClass(m), list);
}

Value call(Machine& m, const Value& bitmap, const char* name, std::initializer_list<Value> args) {
  std::vector<Value> list(args);
  return m.callMethod(bitmap, m.intern(name), list);
}

Value num(double value) { return Value::number(value); }

uint32_t pixel32(Machine& m, const Value& bitmap, int x, int y) {
  return uint32_t(int32_t(m.toNumber(call(m, bitmap, "getPixel32", {num(x), num(y)}))));
}

Value rect(Machine& m, double x, double y, double width, double height) {
  Object* object = m.newObject();
  m.set(object, "x", num(x));
  m.set(object, "y", num(y));
  m.set(object, "width", num(width));
  m.set(object, "height", num(height));
  return Value::object(object);
}

Value point(Machine& m, double x, double y) {
  Object* object = m.newObject();
  m.set(object, "x", num(x));
  m.set(object, "y", num(y));
  return Value::object(object);
}

TEST(BitmapDataClass, SizeLimitsFollowTheMovieVersion) {
  struct Case {
    int version;
    double width, height;
    bool made;
  };
  const Case cases[] = {
      {8, 2880, 2880, true},     {8, 2881, 1, false},      {9, 1, 2881, false},  {8, 0, 5, false},
      {8, -3, 5, false},         {10, 8191, 2048, true},   {10, 8192, 1, false}, {10, 4095, 4096, true},
      {10, 4096, 4096, false},  // past 16777215 pixels
  };
  for (const Case& c : cases) {
    TracingHost host;
    Machine m(host, c.version);
    Value bitmap = make(m, {num(c.width), num(c.height)});
    EXPECT_EQ(c.made, bitmap.isObject()) << c.version << ": " << c.width << "x" << c.height;
    if (c.made) EXPECT_EQ(c.width, m.toNumber(m.get(bitmap, m.intern("width"))));
  }
  TracingHost host;
  Machine m(host, 8);
  EXPECT_TRUE(make(m, {num(5)}).isUndefined());
  EXPECT_TRUE(make(m, {Value::null(), num(5)}).isUndefined());
  Machine old(host, 7);
  EXPECT_TRUE(old.get(old.global(), "flash").isUndefined());
}

TEST(BitmapDataClass, PixelsKeepPremultipliedPrecision) {
  TracingHost host;
  Machine m(host, 8);
  Value transparent = make(m, {num(2), num(2)});
  Value opaque = make(m, {num(2), num(2), Value::boolean(false)});
  // What Flash reads back after writing each colour.
  const uint32_t cases[][2] = {
      {0xAABBCCDD, 0xAABBCCDC}, {0x12345678, 0x12395571}, {0x44444444, 0x44434343},
      {0x43444444, 0x43444444}, {0xFEDDEEFF, 0xFEDDEEFF}, {0x00ABCDEF, 0x00000000},
  };
  for (const auto& c : cases) {
    call(m, transparent, "setPixel32", {num(1), num(1), num(c[0])});
    EXPECT_EQ(c[1], pixel32(m, transparent, 1, 1)) << std::hex << c[0];
    call(m, opaque, "setPixel32", {num(1), num(1), num(c[0])});
    EXPECT_EQ(c[0] | 0xFF000000u, pixel32(m, opaque, 1, 1)) << std::hex << c[0];
  }
  // setPixel keeps the alpha; the default fill is opaque white.
  call(m, transparent, "setPixel32", {num(0), num(0), num(0x80FFFFFF)});
  call(m, transparent, "setPixel", {num(0), num(0), num(0x102030)});
  EXPECT_EQ(0x80u, pixel32(m, transparent, 0, 0) >> 24);
  EXPECT_EQ(0xFFFFFFFFu, pixel32(m, transparent, 0, 1));
  // Outside the bitmap reads 0; too few arguments -1.
  EXPECT_EQ(0u, pixel32(m, transparent, 2, 0));
  EXPECT_EQ(-1, m.toNumber(call(m, transparent, "getPixel32", {num(0)})));
}

TEST(BitmapDataClass, DisposedBitmapAnswersMinusOne) {
  TracingHost host;
  Machine m(host, 8);
  Value bitmap = make(m, {num(3), num(3)});
  call(m, bitmap, "dispose", {});
  for (const char* name : {"width", "height", "transparent", "rectangle"})
    EXPECT_EQ(-1, m.toNumber(m.get(bitmap, m.intern(name)))) << name;
  EXPECT_EQ(-1, m.toNumber(call(m, bitmap, "getPixel", {num(0), num(0)})));
  EXPECT_EQ(-1, m.toNumber(call(m, bitmap, "fillRect", {rect(m, 0, 0, 1, 1), num(0)})));
  Value other = make(m, {num(3), num(3)});
  EXPECT_EQ(-2, m.toNumber(call(m, other, "compare", {bitmap})));
}

TEST(BitmapDataClass, NoiseFollowsFlashsSeededSequence) {
  TracingHost host;
  Machine m(host, 8);
  Value bitmap = make(m, {num(2), num(1), Value::boolean(false)});
  struct Case {
    double seed;
    uint32_t first;
  };
  // Seeds at or below zero start from 1 - seed.
  const Case cases[] = {{1, 0xFFA7F1D9}, {2, 0xFF4EE2B3}, {0, 0xFFA7F1D9}, {-1, 0xFF4EE2B3}};
  for (const Case& c : cases) {
    call(m, bitmap, "noise", {num(c.seed)});
    EXPECT_EQ(c.first, pixel32(m, bitmap, 0, 0)) << c.seed;
  }
  // Grey: one value per pixel, in the range asked for.
  call(m, bitmap, "noise", {num(1), num(10), num(11), num(1), Value::boolean(true)});
  EXPECT_EQ(0xFF0B0B0Bu, pixel32(m, bitmap, 0, 0));
}

TEST(BitmapDataClass, RegionOperationsClipToTheBitmap) {
  TracingHost host;
  Machine m(host, 8);
  Value bitmap = make(m, {num(4), num(4), Value::boolean(false), num(0)});
  call(m, bitmap, "fillRect", {rect(m, -2, -2, 4, 4), num(0xFF0000)});
  EXPECT_EQ(0xFFFF0000u, pixel32(m, bitmap, 1, 1));
  EXPECT_EQ(0xFF000000u, pixel32(m, bitmap, 2, 2));
  Value bounds = call(m, bitmap, "getColorBoundsRect", {num(0xFFFFFF), num(0xFF0000)});
  EXPECT_EQ(2, m.toNumber(m.get(bounds, m.intern("width"))));
  // The black region around the red corner is one connected area.
  call(m, bitmap, "floodFill", {num(3), num(3), num(0x0000FF)});
  EXPECT_EQ(0xFF0000FFu, pixel32(m, bitmap, 0, 3));
  EXPECT_EQ(0xFFFF0000u, pixel32(m, bitmap, 0, 0));
  // Copying onto itself reads the source before writing.
  call(m, bitmap, "copyPixels", {bitmap, rect(m, 0, 0, 4, 4), point(m, 1, 1)});
  EXPECT_EQ(0xFFFF0000u, pixel32(m, bitmap, 2, 2));
  EXPECT_EQ(0xFF0000FFu, pixel32(m, bitmap, 3, 3));
}

TEST(BitmapDataClass, PixelMemoryIsChargedToTheHeap) {
  TracingHost host;
  Machine m(host, 10);
  const size_t before = m.heap().bytes();
  ASSERT_TRUE(make(m, {num(1000), num(1000)}).isObject());
  EXPECT_GE(m.heap().bytes() - before, size_t(4000000));
}

}  // namespace

namespace {

// A host whose library holds one 2x1 bitmap, exported as "pic".
class LibraryHost : public TracingHost {
public:
  bool exportedBitmap(std::string_view name, int& width, int& height, std::vector<uint32_t>& pixels) override {
    if (name != "pic") return false;
    width = 2;
    height = 1;
    pixels = {0xFF102030, 0x80404040};  // premultiplied
    return true;
  }
};

TEST(BitmapDataClass, LoadBitmapCopiesALibraryBitmap) {
  LibraryHost host;
  Machine m(host, 8);
  Value loaded = m.callMethod(bitmapClass(m), m.intern("loadBitmap"), std::vector<Value>{Value::string("pic")});
  ASSERT_TRUE(loaded.isObject());
  EXPECT_EQ(2, m.toNumber(m.get(loaded, m.intern("width"))));
  EXPECT_EQ(0xFF102030u, pixel32(m, loaded, 0, 0));
  EXPECT_EQ(0x807F7F7Fu, pixel32(m, loaded, 1, 0));  // read back through Flash's rounding
  EXPECT_TRUE(m.instanceOf(loaded, bitmapClass(m).asObject()));
  EXPECT_TRUE(m.callMethod(bitmapClass(m), m.intern("loadBitmap"), std::vector<Value>{Value::string("none")})
                  .isUndefined());
}

}  // namespace
