// JPEG decoding through libjpeg(-turbo), for the native build.
#include "engine/media/JpegCodec.h"

#include <csetjmp>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

#include "engine/render/Pixel.h"

namespace engine::media {

namespace {

struct ErrorManager {
  jpeg_error_mgr base;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void onError(j_common_ptr info) {
  auto* err = reinterpret_cast<ErrorManager*>(info->err);
  (*info->err->format_message)(info, err->message);
  std::longjmp(err->jump, 1);
}

void onMessage(j_common_ptr, int) {}

class LibJpegCodec final : public JpegCodec {
public:
  bool decode(std::span<const uint8_t> jpeg, render::Bitmap& out, std::string& error) override {
    // Nothing with a destructor may live between setjmp and a longjmp.
    jpeg_decompress_struct info{};
    ErrorManager err{};
    info.err = jpeg_std_error(&err.base);
    err.base.error_exit = onError;
    err.base.emit_message = onMessage;
    std::vector<uint8_t>* row = &m_row;
    if (setjmp(err.jump)) {
      jpeg_destroy_decompress(&info);
      error = std::string("JPEG data is damaged: ") + err.message;
      return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&info, TRUE);
    if (uint64_t(info.image_width) * info.image_height > kMaxPixels || info.image_width == 0 || info.image_height == 0) {
      jpeg_destroy_decompress(&info);
      error = "JPEG size is out of range";
      return false;
    }
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    out.width = int(info.output_width);
    out.height = int(info.output_height);
    out.opaque = true;
    out.pixels.assign(size_t(out.width) * size_t(out.height), 0xFF000000u);
    row->resize(size_t(info.output_width) * size_t(info.output_components));
    while (info.output_scanline < info.output_height) {
      JSAMPROW rows[1] = {row->data()};
      const JDIMENSION y = info.output_scanline;
      jpeg_read_scanlines(&info, rows, 1);
      uint32_t* dst = out.pixels.data() + size_t(y) * size_t(out.width);
      const uint8_t* src = row->data();
      const int comps = info.output_components;
      for (int x = 0; x < out.width; ++x, src += comps) {
        dst[x] = comps >= 3 ? render::pixel::pack(255, src[0], src[1], src[2]) : render::pixel::pack(255, src[0], src[0], src[0]);
      }
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
  }

private:
  std::vector<uint8_t> m_row;
};

} // namespace

std::unique_ptr<JpegCodec> createLibJpegCodec() { return std::make_unique<LibJpegCodec>(); }

} // namespace engine::media
