// GIF decoding through giflib, for the native build. Records are read one
// at a time rather than with giflib's whole-file reader, so that only the
// first image is decoded and its size is checked before any pixel memory
// is taken.
#include "engine/media/ImageCodec.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include <gif_lib.h>

#include "engine/render/Pixel.h"

namespace engine::media {

namespace {

struct Source {
  std::span<const uint8_t> data;
  size_t pos = 0;
};

int readFromSource(GifFileType* gif, GifByteType* buffer, int size) {
  auto* source = static_cast<Source*>(gif->UserData);
  size_t n = std::min(size_t(std::max(size, 0)), source->data.size() - source->pos);
  std::memcpy(buffer, source->data.data() + source->pos, n);
  source->pos += n;
  return int(n);
}

// Closes the file on every way out.
struct GifCloser {
  GifFileType* gif;
  ~GifCloser() {
    int ignored = 0;
    if (gif) DGifCloseFile(gif, &ignored);
  }
};

class GifLibCodec final : public ImageCodec {
public:
  bool decode(std::span<const uint8_t> data, render::Bitmap& out, std::string& error) override {
    Source source{data};
    int code = 0;
    GifCloser file{DGifOpen(&source, readFromSource, &code)};
    GifFileType* gif = file.gif;
    if (!gif) return damaged(code, error);

    int transparent = -1;
    for (;;) {
      GifRecordType type;
      if (DGifGetRecordType(gif, &type) == GIF_ERROR) return damaged(gif->Error, error);
      if (type == TERMINATE_RECORD_TYPE) {
        error = "GIF data holds no image";
        return false;
      }
      if (type == EXTENSION_RECORD_TYPE) {
        int function = 0;
        GifByteType* block = nullptr;
        if (DGifGetExtension(gif, &function, &block) == GIF_ERROR) return damaged(gif->Error, error);
        // The graphic control block: flags, delay (2 bytes), transparent index.
        if (function == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4)
          transparent = (block[1] & 1) ? block[4] : -1;
        while (block)
          if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return damaged(gif->Error, error);
        continue;
      }
      if (type == IMAGE_DESC_RECORD_TYPE) break;
    }
    if (DGifGetImageDesc(gif) == GIF_ERROR) return damaged(gif->Error, error);

    const GifImageDesc& desc = gif->Image;
    const ColorMapObject* colours = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
    // A logical screen of no size is taken to be the image's.
    const uint64_t w = gif->SWidth > 0 ? uint64_t(gif->SWidth) : uint64_t(desc.Left) + uint64_t(std::max(desc.Width, 0));
    const uint64_t h = gif->SHeight > 0 ? uint64_t(gif->SHeight) : uint64_t(desc.Top) + uint64_t(std::max(desc.Height, 0));
    const uint64_t iw = uint64_t(std::max(desc.Width, 0)), ih = uint64_t(std::max(desc.Height, 0));
    if (w == 0 || h == 0 || w * h > kMaxPixels || iw == 0 || ih == 0 || iw * ih > kMaxPixels) {
      error = "GIF size is out of range";
      return false;
    }
    if (!colours) {
      error = "GIF image has no colour table";
      return false;
    }
    uint32_t palette[256];
    for (int i = 0; i < 256; ++i) {
      const GifColorType* c = i < colours->ColorCount ? &colours->Colors[i] : nullptr;
      palette[i] = c && i != transparent ? render::pixel::pack(255, c->Red, c->Green, c->Blue) : 0;
    }

    render::Bitmap b;
    b.width = int(w);
    b.height = int(h);
    b.pixels.assign(size_t(w * h), 0);
    m_line.resize(size_t(iw));
    // Interlaced images come in four passes: every 8th row from 0, every
    // 8th from 4, every 4th from 2, every 2nd from 1.
    static constexpr int kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
    const int passes = desc.Interlace ? 4 : 1;
    for (int pass = 0; pass < passes; ++pass) {
      const int step = desc.Interlace ? kStep[pass] : 1;
      for (int64_t row = desc.Interlace ? kStart[pass] : 0; row < int64_t(ih); row += step) {
        if (DGifGetLine(gif, m_line.data(), int(iw)) == GIF_ERROR) return damaged(gif->Error, error);
        const int64_t y = desc.Top + row;
        if (y >= int64_t(h)) continue;
        uint32_t* dst = b.pixels.data() + size_t(y) * size_t(w);
        for (uint64_t x = 0; x < iw && desc.Left + x < w; ++x) dst[desc.Left + x] = palette[m_line[x]];
      }
    }
    b.opaque = std::all_of(b.pixels.begin(), b.pixels.end(), [](uint32_t p) { return (p >> 24) == 255; });
    out = std::move(b);
    return true;
  }

private:
  static bool damaged(int code, std::string& error) {
    const char* why = GifErrorString(code);
    error = std::string("GIF data is damaged: ") + (why ? why : "unknown error");
    return false;
  }

  std::vector<GifPixelType> m_line;
};

} // namespace

std::unique_ptr<ImageCodec> createGifLibCodec() { return std::make_unique<GifLibCodec>(); }

} // namespace engine::media
