#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine::render {

// A decoded image: premultiplied 32-bit pixels as in the frame buffer,
// rows top to bottom.
struct Bitmap {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
  // Every pixel has alpha 255, which lets fills copy instead of blend.
  bool opaque = true;

  bool empty() const { return width <= 0 || height <= 0 || pixels.empty(); }
  uint32_t at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

} // namespace engine::render
