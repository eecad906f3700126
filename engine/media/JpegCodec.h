#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "engine/render/Bitmap.h"

namespace engine::media {

// Decodes a complete JPEG stream (tables already merged in) into opaque
// pixels. Each platform brings its own: libjpeg-turbo on Linux, the
// Windows imaging component on Windows.
class JpegCodec {
public:
  virtual ~JpegCodec() = default;
  virtual bool decode(std::span<const uint8_t> jpeg, render::Bitmap& out, std::string& error) = 0;

  // Largest image accepted, in pixels.
  static constexpr uint64_t kMaxPixels = 64ull << 20;

  // The platform's codec, or one that refuses every image with a clear
  // reason when the build has none.
  static std::unique_ptr<JpegCodec> createPlatform();
};

} // namespace engine::media
