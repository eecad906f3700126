/*
 * Chooses the JPEG codec at build time. libjpeg wins when the build defines it, even on Windows,
 * then comes the Windows imaging component, and otherwise a codec whose decode always fails with a
 * reason.
 */
#include "engine/media/JpegCodec.h"

namespace engine::media {

#if defined(LUMORA_HAVE_LIBJPEG)
std::unique_ptr<JpegCodec> createLibJpegCodec();
#elif defined(_WIN32)
std::unique_ptr<JpegCodec> createWicJpegCodec();
#endif

namespace {

class UnsupportedJpegCodec final : public JpegCodec {
public:
  bool decode(std::span<const uint8_t>, render::Bitmap&, std::string& error) override {
    error = "JPEG images are not supported by this build";
    return false;
  }
};

} // namespace

std::unique_ptr<JpegCodec> JpegCodec::createPlatform() {
#if defined(LUMORA_HAVE_LIBJPEG)
  return createLibJpegCodec();
#elif defined(_WIN32)
  return createWicJpegCodec();
#else
  return std::make_unique<UnsupportedJpegCodec>();
#endif
}

} // namespace engine::media
