#pragma once

#include <cstdint>
#include <vector>

#include "engine/script/Object.h"

namespace engine::script::builtins {

// The pixels of a flash.display.BitmapData: width x height colours, row by
// row, as 0xAARRGGBB with the colour premultiplied by alpha, the way Flash
// keeps them (so a colour written with partial alpha reads back rounded).
// An opaque bitmap keeps every alpha at 0xFF. A disposed bitmap holds no
// pixels and answers -1 for its size.
//
// Other parts of the engine (bitmap fills, attached bitmaps) read the
// pixels through here; the memory is charged to the script heap.
class BitmapDataObject : public Object {
public:
  BitmapDataObject(Object* proto, int width, int height, bool transparent)
      : Object(proto), m_width(width), m_height(height), m_transparent(transparent),
        m_pixels(size_t(width) * size_t(height)) {}

  int width() const { return m_width; }
  int height() const { return m_height; }
  bool transparent() const { return m_transparent; }
  bool disposed() const { return m_disposed; }
  void dispose() {
    m_disposed = true;
    m_width = m_height = 0;
    std::vector<uint32_t>().swap(m_pixels);
  }
  bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < m_width && y < m_height; }

  // Premultiplied storage, for code that blends.
  std::vector<uint32_t>& pixels() { return m_pixels; }
  const std::vector<uint32_t>& pixels() const { return m_pixels; }
  uint32_t& at(int x, int y) { return m_pixels[size_t(y) * size_t(m_width) + size_t(x)]; }
  uint32_t at(int x, int y) const { return m_pixels[size_t(y) * size_t(m_width) + size_t(x)]; }

  // The colour a script sees (straight alpha) and writes.
  // An opaque bitmap's pixels are read as stored.
  uint32_t get(int x, int y) const { return m_transparent ? unmultiply(at(x, y)) : at(x, y); }
  void put(int x, int y, uint32_t argb) { at(x, y) = store(argb); }
  // What writing argb leaves in the storage: opaque bitmaps drop alpha.
  uint32_t store(uint32_t argb) const { return m_transparent ? premultiply(argb) : (argb | 0xFF000000u); }

  // Each colour channel times alpha / 255, rounded; back again through
  // Flash's reciprocal of alpha.
  static uint32_t premultiply(uint32_t argb) {
    const uint32_t a = argb >> 24;
    if (a == 0xFF) return argb;
    if (a == 0) return 0;
    auto channel = [a](uint32_t c) { return (c * a + 127) / 255; };
    return (a << 24) | (channel((argb >> 16) & 0xFF) << 16) | (channel((argb >> 8) & 0xFF) << 8) |
           channel(argb & 0xFF);
  }
  static uint32_t unmultiply(uint32_t argb) {
    const uint32_t a = argb >> 24;
    if (a == 0xFF) return argb;
    if (a == 0) return 0;
    // Flash divides through a table of 8.8 reciprocals, rounding just
    // short of a half.
    const uint32_t reciprocal = 0xFF00 / a;
    auto channel = [reciprocal](uint32_t c) {
      const uint32_t v = (c * reciprocal + 0x7F) >> 8;
      return v > 255 ? 255u : v;
    };
    return (a << 24) | (channel((argb >> 16) & 0xFF) << 16) | (channel((argb >> 8) & 0xFF) << 8) |
           channel(argb & 0xFF);
  }

  size_t extraBytes() const override { return Object::extraBytes() + m_pixels.capacity() * sizeof(uint32_t); }

private:
  int m_width;
  int m_height;
  bool m_transparent;
  bool m_disposed = false;
  std::vector<uint32_t> m_pixels;
};

}  // namespace engine::script::builtins
