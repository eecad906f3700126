/*
 * Chooses each image codec at build time. Windows uses the imaging-component factories, other
 * builds use libpng or giflib when the build defines them, and otherwise the codec's decode only
 * reports that the format is unsupported.
 */
#include "engine/media/ImageCodec.h"

namespace engine::media {

#if defined(_WIN32)
std::unique_ptr<ImageCodec> createWicPngCodec();
std::unique_ptr<ImageCodec> createWicGifCodec();
#else
#if defined(LUMORA_HAVE_LIBPNG)
std::unique_ptr<ImageCodec> createLibPngCodec();
#endif
#if defined(LUMORA_HAVE_GIFLIB)
std::unique_ptr<ImageCodec> createGifLibCodec();
#endif
#endif

namespace {

// Every decode leaves out alone and copies the stored reason into error. Both callers pass string
// literals, so keeping the pointer needs no copy.
class UnsupportedImageCodec final : public ImageCodec {
public:
  explicit UnsupportedImageCodec(const char* why) : m_why(why) {}
  bool decode(std::span<const uint8_t>, render::Bitmap&, std::string& error) override {
    error = m_why;
    return false;
  }

private:
  const char* m_why;
};

} // namespace

std::unique_ptr<ImageCodec> ImageCodec::createPng() {
#if defined(_WIN32)
  return createWicPngCodec();
#elif defined(LUMORA_HAVE_LIBPNG)
  return createLibPngCodec();
#else
  return std::make_unique<UnsupportedImageCodec>("PNG images are not supported by this build");
#endif
}

std::unique_ptr<ImageCodec> ImageCodec::createGif() {
#if defined(_WIN32)
  return createWicGifCodec();
#elif defined(LUMORA_HAVE_GIFLIB)
  return createGifLibCodec();
#else
  return std::make_unique<UnsupportedImageCodec>("GIF images are not supported by this build");
#endif
}

} // namespace engine::media
