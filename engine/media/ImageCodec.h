#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "engine/media/JpegCodec.h"
#include "engine/render/Bitmap.h"

namespace engine::media {

// Decodes a whole PNG or GIF file, as DefineBitsJPEG2-4 may hold one since
// SWF 8, into premultiplied pixels that keep the image's own transparency.
// A GIF gives its first image on its logical screen. Each platform brings
// its own: libpng and giflib natively, the Windows imaging component on
// Windows. Sizes are checked before any pixel memory is taken.
class ImageCodec {
public:
  virtual ~ImageCodec() = default;
  virtual bool decode(std::span<const uint8_t> data, render::Bitmap& out, std::string& error) = 0;

  static constexpr uint64_t kMaxPixels = JpegCodec::kMaxPixels;

  // The platform's codecs, or ones that refuse every image with a clear
  // reason when the build has none.
  static std::unique_ptr<ImageCodec> createPng();
  static std::unique_ptr<ImageCodec> createGif();
};

} // namespace engine::media
