#pragma once

#include <cstdint>
#include <vector>

namespace engine::media {

// Writes frames as PNG files through libpng, for the native tools and
// tests (the player itself never writes images). The pixels are
// premultiplied like the frame buffer's; the file holds straight RGBA.
class PngWriter {
public:
  // Empty when libpng refuses the image.
  static std::vector<uint8_t> encode(int width, int height, const uint32_t* premultiplied);
};

} // namespace engine::media
