#pragma once

#include <cstdint>

#include "engine/render/ColorTransform.h"

// Premultiplied 32-bit pixels, 0xAARRGGBB in a native word (the byte order
// of a Windows DIB and of common image libraries on little-endian machines).
// Two channels are handled at once in the 0x00FF00FF lanes of a word.
namespace engine::render::pixel {

inline uint32_t alpha(uint32_t p) { return p >> 24; }

// x * a / 255 for each channel, rounded, with a in 0..255.
inline uint32_t scale(uint32_t p, uint32_t a) {
  uint32_t rb = (p & 0x00FF00FF) * a + 0x00800080;
  uint32_t ag = ((p >> 8) & 0x00FF00FF) * a + 0x00800080;
  rb = ((rb + ((rb >> 8) & 0x00FF00FF)) >> 8) & 0x00FF00FF;
  ag = (ag + ((ag >> 8) & 0x00FF00FF)) & 0xFF00FF00;
  return rb | ag;
}

// Source over destination, both premultiplied.
inline uint32_t over(uint32_t src, uint32_t dst) {
  return src + scale(dst, 255 - alpha(src));
}

// Source scaled by coverage (0..255), then over destination.
inline uint32_t blend(uint32_t src, uint32_t dst, uint32_t coverage) {
  return over(scale(src, coverage), dst);
}

// Straight-alpha colour to premultiplied word.
inline uint32_t premultiply(Rgba c) {
  uint32_t a = c.a;
  auto m = [a](uint32_t v) { return (v * a + 127) / 255; };
  return a << 24 | m(c.r) << 16 | m(c.g) << 8 | m(c.b);
}

inline Rgba unpremultiply(uint32_t p) {
  uint32_t a = p >> 24;
  if (a == 0) return {0, 0, 0, 0};
  auto u = [a](uint32_t v) { uint32_t r = (v * 255 + a / 2) / a; return uint8_t(r > 255 ? 255 : r); };
  return {u((p >> 16) & 255), u((p >> 8) & 255), u(p & 255), uint8_t(a)};
}

// A colour transform applied to a premultiplied pixel. Fades (alpha only)
// stay premultiplied; anything else goes through straight colour.
inline uint32_t transform(uint32_t p, const ColorTransform& cx) {
  if (cx.isAlphaOnly()) {
    int32_t m = cx.mulA < 0 ? 0 : cx.mulA > 256 ? 256 : cx.mulA;
    return m == 256 ? p : scale(p, uint32_t(m * 255 / 256));
  }
  return premultiply(cx.apply(unpremultiply(p)));
}

inline uint32_t pack(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
  return a << 24 | r << 16 | g << 8 | b;
}

} // namespace engine::render::pixel
