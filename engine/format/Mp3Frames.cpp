#include "engine/format/Mp3Frames.h"

#include <cmath>

namespace engine::format {

namespace {

// Kilobits per second by version (MPEG 1, or 2 and 2.5) and layer, from
// the 4-bit index of the header; 0 is "free", 15 is invalid.
constexpr uint16_t kBitrates[2][3][16] = {
    {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
     {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
     {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0}},
    {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}},
};
constexpr uint32_t kRates[3] = {44100, 48000, 32000};

struct Header {
  uint32_t rate = 0;
  uint32_t samples = 0;
  size_t length = 0;
};

// The frame whose header starts at p (four bytes), or nullopt.
std::optional<Header> readHeader(const uint8_t* p) {
  if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0) return std::nullopt;
  const int versionBits = (p[1] >> 3) & 3;  // 0: 2.5, 2: 2, 3: 1
  const int layerBits = (p[1] >> 1) & 3;    // 1: III, 2: II, 3: I
  const int bitrateIndex = p[2] >> 4;
  const int rateIndex = (p[2] >> 2) & 3;
  if (versionBits == 1 || layerBits == 0 || rateIndex == 3 || bitrateIndex == 0 || bitrateIndex == 15)
    return std::nullopt;
  const bool mpeg1 = versionBits == 3;
  const int layer = 4 - layerBits;  // 1, 2 or 3
  Header h;
  h.rate = kRates[rateIndex] >> (versionBits == 3 ? 0 : versionBits == 2 ? 1 : 2);
  const uint32_t kbps = kBitrates[mpeg1 ? 0 : 1][layer - 1][bitrateIndex];
  const size_t padding = (p[2] >> 1) & 1;
  if (layer == 1) {
    h.samples = 384;
    h.length = (12 * kbps * 1000 / h.rate + padding) * 4;
  } else {
    h.samples = layer == 3 && !mpeg1 ? 576 : 1152;
    h.length = size_t(h.samples / 8) * kbps * 1000 / h.rate + padding;
  }
  if (h.length < 4) return std::nullopt;
  return h;
}

}  // namespace

double Mp3Frames::durationMilliseconds() const {
  if (sampleRate == 0) return 0;
  return std::round(double(sampleCount) * 1000.0 / sampleRate);
}

std::optional<Mp3Frames> scanMp3Frames(std::span<const uint8_t> bytes) {
  size_t pos = 0;
  // ID3v2: "ID3", version, flags, then a size in four 7-bit bytes.
  if (bytes.size() >= 10 && bytes[0] == 'I' && bytes[1] == 'D' && bytes[2] == '3') {
    size_t size = 0;
    for (int i = 6; i < 10; ++i) size = (size << 7) | (bytes[i] & 0x7F);
    pos = 10 + size + ((bytes[5] & 0x10) ? 10 : 0);
  }
  Mp3Frames result;
  while (pos + 4 <= bytes.size()) {
    std::optional<Header> h = readHeader(&bytes[pos]);
    // A frame must fit, and the rate must hold through the file: anything
    // else is a stray sync pattern in other data.
    if (!h || pos + h->length > bytes.size() || (result.sampleRate && h->rate != result.sampleRate)) {
      ++pos;
      continue;
    }
    result.sampleRate = h->rate;
    result.sampleCount += h->samples;
    ++result.frameCount;
    pos += h->length;
  }
  if (result.frameCount == 0) return std::nullopt;
  return result;
}

}  // namespace engine::format
