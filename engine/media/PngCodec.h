#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/render/Bitmap.h"

namespace engine::media {

// PNG images in and out, with no library: decoding uses the engine's own
// inflater (movies may embed PNG data in their JPEG tags), encoding writes
// a small fixed-Huffman deflate stream. Both sides use premultiplied
// pixels like the frame buffer; the file holds straight RGBA.
class PngCodec {
public:
  // Largest side and pixel count accepted from a file.
  static constexpr uint32_t kMaxSide = 16384;
  static constexpr uint64_t kMaxPixels = 64ull << 20;

  // Decodes any non-interlaced or Adam7 PNG of bit depth 1 to 16; false
  // with a reason on malformed or unsupported data.
  static bool decode(std::span<const uint8_t> file, render::Bitmap& out, std::string& error);
  // True when the bytes start with the PNG signature.
  static bool isPng(std::span<const uint8_t> data);

  static std::vector<uint8_t> encode(int width, int height, const uint32_t* premultiplied);
};

} // namespace engine::media
