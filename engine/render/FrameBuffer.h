#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine::render {

// The target of drawing: 32-bit premultiplied pixels (see Pixel.h), rows
// top to bottom with no padding. Resizing keeps the allocation when the
// new size fits, so a host that redraws at a steady size allocates nothing.
class FrameBuffer {
public:
  FrameBuffer() = default;
  FrameBuffer(int width, int height) { resize(width, height); }

  // Sizes are clamped to 0..kMaxSide.
  void resize(int width, int height);
  void clear(uint32_t pixel);

  int width() const { return m_width; }
  int height() const { return m_height; }
  uint32_t* row(int y) { return m_pixels.data() + size_t(y) * size_t(m_width); }
  const uint32_t* row(int y) const { return m_pixels.data() + size_t(y) * size_t(m_width); }
  uint32_t pixel(int x, int y) const { return row(y)[x]; }
  uint32_t* data() { return m_pixels.data(); }
  const uint32_t* data() const { return m_pixels.data(); }

  // A tag for the picture the pixels hold, set by whoever drew them (the
  // stage renderer's frame signature); 0, "unknown", for a new buffer and
  // after a change of size. It lets a renderer skip an unchanged frame
  // only for a buffer that really holds it: a buffer's address says
  // nothing, since a new one may be made where an old one was freed.
  uint64_t picture() const { return m_picture; }
  void setPicture(uint64_t tag) { m_picture = tag; }

  static constexpr int kMaxSide = 16384;

private:
  int m_width = 0;
  int m_height = 0;
  uint64_t m_picture = 0;
  std::vector<uint32_t> m_pixels;
};

} // namespace engine::render
