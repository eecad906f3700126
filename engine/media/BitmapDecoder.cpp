#include "engine/media/BitmapDecoder.h"

#include <algorithm>

#include "engine/format/Inflater.h"
#include "engine/render/Pixel.h"

namespace engine::media {

namespace {

// Keeps a premultiplied pixel valid when a file stores colour above alpha.
uint32_t clampPremultiplied(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
  return render::pixel::pack(a, std::min(r, a), std::min(g, a), std::min(b, a));
}

bool inflateExact(std::span<const uint8_t> zlib, size_t size, std::vector<uint8_t>& out, std::string& error) {
  out.clear();
  const char* why = nullptr;
  auto status = format::Inflater::inflateAll(zlib, out, size, &why);
  if (out.size() < size ||
      (status != format::Inflater::Status::Finished && status != format::Inflater::Status::OutputFull)) {
    error = std::string("bitmap data is damaged") + (why && *why ? std::string(": ") + why : "");
    return false;
  }
  return true;
}

} // namespace

bool BitmapDecoder::decodeLossless(const format::DefineBitsLossless& tag, render::Bitmap& out, std::string& error) {
  const uint64_t w = tag.width, h = tag.height;
  if (w == 0 || h == 0 || w * h > JpegCodec::kMaxPixels) {
    error = "bitmap size is out of range";
    return false;
  }
  const bool alpha = tag.version >= 2;
  const uint64_t size = tag.unpackedSize();
  if (tag.format != tag.ColorMapped8 && tag.format != tag.Rgb15 && tag.format != tag.Rgb32) {
    error = "bitmap format is unknown";
    return false;
  }
  if (!inflateExact(tag.zlibData.bytes, size_t(size), m_buffer, error)) return false;
  render::Bitmap b;
  b.width = int(w);
  b.height = int(h);
  b.pixels.resize(size_t(w * h));
  bool opaque = true;
  const uint8_t* data = m_buffer.data();
  if (tag.format == tag.ColorMapped8) {
    const size_t entry = alpha ? 4 : 3;
    const size_t colors = tag.colorTableSize;
    uint32_t table[256];
    for (size_t i = 0; i < 256; ++i) {
      if (i >= colors) {
        table[i] = alpha ? 0 : 0xFF000000u;
        continue;
      }
      const uint8_t* c = data + i * entry;
      // The alpha form is stored premultiplied.
      table[i] = alpha ? clampPremultiplied(c[3], c[0], c[1], c[2]) : render::pixel::pack(255, c[0], c[1], c[2]);
    }
    const uint8_t* rows = data + colors * entry;
    const size_t stride = (w + 3) & ~size_t(3);
    for (size_t y = 0; y < h; ++y) {
      for (size_t x = 0; x < w; ++x) {
        uint32_t p = table[rows[y * stride + x]];
        opaque &= (p >> 24) == 255;
        b.pixels[y * w + x] = p;
      }
    }
  } else if (tag.format == tag.Rgb15) {
    const size_t stride = (w * 2 + 3) & ~size_t(3);
    for (size_t y = 0; y < h; ++y) {
      for (size_t x = 0; x < w; ++x) {
        const uint8_t* p = data + y * stride + x * 2;
        uint32_t v = uint32_t(p[0]) << 8 | p[1];
        uint32_t r = (v >> 10) & 31, g = (v >> 5) & 31, bl = v & 31;
        b.pixels[y * w + x] = render::pixel::pack(255, r << 3 | r >> 2, g << 3 | g >> 2, bl << 3 | bl >> 2);
      }
    }
  } else {
    for (size_t i = 0; i < w * h; ++i) {
      const uint8_t* p = data + i * 4;
      // The first byte is alpha (premultiplied) in version 2, padding in 1.
      uint32_t px = alpha ? clampPremultiplied(p[0], p[1], p[2], p[3]) : render::pixel::pack(255, p[1], p[2], p[3]);
      opaque &= (px >> 24) == 255;
      b.pixels[i] = px;
    }
  }
  b.opaque = opaque;
  out = std::move(b);
  return true;
}

void BitmapDecoder::mergeJpeg(std::span<const uint8_t> tables, std::span<const uint8_t> data, std::vector<uint8_t>& out) {
  out.clear();
  out.reserve(tables.size() + data.size());
  out.insert(out.end(), tables.begin(), tables.end());
  out.insert(out.end(), data.begin(), data.end());
  // FF D9 FF D8 (an end of image followed by a start) can only be a
  // marker pair: inside entropy-coded data FF is always followed by 00
  // or a restart marker. Removing each one joins tables and image into one
  // stream; a lone FF D8 at the front is kept.
  size_t w = 0;
  for (size_t i = 0; i < out.size();) {
    if (i + 3 < out.size() && out[i] == 0xFF && out[i + 1] == 0xD9 && out[i + 2] == 0xFF && out[i + 3] == 0xD8) {
      i += 4;
      continue;
    }
    out[w++] = out[i++];
  }
  out.resize(w);
  // Tables on their own start with FF D8 and the image again: drop the
  // second start marker if the join left two in a row.
  if (out.size() >= 4 && out[0] == 0xFF && out[1] == 0xD8 && out[2] == 0xFF && out[3] == 0xD8) {
    out.erase(out.begin(), out.begin() + 2);
  }
}

bool BitmapDecoder::decodeBits(const format::DefineBits& tag, std::span<const uint8_t> tables, render::Bitmap& out,
                               std::string& error) {
  render::Bitmap b;
  const std::span<const uint8_t> data = tag.imageData.bytes;
  // PNG and GIF (recognised by their signatures) carry their own
  // transparency; an alpha plane in a version 3 or 4 tag applies to JPEG
  // data only.
  if (tag.format == format::ImageFormat::Png || tag.format == format::ImageFormat::Gif) {
    ImageCodec& codec = tag.format == format::ImageFormat::Png ? m_png : m_gif;
    if (!codec.decode(data, b, error)) return false;
    out = std::move(b);
    return true;
  }
  mergeJpeg(tag.version == 1 ? tables : std::span<const uint8_t>(), data, m_buffer);
  if (!m_jpeg.decode(m_buffer, b, error)) return false;
  if (!tag.alphaData.empty()) {
    std::vector<uint8_t> alpha;
    const size_t n = size_t(b.width) * size_t(b.height);
    std::string why;
    // A broken alpha plane leaves the image opaque rather than lost.
    if (inflateExact(tag.alphaData.bytes, n, alpha, why)) {
      for (size_t i = 0; i < n; ++i) b.pixels[i] = render::pixel::scale(b.pixels[i], alpha[i]) | uint32_t(alpha[i]) << 24;
      b.opaque = std::all_of(alpha.begin(), alpha.end(), [](uint8_t a) { return a == 255; });
    }
  }
  out = std::move(b);
  return true;
}

} // namespace engine::media
