/*
 * Blends premultiplied 0xAARRGGBB pixels by a display object's blend mode, one pixel at a time in
 * blendPixel and a whole row in blendSpan. The seven separable modes share one integer formula in
 * units of 255 * 255. Each of them takes only its B term from separable(). Add, subtract and
 * invert work directly on the premultiplied channels. Alpha, erase and every other mode go to the
 * pixel helpers.
 */
#include "engine/render/BlendMode.h"

#include <algorithm>
#include <cstdlib>

#include "engine/render/Blend.h"
#include "engine/render/Pixel.h"

namespace engine::render {

namespace {

// x / 255, rounded, for non-negative x.
inline int32_t div255(int32_t x) { return (x + 127) / 255; }

// Shift 24 gives alpha, and shifts 16, 8 and 0 give red, green and blue, so 16 - 8 * i walks red,
// green, blue.
inline int32_t channel(uint32_t p, int shift) { return int32_t((p >> shift) & 255); }

// B(Cs, Cd) of a separable mode times as * ad, with premultiplied sc, dc:
// in units of 255 * 255.
int32_t separable(BlendMode mode, int32_t sc, int32_t dc, int32_t sa, int32_t da) {
  // With sc = Cs * as and dc = Cd * ad, each case is B * as * ad rewritten. For example, screen's
  // (Cs + Cd - Cs * Cd) * as * ad becomes sc * da + dc * sa - sc * dc.
  switch (mode) {
  case BlendMode::Multiply: return sc * dc;
  case BlendMode::Screen: return sc * da + dc * sa - sc * dc;
  case BlendMode::Lighten: return std::max(sc * da, dc * sa);
  case BlendMode::Darken: return std::min(sc * da, dc * sa);
  case BlendMode::Difference: return std::abs(sc * da - dc * sa);
  // The test 2 * sc <= sa checks Cs <= 0.5 without dividing; overlay tests the backdrop's colour
  // the same way.
  case BlendMode::HardLight:
    return 2 * sc <= sa ? 2 * sc * dc : sa * da - 2 * (da - dc) * (sa - sc);
  case BlendMode::Overlay:
    return 2 * dc <= da ? 2 * sc * dc : sa * da - 2 * (da - dc) * (sa - sc);
  default: return 0;
  }
}

} // namespace

uint32_t blendPixel(BlendMode mode, uint32_t src, uint32_t dst) {
  const int32_t sa = channel(src, 24), da = channel(dst, 24);
  int32_t a = 0;
  int32_t c[3];
  switch (mode) {
  case BlendMode::Multiply:
  case BlendMode::Screen:
  case BlendMode::Lighten:
  case BlendMode::Darken:
  case BlendMode::Difference:
  case BlendMode::HardLight:
  case BlendMode::Overlay:
    if (sa == 0) return dst;
    if (da == 0) return src;
    // Union of the two coverages: sa = da = 128 gives 256 - div255(16384) = 256 - 64 = 192.
    a = sa + da - div255(sa * da);
    for (int i = 0; i < 3; ++i) {
      const int32_t sc = channel(src, 16 - 8 * i), dc = channel(dst, 16 - 8 * i);
      const int32_t mixed = sc * (255 - da) + dc * (255 - sa) + separable(mode, sc, dc, sa, da);
      // div255 needs a non-negative input, and the clamp to a keeps each premultiplied channel no
      // greater than alpha.
      c[i] = std::clamp(div255(std::max(mixed, 0)), 0, a);
    }
    break;
  case BlendMode::Add:
    a = std::min(sa + da, 255);
    for (int i = 0; i < 3; ++i) c[i] = std::min(channel(src, 16 - 8 * i) + channel(dst, 16 - 8 * i), a);
    break;
  case BlendMode::Subtract:
    a = sa + da - div255(sa * da);
    for (int i = 0; i < 3; ++i) c[i] = std::clamp(channel(dst, 16 - 8 * i) - channel(src, 16 - 8 * i), 0, a);
    break;
  case BlendMode::Invert:
    a = da;
    for (int i = 0; i < 3; ++i) {
      const int32_t dc = channel(dst, 16 - 8 * i);
      c[i] = std::min(div255(dc * (255 - sa) + (da - dc) * sa), a);
    }
    break;
  case BlendMode::Alpha:
    return pixel::scale(dst, uint32_t(sa));
  case BlendMode::Erase:
    return pixel::scale(dst, uint32_t(255 - sa));
  default:
    return pixel::over(src, dst);
  }
  return pixel::pack(uint32_t(a), uint32_t(c[0]), uint32_t(c[1]), uint32_t(c[2]));
}

void blendSpan(BlendMode mode, uint32_t* dst, const uint32_t* src, int n) {
  if (mode == BlendMode::Normal || mode == BlendMode::Layer) {
    blend::over(dst, src, n);
    return;
  }
  const bool skipClear = transparentKeepsBackdrop(mode);
  for (int i = 0; i < n; ++i) {
    // Only alpha mode blends a zero source pixel, because there it clears the backdrop.
    if (skipClear && src[i] == 0) continue;
    dst[i] = blendPixel(mode, src[i], dst[i]);
  }
}

} // namespace engine::render
