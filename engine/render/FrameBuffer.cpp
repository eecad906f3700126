#include "engine/render/FrameBuffer.h"

#include <algorithm>
#include <cstring>

namespace engine::render {

void FrameBuffer::resize(int width, int height) {
  width = std::clamp(width, 0, kMaxSide);
  height = std::clamp(height, 0, kMaxSide);
  if (width != m_width || height != m_height) m_picture = 0;
  m_width = width;
  m_height = height;
  m_pixels.resize(size_t(m_width) * size_t(m_height));
}

void FrameBuffer::clear(uint32_t pixel) {
  m_picture = 0;
  if (m_pixels.empty()) return;
  // The C library's memset and memcpy outrun a plain fill loop on large
  // buffers: white and black go by memset, other colours fill one row and
  // copy it.
  const uint8_t b = uint8_t(pixel);
  if (pixel == 0x01010101u * b) {
    std::memset(m_pixels.data(), b, m_pixels.size() * sizeof(uint32_t));
    return;
  }
  std::fill_n(m_pixels.data(), m_width, pixel);
  for (int y = 1; y < m_height; ++y) std::memcpy(row(y), row(0), size_t(m_width) * sizeof(uint32_t));
}

} // namespace engine::render
