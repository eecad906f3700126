#include "engine/format/LzmaDecoder.h"

#include <algorithm>

// LZMA as Igor Pavlov's format describes it: a range coder over adaptive
// binary probabilities (11-bit, moving by 1/32 of the way), and on top of
// it literals, matches and repeated matches chosen by a 12-state machine
// that remembers the last four distances. The whole output stays in the
// caller's vector, so it serves as the dictionary and a distance is only
// checked against what was produced. Decoding stops between symbols when
// a slice is full; a match that crosses the end of a slice is finished in
// the next one.

namespace engine::format {
namespace {

constexpr uint16_t kInitialProb = 1024;
constexpr unsigned kModelBits = 11;
constexpr unsigned kMoveBits = 5;
constexpr unsigned kTopValue = 1u << 24;
constexpr unsigned kEndSlot = 14;   // slots from here code their low bits directly
constexpr unsigned kMinMatch = 2;
constexpr size_t kMinSlice = size_t(64) << 10;

}  // namespace

LzmaDecoder::LengthModel::LengthModel() {
  std::fill(&low[0][0], &low[0][0] + 16 * 8, kInitialProb);
  std::fill(&mid[0][0], &mid[0][0] + 16 * 8, kInitialProb);
  std::fill(std::begin(high), std::end(high), kInitialProb);
}

LzmaDecoder::LzmaDecoder(std::span<const uint8_t> input, std::vector<uint8_t>& output, size_t limit)
    : m_out(output), m_start(output.size()), m_limit(output.size() + limit) {
  if (input.size() < 5) {
    fail(Inflater::Status::InputEnded, "LZMA properties are missing");
    return;
  }
  // lc, lp and pb packed in one byte as (pb * 5 + lp) * 9 + lc; then the
  // dictionary size, which a decoder keeping all its output can ignore.
  unsigned packed = input[0];
  if (packed >= 9 * 5 * 5) {
    fail(Inflater::Status::Corrupt, "bad LZMA properties");
    return;
  }
  m_lc = packed % 9;
  m_lp = (packed / 9) % 5;
  m_pb = packed / 45;
  // At most 0x300 << 12 probabilities (6 MB), whatever the file says.
  m_literals.assign(size_t(0x300) << (m_lc + m_lp), kInitialProb);
  std::fill(std::begin(m_isMatch), std::end(m_isMatch), kInitialProb);
  std::fill(std::begin(m_isRep), std::end(m_isRep), kInitialProb);
  std::fill(std::begin(m_isRepG0), std::end(m_isRepG0), kInitialProb);
  std::fill(std::begin(m_isRepG1), std::end(m_isRepG1), kInitialProb);
  std::fill(std::begin(m_isRepG2), std::end(m_isRepG2), kInitialProb);
  std::fill(std::begin(m_isRep0Long), std::end(m_isRep0Long), kInitialProb);
  std::fill(&m_slot[0][0], &m_slot[0][0] + 4 * 64, kInitialProb);
  std::fill(std::begin(m_special), std::end(m_special), kInitialProb);
  std::fill(std::begin(m_align), std::end(m_align), kInitialProb);

  // The range coder starts with a zero byte and four bytes of code.
  m_in = input.subspan(5);
  if (nextByte() != 0) {
    fail(Inflater::Status::Corrupt, "LZMA data is damaged");
    return;
  }
  for (int i = 0; i < 4; ++i) m_code = m_code << 8 | nextByte();
  if (m_inputEnded) fail(Inflater::Status::InputEnded, "compressed data ends early");
  else if (m_code == m_range) fail(Inflater::Status::Corrupt, "LZMA data is damaged");
}

Inflater::Status LzmaDecoder::fail(Inflater::Status status, const char* why) {
  m_status = status;
  m_error = why;
  return status;
}

uint8_t LzmaDecoder::nextByte() {
  if (m_inPos < m_in.size()) return m_in[m_inPos++];
  m_inputEnded = true;
  return 0;
}

unsigned LzmaDecoder::bit(Prob& p) {
  uint32_t bound = (m_range >> kModelBits) * p;
  unsigned result;
  if (m_code < bound) {
    m_range = bound;
    p = Prob(p + (((1u << kModelBits) - p) >> kMoveBits));
    result = 0;
  } else {
    m_range -= bound;
    m_code -= bound;
    p = Prob(p - (p >> kMoveBits));
    result = 1;
  }
  if (m_range < kTopValue) {
    m_range <<= 8;
    m_code = m_code << 8 | nextByte();
  }
  return result;
}

// Bits of even odds, taken straight from the range.
unsigned LzmaDecoder::directBits(unsigned count) {
  unsigned result = 0;
  while (count--) {
    m_range >>= 1;
    unsigned b = m_code >= m_range;
    if (b) m_code -= m_range;
    result = result << 1 | b;
    if (m_range < kTopValue) {
      m_range <<= 8;
      m_code = m_code << 8 | nextByte();
    }
  }
  return result;
}

// A number of `bits` bits, most significant first, each bit's probability
// chosen by the bits before it (node 1 is the root).
unsigned LzmaDecoder::bitTree(Prob* probs, unsigned bits) {
  unsigned m = 1;
  for (unsigned i = 0; i < bits; ++i) m = m << 1 | bit(probs[m]);
  return m - (1u << bits);
}

// The same tree read least significant bit first.
unsigned LzmaDecoder::reverseBitTree(Prob* probs, unsigned bits) {
  unsigned m = 1, result = 0;
  for (unsigned i = 0; i < bits; ++i) {
    unsigned b = bit(probs[m]);
    m = m << 1 | b;
    result |= b << i;
  }
  return result;
}

// 0..271, to which the minimum match of 2 is added.
unsigned LzmaDecoder::length(LengthModel& model, unsigned posState) {
  if (!bit(model.choice)) return bitTree(model.low[posState], 3);
  if (!bit(model.choice2)) return 8 + bitTree(model.mid[posState], 3);
  return 16 + bitTree(model.high, 8);
}

// The distance minus one; 0xFFFFFFFF is the end marker.
uint32_t LzmaDecoder::distance(unsigned len) {
  unsigned slot = bitTree(m_slot[std::min(len, 3u)], 6);
  if (slot < 4) return slot;
  unsigned directCount = (slot >> 1) - 1;
  uint32_t dist = (2u | (slot & 1)) << directCount;
  if (slot < kEndSlot) return dist + reverseBitTree(m_special + dist - slot, directCount);
  dist += directBits(directCount - 4) << 4;
  return dist + reverseBitTree(m_align, 4);
}

void LzmaDecoder::literal() {
  const size_t produced = m_out.size() - m_start;
  const unsigned previous = produced ? m_out.back() : 0;
  Prob* probs = m_literals.data() +
                size_t(0x300) * (((produced & ((1u << m_lp) - 1)) << m_lc) + (previous >> (8 - m_lc)));
  unsigned symbol = 1;
  if (m_state >= 7) {
    // After a match the byte at the last distance steers the first bits,
    // until one differs from it.
    unsigned matchByte = m_out[m_out.size() - m_rep[0] - 1];
    do {
      unsigned matchBit = (matchByte >> 7) & 1;
      matchByte <<= 1;
      unsigned b = bit(probs[((1 + matchBit) << 8) + symbol]);
      symbol = symbol << 1 | b;
      if (matchBit != b) break;
    } while (symbol < 0x100);
  }
  while (symbol < 0x100) symbol = symbol << 1 | bit(probs[symbol]);
  m_out.push_back(uint8_t(symbol));
  m_state = m_state < 4 ? 0 : m_state < 10 ? m_state - 3 : m_state - 6;
}

void LzmaDecoder::copyMatch(size_t target) {
  size_t n = std::min(m_pendingLength, target - m_out.size());
  size_t from = m_out.size() - m_rep[0] - 1;
  // Byte by byte: a match may overlap the bytes it is writing.
  for (size_t i = 0; i < n; ++i) m_out.push_back(m_out[from + i]);
  m_pendingLength -= n;
}

Inflater::Status LzmaDecoder::run(size_t budget) {
  // Slices no bigger than the output so far, so that a false size claim
  // costs little: the vector grows with the data, not with the claim.
  budget = std::max<size_t>(budget, 1);
  size_t done = 0;
  while (m_status == Inflater::Status::Running && done < budget) {
    size_t before = m_out.size();
    size_t slice = std::min(std::max(before - m_start, kMinSlice), budget - done);
    runSlice(std::min(m_limit, before + slice));
    done += m_out.size() - before;
  }
  return m_status;
}

Inflater::Status LzmaDecoder::runSlice(size_t target) {
  if (m_status != Inflater::Status::Running) return m_status;
  // Grow geometrically: a run of small slices must not copy the output
  // each time.
  if (m_out.capacity() < target) m_out.reserve(std::min(m_limit, std::max(target, m_out.capacity() * 2)));
  const unsigned pbMask = (1u << m_pb) - 1;
  while (m_out.size() < target) {
    if (m_pendingLength) {
      copyMatch(target);
      continue;
    }
    const size_t produced = m_out.size() - m_start;
    const unsigned posState = unsigned(produced) & pbMask;
    if (!bit(m_isMatch[m_state << 4 | posState])) {
      literal();
    } else {
      unsigned len;
      if (bit(m_isRep[m_state])) {
        if (produced == 0) return fail(Inflater::Status::Corrupt, "LZMA data is damaged");
        if (!bit(m_isRepG0[m_state])) {
          if (!bit(m_isRep0Long[m_state << 4 | posState])) {
            // One byte from the last distance.
            m_state = m_state < 7 ? 9 : 11;
            m_out.push_back(m_out[m_out.size() - m_rep[0] - 1]);
            if (m_inputEnded) break;
            continue;
          }
        } else {
          uint32_t dist;
          if (!bit(m_isRepG1[m_state])) {
            dist = m_rep[1];
          } else {
            if (!bit(m_isRepG2[m_state])) {
              dist = m_rep[2];
            } else {
              dist = m_rep[3];
              m_rep[3] = m_rep[2];
            }
            m_rep[2] = m_rep[1];
          }
          m_rep[1] = m_rep[0];
          m_rep[0] = dist;
        }
        len = length(m_repLength, posState);
        m_state = m_state < 7 ? 8 : 11;
      } else {
        m_rep[3] = m_rep[2];
        m_rep[2] = m_rep[1];
        m_rep[1] = m_rep[0];
        len = length(m_matchLength, posState);
        m_state = m_state < 7 ? 7 : 10;
        m_rep[0] = distance(len);
        if (m_rep[0] == 0xFFFFFFFF) {
          if (m_inputEnded) break;
          m_status = Inflater::Status::Finished;
          return m_status;
        }
        if (m_rep[0] >= produced) return fail(Inflater::Status::Corrupt, "LZMA data is damaged");
      }
      m_pendingLength = len + kMinMatch;
    }
    // Running out of input shows in the symbol just read: its bits came
    // from zeros past the end.
    if (m_inputEnded) break;
  }
  if (m_inputEnded) {
    // The symbol decoded from bytes past the end is not the file's.
    return fail(Inflater::Status::InputEnded, "compressed data ends early");
  }
  if (m_out.size() >= m_limit) m_status = Inflater::Status::OutputFull;
  return m_status;
}

}  // namespace engine::format
