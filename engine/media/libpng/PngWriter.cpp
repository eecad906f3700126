#include "engine/media/libpng/PngWriter.h"

#include <png.h>

#include "engine/render/Pixel.h"

namespace engine::media {

std::vector<uint8_t> PngWriter::encode(int width, int height, const uint32_t* premultiplied) {
  if (width <= 0 || height <= 0) return {};
  std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4);
  for (size_t i = 0, n = size_t(width) * size_t(height); i < n; ++i) {
    render::Rgba c = render::pixel::unpremultiply(premultiplied[i]);
    rgba[i * 4] = c.r;
    rgba[i * 4 + 1] = c.g;
    rgba[i * 4 + 2] = c.b;
    rgba[i * 4 + 3] = c.a;
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = png_uint_32(width);
  image.height = png_uint_32(height);
  image.format = PNG_FORMAT_RGBA;
  // First the size, then the bytes.
  png_alloc_size_t size = 0;
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr)) return {};
  std::vector<uint8_t> out(size);
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, rgba.data(), 0, nullptr)) return {};
  out.resize(size);
  return out;
}

} // namespace engine::media
