#include "engine/render/FrameBuffer.h"

#include <algorithm>

namespace engine::render {

void FrameBuffer::resize(int width, int height) {
  m_width = std::clamp(width, 0, kMaxSide);
  m_height = std::clamp(height, 0, kMaxSide);
  m_pixels.resize(size_t(m_width) * size_t(m_height));
}

void FrameBuffer::clear(uint32_t pixel) { std::fill(m_pixels.begin(), m_pixels.end(), pixel); }

} // namespace engine::render
