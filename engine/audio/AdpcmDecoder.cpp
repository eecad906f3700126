/*
 * Turns SWF ADPCM bits into 16-bit samples. BitCursor reads fields most significant bit first.
 * decodeAdpcm reads the code size once, then each packet header, and feeds each code to a Channel
 * that holds one channel's predicted sample and step index. Every packet header overwrites both
 * values, so no state carries from one packet to the next.
 */
#include "engine/audio/AdpcmDecoder.h"

#include <algorithm>
#include <array>

namespace engine::audio {

namespace {

// Step size by step index; Channel::step clamps the index to 0..88, the bounds of this table.
constexpr std::array<int, 89> kStepSizes = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,
    25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,
    88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,   253,   279,
    307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,   876,   963,
    1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749,  3024,  3327,
    3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493,  10442, 11487,
    12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

// How far the step index moves for each magnitude, by code size 2 to 5.
constexpr int kIndexShift2[] = {-1, 2};
constexpr int kIndexShift3[] = {-1, -1, 2, 4};
constexpr int kIndexShift4[] = {-1, -1, -1, -1, 2, 4, 6, 8};
constexpr int kIndexShift5[] = {-1, -1, -1, -1, -1, -1, -1, -1, 1, 2, 4, 6, 8, 10, 13, 16};
// Indexed by code size minus 2. Each table has 2^(bits-1) entries, one per magnitude, so code &
// (sign - 1) always stays inside it.
constexpr const int* kIndexShifts[] = {kIndexShift2, kIndexShift3, kIndexShift4, kIndexShift5};

// Frames per packet, counting the header's own frame: after the header come at most 4095 coded
// frames.
constexpr size_t kFramesPerPacket = 4096;

// Most significant bit first, as every SWF bit field.
class BitCursor {
public:
  explicit BitCursor(std::span<const uint8_t> data) : m_data(data) {}

  // Bits not yet read. read does no bounds check, so callers compare left() with what they are
  // about to read.
  size_t left() const { return m_data.size() * 8 - m_bit; }

  uint32_t read(int count) {
    uint32_t value = 0;
    for (int i = 0; i < count; ++i) {
      // m_bit >> 3 picks the byte, and 7 - (m_bit & 7) picks the bit in it, counting from the top.
      const uint8_t byte = m_data[m_bit >> 3];
      value = (value << 1) | ((byte >> (7 - (m_bit & 7))) & 1u);
      ++m_bit;
    }
    return value;
  }

private:
  std::span<const uint8_t> m_data;
  size_t m_bit = 0;
};

struct Channel {
  int sample = 0;
  int index = 0;

  // The bits under the sign bit add halving parts of the step size to a base of size >> (bits -
  // 1). Example with 4 bits, index 0 (size 7) and code 5: delta = 0 + 7 + 1 = 8, so the sample
  // rises by 8 and the index moves by kIndexShift4[5] = 4, to 4.
  int16_t step(uint32_t code, int bits, const int* shifts) {
    const uint32_t sign = 1u << (bits - 1);
    const int size = kStepSizes[index];
    int delta = size >> (bits - 1);
    int part = size;
    for (uint32_t mask = sign >> 1; mask; mask >>= 1, part >>= 1) {
      if (code & mask) delta += part;
    }
    sample = (code & sign) ? sample - delta : sample + delta;
    // Clamped before the cast, so the int16_t return cannot wrap.
    sample = std::clamp(sample, -32768, 32767);
    index = std::clamp(index + shifts[code & (sign - 1)], 0, 88);
    return static_cast<int16_t>(sample);
  }
};

} // namespace

size_t decodeAdpcm(std::span<const uint8_t> data, bool stereo, size_t maxFrames,
                   std::vector<int16_t>& out) {
  BitCursor bits(data);
  if (bits.left() < 2) return 0;
  // The code size comes once, before the first packet, and holds for the whole sound.
  const int codeBits = static_cast<int>(bits.read(2)) + 2;
  const int* shifts = kIndexShifts[codeBits - 2];
  const int channelCount = stereo ? 2 : 1;
  // Each channel's header is 22 bits: a 16-bit sample and a 6-bit index.
  const size_t headerBits = 22u * channelCount;
  const size_t frameBits = static_cast<size_t>(codeBits) * channelCount;

  size_t frames = 0;
  Channel channels[2];
  // A packet starts only if its whole header fits, so trailing bits shorter than a header are
  // ignored.
  while (frames < maxFrames && bits.left() >= headerBits) {
    for (int c = 0; c < channelCount; ++c) {
      // The 16 raw bits are read as two's complement, so 0xFFFF gives -1.
      channels[c].sample = static_cast<int16_t>(bits.read(16));
      channels[c].index = static_cast<int>(bits.read(6));
      // The header sample is itself the packet's first output frame.
      out.push_back(static_cast<int16_t>(channels[c].sample));
    }
    ++frames;
    // i starts at 1 because the header gave frame 0. The loop stops at the packet's end, at
    // maxFrames, or when a whole frame of codes no longer fits.
    for (size_t i = 1; i < kFramesPerPacket && frames < maxFrames && bits.left() >= frameBits; ++i) {
      for (int c = 0; c < channelCount; ++c) {
        out.push_back(channels[c].step(bits.read(codeBits), codeBits, shifts));
      }
      ++frames;
    }
  }
  // This counts frames, not samples: out grew by frames times channelCount.
  return frames;
}

} // namespace engine::audio
