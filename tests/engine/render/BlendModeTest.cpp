#include "engine/render/BlendMode.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace engine::render {
namespace {

std::string hex(uint32_t p) {
  char text[12];
  std::snprintf(text, sizeof text, "%08X", p);
  return text;
}

TEST(BlendMode, EachModeOnOpaqueAndPartlyCoveredPixels) {
  struct Case {
    BlendMode mode;
    uint32_t src, dst, expected;
  };
  const Case cases[] = {
      {BlendMode::Normal, 0x80800000, 0xFFFFFFFF, 0xFFFF7F7F},
      {BlendMode::Multiply, 0xFF808080, 0xFFC86400, 0xFF643200},
      // Half-covered red multiplying white: red, half of the way.
      {BlendMode::Multiply, 0x80800000, 0xFFFFFFFF, 0xFFFF7F7F},
      {BlendMode::Screen, 0xFF808080, 0xFFC86400, 0xFFE4B280},
      {BlendMode::Lighten, 0xFF0AC864, 0xFF646464, 0xFF64C864},
      {BlendMode::Darken, 0xFF0AC864, 0xFF646464, 0xFF0A6464},
      {BlendMode::Difference, 0xFF0AC864, 0xFF646464, 0xFF5A6400},
      // Dark source channels multiply (doubled), light ones screen.
      {BlendMode::HardLight, 0xFF40C040, 0xFFC8C8C8, 0xFF64E464},
      {BlendMode::Overlay, 0xFFC8C8C8, 0xFF40C040, 0xFF64E464},
      {BlendMode::Add, 0xFFC86432, 0xFF64C832, 0xFFFFFF64},
      {BlendMode::Subtract, 0xFF64C832, 0xFFC86432, 0xFF640000},
      {BlendMode::Invert, 0xFF123456, 0xFFC86432, 0xFF379BCD},
      // Alpha keeps the backdrop as far as the source is opaque, erase as
      // far as it is transparent.
      {BlendMode::Alpha, 0x80000000, 0xFFFFFFFF, 0x80808080},
      {BlendMode::Alpha, 0x00000000, 0xFFFFFFFF, 0x00000000},
      {BlendMode::Erase, 0xFF00FF00, 0xFFFFFFFF, 0x00000000},
      {BlendMode::Erase, 0x80000000, 0xFFFFFFFF, 0x7F7F7F7F},
      // A separable mode over nothing shows the source; nothing over the
      // backdrop leaves it.
      {BlendMode::Difference, 0xFF0AC864, 0x00000000, 0xFF0AC864},
      {BlendMode::Screen, 0x00000000, 0xFF0AC864, 0xFF0AC864},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(hex(blendPixel(c.mode, c.src, c.dst)), hex(c.expected)) << int(c.mode) << " " << hex(c.src) << " on " << hex(c.dst);
  }
}

TEST(BlendMode, ResultsStayPremultiplied) {
  // Every mode over a spread of pixels: no channel above its alpha.
  const uint32_t samples[] = {0x00000000, 0x40102030, 0x80800000, 0xC0C0C0C0, 0xFFFFFFFF, 0xFF000000, 0x7F7F007F, 0x20202020};
  for (int m = int(BlendMode::Normal); m <= int(BlendMode::HardLight); ++m) {
    for (uint32_t s : samples) {
      for (uint32_t d : samples) {
        const uint32_t r = blendPixel(BlendMode(m), s, d);
        const uint32_t a = r >> 24;
        EXPECT_TRUE(((r >> 16) & 255) <= a && ((r >> 8) & 255) <= a && (r & 255) <= a)
            << m << " " << hex(s) << " on " << hex(d) << " gives " << hex(r);
      }
    }
  }
}

TEST(BlendMode, SpansSkipEmptySourceExceptForAlpha) {
  uint32_t src[3] = {0, 0xFF808080, 0};
  uint32_t dst[3] = {0xFFC86400, 0xFFC86400, 0xFFC86400};
  blendSpan(BlendMode::Multiply, dst, src, 3);
  EXPECT_EQ(hex(dst[0]), "FFC86400");
  EXPECT_EQ(hex(dst[1]), "FF643200");
  blendSpan(BlendMode::Alpha, dst, src, 3);
  EXPECT_EQ(hex(dst[0]), "00000000");
  EXPECT_EQ(hex(dst[1]), "FF643200");
}

} // namespace
} // namespace engine::render
