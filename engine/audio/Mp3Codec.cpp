/*
 * Parses an MPEG audio frame header from four big-endian bytes and picks at compile time which
 * codec createPlatform returns: the ACM one on Windows, the mpg123 one when that build flag is
 * set, otherwise one that refuses everything.
 */
#include "engine/audio/Mp3Codec.h"

namespace engine::audio {

#if defined(_WIN32)
// Defined in the platform's own codec file.
std::unique_ptr<Mp3Codec> createAcmMp3Codec();
#elif defined(LUMORA_HAVE_MPG123)
std::unique_ptr<Mp3Codec> createMpg123Codec();
#endif

namespace {

// Bit rates in kbit/s by index, for MPEG 1 and for MPEG 2 and 2.5.
constexpr uint16_t kBitRates1[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
constexpr uint16_t kBitRates2[16] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0};
// MPEG 1 rates; MPEG 2 halves them and MPEG 2.5 quarters them.
constexpr uint32_t kRates1[3] = {44100, 48000, 32000};

class UnsupportedMp3Codec final : public Mp3Codec {
public:
  bool decode(std::span<const uint8_t>, size_t, SoundSamples&, std::string& error) override {
    error = "MP3 sound is not supported by this build";
    return false;
  }
};

} // namespace

std::optional<Mp3FrameHeader> readMp3FrameHeader(std::span<const uint8_t> data) {
  if (data.size() < 4) return std::nullopt;
  const uint32_t h = (uint32_t{data[0]} << 24) | (uint32_t{data[1]} << 16) | (uint32_t{data[2]} << 8) | data[3];
  // The top 11 bits must all be set.
  if ((h >> 21) != 0x7FF) return std::nullopt;
  const uint32_t version = (h >> 19) & 3;  // 0: 2.5, 2: 2, 3: 1
  const uint32_t layer = (h >> 17) & 3;    // 1: layer III
  const uint32_t bitRateIndex = (h >> 12) & 15;
  const uint32_t rateIndex = (h >> 10) & 3;
  // Rejects the reserved version, layers other than III, free or invalid bit rates and the
  // reserved rate index.
  if (version == 1 || layer != 1 || bitRateIndex == 0 || bitRateIndex == 15 || rateIndex == 3) {
    return std::nullopt;
  }
  Mp3FrameHeader header;
  const bool mpeg1 = version == 3;
  // Example: rate index 0 with version 2 gives 44100 >> 1 = 22050.
  header.rate = kRates1[rateIndex] >> (mpeg1 ? 0 : version == 2 ? 1 : 2);
  // Channel mode 3 is mono; every other mode has two channels.
  header.channels = ((h >> 6) & 3) == 3 ? 1 : 2;
  header.samples = mpeg1 ? 1152 : 576;
  const uint32_t bitRate = (mpeg1 ? kBitRates1 : kBitRates2)[bitRateIndex] * 1000u;
  const uint32_t padding = (h >> 9) & 1;
  // Example: MPEG 1 at 128 kbit/s and 44100 Hz gives 144 × 128000 / 44100 = 417 bytes, or 418 with
  // padding.
  header.bytes = (mpeg1 ? 144u : 72u) * bitRate / header.rate + padding;
  return header;
}

std::unique_ptr<Mp3Codec> Mp3Codec::createPlatform() {
#if defined(_WIN32)
  return createAcmMp3Codec();
#elif defined(LUMORA_HAVE_MPG123)
  return createMpg123Codec();
#else
  return std::make_unique<UnsupportedMp3Codec>();
#endif
}

} // namespace engine::audio
