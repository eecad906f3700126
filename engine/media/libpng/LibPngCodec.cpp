// PNG decoding through libpng's simplified reader, for the native build.
#include "engine/media/ImageCodec.h"

#include <vector>

#include <png.h>

#include "engine/render/Pixel.h"

namespace engine::media {

namespace {

class LibPngCodec final : public ImageCodec {
public:
  bool decode(std::span<const uint8_t> data, render::Bitmap& out, std::string& error) override {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data.data(), data.size())) {
      error = std::string("PNG data is damaged: ") + image.message;
      png_image_free(&image);
      return false;
    }
    const uint64_t w = image.width, h = image.height;
    if (w == 0 || h == 0 || w * h > kMaxPixels) {
      png_image_free(&image);
      error = "PNG size is out of range";
      return false;
    }
    // Straight RGBA, 8 bits a channel, whatever the file holds: palette,
    // grey, 16-bit and transparency chunks are all expanded by libpng.
    image.format = PNG_FORMAT_RGBA;
    m_rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, m_rgba.data(), 0, nullptr)) {
      error = std::string("PNG data is damaged: ") + image.message;
      png_image_free(&image);
      return false;
    }
    render::Bitmap b;
    b.width = int(w);
    b.height = int(h);
    b.pixels.resize(size_t(w * h));
    bool opaque = true;
    const uint8_t* p = m_rgba.data();
    for (uint32_t& px : b.pixels) {
      px = render::pixel::premultiply(render::Rgba{p[0], p[1], p[2], p[3]});
      opaque &= p[3] == 255;
      p += 4;
    }
    b.opaque = opaque;
    out = std::move(b);
    return true;
  }

private:
  std::vector<uint8_t> m_rgba;
};

} // namespace

std::unique_ptr<ImageCodec> createLibPngCodec() { return std::make_unique<LibPngCodec>(); }

} // namespace engine::media
