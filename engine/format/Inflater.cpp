#include "engine/format/Inflater.h"

#include <algorithm>
#include <bit>
#include <cstring>

// The decoder follows RFC 1951 directly. Huffman codes are decoded through a
// table of the next 10 input bits, which holds every code up to 10 bits
// long; the rare longer code is decoded a bit at a time from the counts of
// codes per length, the canonical-code walk described in the RFC. Output
// grows in slices and is trimmed to the bytes written when run() returns.

namespace engine::format {
namespace {

constexpr uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                      31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr uint16_t kDistBase[30] = {1,    2,    3,    4,    5,    7,     9,     13,    17,  25,
                                    33,   49,   65,   97,   129,  193,   257,   385,   513, 769,
                                    1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr uint8_t kDistExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6,
                                    6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
constexpr uint8_t kCodeLengthOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

// Eight input bytes as one little-endian word: a single load where the
// machine is little-endian.
inline uint64_t loadLittle64(const uint8_t* p) {
  uint64_t word = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&word, p, 8);
  } else {
    for (int i = 7; i >= 0; --i) word = word << 8 | p[i];
  }
  return word;
}

constexpr size_t kMaxMatch = 258;
// Room kept past the target of a slice: a whole match, plus the spill of
// the eight-byte match copy.
constexpr size_t kSlack = kMaxMatch + 8;

}  // namespace

bool Inflater::Huffman::build(const uint8_t* lengths, unsigned n) {
  std::memset(count, 0, sizeof count);
  std::memset(fast, 0, sizeof fast);
  for (unsigned i = 0; i < n; ++i) ++count[lengths[i]];
  count[0] = 0;
  // Over-subscribed sets cannot be decoded; incomplete ones can (a bad code
  // is then caught while decoding).
  int left = 1;
  for (unsigned len = 1; len < 16; ++len) {
    left = left * 2 - count[len];
    if (left < 0) return false;
  }
  uint16_t offsets[16];
  offsets[1] = 0;
  for (unsigned len = 1; len < 15; ++len) offsets[len + 1] = offsets[len] + count[len];
  for (unsigned i = 0; i < n; ++i)
    if (lengths[i]) symbol[offsets[lengths[i]]++] = static_cast<uint16_t>(i);

  // Canonical codes in order of length then symbol; the table is indexed by
  // the code's bits in input order, i.e. reversed.
  unsigned code = 0;
  unsigned index = 0;
  for (unsigned len = 1; len <= kFastBits; ++len) {
    for (unsigned k = 0; k < count[len]; ++k, ++index, ++code) {
      unsigned reversed = 0;
      for (unsigned b = 0; b < len; ++b) reversed |= ((code >> b) & 1u) << (len - 1 - b);
      uint16_t entry = static_cast<uint16_t>(symbol[index] << 4 | len);
      for (unsigned fill = reversed; fill < (1u << kFastBits); fill += 1u << len) fast[fill] = entry;
    }
    code <<= 1;
  }
  return true;
}

Inflater::Inflater(std::span<const uint8_t> input, std::vector<uint8_t>& output, size_t limit)
    : m_in(input), m_out(output), m_outStart(output.size()), m_outPos(output.size()),
      m_limit(output.size() + limit), m_checked(output.size()) {}

bool Inflater::need(unsigned n) {
  while (m_bitCount < n) {
    if (m_inPos >= m_in.size()) return false;
    m_bitBuf |= uint64_t(m_in[m_inPos++]) << m_bitCount;
    m_bitCount += 8;
  }
  return true;
}

// Callers check need(n) first.
uint32_t Inflater::bits(unsigned n) {
  uint32_t v = static_cast<uint32_t>(m_bitBuf & ((uint64_t(1) << n) - 1));
  m_bitBuf >>= n;
  m_bitCount -= n;
  return v;
}

int Inflater::decode(const Huffman& h) {
  // Top up the bit buffer as far as the input allows: eight bytes at once
  // away from the end (whole bytes only, so the count stays a multiple of
  // what was really taken), one at a time near it.
  if (m_bitCount <= 56) {
    if (m_in.size() - m_inPos >= 8) {
      const uint64_t word = loadLittle64(m_in.data() + m_inPos);
      unsigned take = (63 - m_bitCount) >> 3;
      m_bitBuf |= word << m_bitCount;
      m_inPos += take;
      m_bitCount += take * 8;
    } else {
      while (m_bitCount <= 56 && m_inPos < m_in.size()) {
        m_bitBuf |= uint64_t(m_in[m_inPos++]) << m_bitCount;
        m_bitCount += 8;
      }
    }
  }
  uint16_t entry = h.fast[m_bitBuf & ((1u << Huffman::kFastBits) - 1)];
  if (entry) {
    unsigned len = entry & 15;
    if (len > m_bitCount) return -1;
    m_bitBuf >>= len;
    m_bitCount -= len;
    return entry >> 4;
  }
  int code = 0, first = 0, index = 0;
  for (unsigned len = 1; len < 16; ++len) {
    if (len > m_bitCount) return -1;
    code |= static_cast<int>((m_bitBuf >> (len - 1)) & 1);
    int count = h.count[len];
    if (code - count < first) {
      m_bitBuf >>= len;
      m_bitCount -= len;
      return h.symbol[index + (code - first)];
    }
    index += count;
    first += count;
    first <<= 1;
    code <<= 1;
  }
  return -2;
}

Inflater::Status Inflater::corrupt(const char* why) {
  m_error = why;
  m_status = Status::Corrupt;
  return m_status;
}

Inflater::Status Inflater::ended() {
  m_error = "compressed data ends early";
  m_status = Status::InputEnded;
  return m_status;
}

void Inflater::buildFixedTables() {
  uint8_t lengths[288];
  std::fill(lengths, lengths + 144, 8);
  std::fill(lengths + 144, lengths + 256, 9);
  std::fill(lengths + 256, lengths + 280, 7);
  std::fill(lengths + 280, lengths + 288, 8);
  m_lengths.build(lengths, 288);
  std::fill(lengths, lengths + 30, 5);
  m_distances.build(lengths, 30);
}

bool Inflater::readDynamicTables() {
  if (!need(14)) return ended(), false;
  unsigned nlen = bits(5) + 257;
  unsigned ndist = bits(5) + 1;
  unsigned ncode = bits(4) + 4;
  if (nlen > 286 || ndist > 30) return corrupt("bad code counts"), false;

  uint8_t lengths[320] = {};
  for (unsigned i = 0; i < ncode; ++i) {
    if (!need(3)) return ended(), false;
    lengths[kCodeLengthOrder[i]] = static_cast<uint8_t>(bits(3));
  }
  Huffman codeLengths;
  if (!codeLengths.build(lengths, 19)) return corrupt("bad code-length code"), false;

  unsigned index = 0;
  while (index < nlen + ndist) {
    int symbol = decode(codeLengths);
    if (symbol == -1) return ended(), false;
    if (symbol < 0) return corrupt("bad code-length code"), false;
    if (symbol < 16) {
      lengths[index++] = static_cast<uint8_t>(symbol);
      continue;
    }
    uint8_t value = 0;
    unsigned repeat;
    if (symbol == 16) {
      if (index == 0) return corrupt("length repeat with no previous length"), false;
      value = lengths[index - 1];
      if (!need(2)) return ended(), false;
      repeat = 3 + bits(2);
    } else if (symbol == 17) {
      if (!need(3)) return ended(), false;
      repeat = 3 + bits(3);
    } else {
      if (!need(7)) return ended(), false;
      repeat = 11 + bits(7);
    }
    if (index + repeat > nlen + ndist) return corrupt("code lengths overflow"), false;
    while (repeat--) lengths[index++] = value;
  }
  if (lengths[256] == 0) return corrupt("no end-of-block code"), false;
  if (!m_lengths.build(lengths, nlen)) return corrupt("bad literal/length code"), false;
  if (!m_distances.build(lengths + nlen, ndist)) return corrupt("bad distance code"), false;
  return true;
}

void Inflater::ensureRoom(size_t bytes) {
  size_t want = std::min(m_limit, m_outPos + bytes);
  if (m_out.size() < want) m_out.resize(want);
}

Inflater::Status Inflater::copyStored(size_t target) {
  // Bytes still in the bit buffer come first; the buffer is byte aligned.
  while (m_storedLeft > 0 && m_bitCount >= 8) {
    if (m_outPos >= m_limit) return m_status = Status::OutputFull;
    m_out[m_outPos++] = static_cast<uint8_t>(bits(8));
    --m_storedLeft;
  }
  while (m_storedLeft > 0) {
    if (m_outPos >= m_limit) return m_status = Status::OutputFull;
    if (m_inPos >= m_in.size()) return ended();
    size_t n = std::min({m_storedLeft, m_in.size() - m_inPos, m_limit - m_outPos,
                         std::max<size_t>(target - std::min(target, m_outPos), 1)});
    std::memcpy(m_out.data() + m_outPos, m_in.data() + m_inPos, n);
    m_outPos += n;
    m_inPos += n;
    m_storedLeft -= n;
    if (m_outPos >= target && m_storedLeft > 0) return Status::Running;
  }
  m_state = m_finalBlock ? State::Trailer : State::BlockStart;
  return Status::Running;
}

Inflater::Status Inflater::decodeCodes(size_t target) {
  // The bit buffer and the positions live in locals here: kept in members,
  // every byte written through the output pointer (which may alias
  // anything) would make the compiler store and reload them.
  uint8_t* const out = m_out.data();
  const size_t outSize = m_out.size();
  const uint8_t* const in = m_in.data();
  const size_t inSize = m_in.size();
  uint64_t buf = m_bitBuf;
  unsigned count = m_bitCount;
  size_t inPos = m_inPos;
  size_t pos = m_outPos;
  const size_t limit = m_limit, outStart = m_outStart;
  auto save = [&] {
    m_bitBuf = buf;
    m_bitCount = count;
    m_inPos = inPos;
    m_outPos = pos;
  };
  // Tops the buffer up as decode() does: eight bytes at once away from the
  // end of the input, one at a time near it.
  auto refill = [&] {
    if (count > 56) return;
    if (inSize - inPos >= 8) {
      const uint64_t word = loadLittle64(in + inPos);
      const unsigned take = (63 - count) >> 3;
      buf |= word << count;
      inPos += take;
      count += take * 8;
    } else {
      while (count <= 56 && inPos < inSize) {
        buf |= uint64_t(in[inPos++]) << count;
        count += 8;
      }
    }
  };
  // A symbol through the fast table; the rare long code goes to decode().
  auto symbol = [&](const Huffman& h) -> int {
    refill();
    const uint16_t entry = h.fast[buf & ((1u << Huffman::kFastBits) - 1)];
    if (entry) {
      const unsigned len = entry & 15;
      if (len > count) return -1;
      buf >>= len;
      count -= len;
      return entry >> 4;
    }
    save();
    const int s = decode(h);
    buf = m_bitBuf;
    count = m_bitCount;
    inPos = m_inPos;
    return s;
  };
  // n <= 13 extra bits, or -1 at the end of the input.
  auto extra = [&](unsigned n) -> int64_t {
    if (count < n) refill();
    if (count < n) return -1;
    const uint32_t v = static_cast<uint32_t>(buf & ((uint64_t(1) << n) - 1));
    buf >>= n;
    count -= n;
    return v;
  };

  while (pos < target) {
    int sym = symbol(m_lengths);
    if (sym >= 0 && sym < 256) {
      if (pos >= limit) return save(), m_status = Status::OutputFull;
      out[pos++] = static_cast<uint8_t>(sym);
      continue;
    }
    if (sym == -1) return save(), ended();
    if (sym < 0) return save(), corrupt("bad literal/length code");
    if (sym == 256) {
      save();
      m_state = m_finalBlock ? State::Trailer : State::BlockStart;
      return Status::Running;
    }
    sym -= 257;
    if (sym >= 29) return save(), corrupt("bad length symbol");
    const int64_t lengthExtra = extra(kLengthExtra[sym]);
    if (lengthExtra < 0) return save(), ended();
    size_t length = kLengthBase[sym] + size_t(lengthExtra);
    const int d = symbol(m_distances);
    if (d == -1) return save(), ended();
    if (d < 0 || d >= 30) return save(), corrupt("bad distance code");
    const int64_t distExtra = extra(kDistExtra[d]);
    if (distExtra < 0) return save(), ended();
    const size_t distance = kDistBase[d] + size_t(distExtra);
    if (distance > pos - outStart) return save(), corrupt("distance reaches before the start");
    if (pos + length > limit) {
      length = limit - pos;
      if (length == 0) return save(), m_status = Status::OutputFull;
    }
    uint8_t* dst = out + pos;
    const uint8_t* src = dst - distance;
    if (distance >= 8 && pos + length + 8 <= outSize) {
      // Eight bytes at a time: chunks never overlap their own source. The
      // last chunk may write up to 7 bytes past the match, into the slack
      // the output keeps beyond the target; later output overwrites them.
      // (At the very end of the output there is no slack: bytes one by one.)
      for (size_t i = 0; i < length; i += 8) std::memcpy(dst + i, src + i, 8);
    } else {
      for (size_t i = 0; i < length; ++i) dst[i] = src[i];
    }
    pos += length;
  }
  save();
  return Status::Running;
}

void Inflater::updateChecksum() {
  // Adler-32, folded every 5552 bytes so the sums cannot overflow.
  const uint8_t* p = m_out.data() + m_checked;
  size_t n = m_outPos - m_checked;
  uint32_t a = m_adlerA, b = m_adlerB;
  while (n > 0) {
    size_t chunk = std::min<size_t>(n, 5552);
    n -= chunk;
    // Sixteen bytes a round: b gains 16 a plus the bytes weighted by how
    // many of the round's sums they enter, so the chain of additions is
    // short.
    for (; chunk >= 16; chunk -= 16, p += 16) {
      uint32_t sum = 0, weighted = 0;
      for (int i = 0; i < 16; ++i) {
        sum += p[i];
        weighted += uint32_t(16 - i) * p[i];
      }
      b += 16 * a + weighted;
      a += sum;
    }
    while (chunk--) {
      a += *p++;
      b += a;
    }
    a %= 65521;
    b %= 65521;
  }
  m_adlerA = a;
  m_adlerB = b;
  m_checked = m_outPos;
}

Inflater::Status Inflater::run(size_t budget) {
  // The output grows with what the stream has really produced, not with the
  // budget or the limit, so a short stream that claims a huge size costs
  // little: each slice is at most as big as the output so far.
  budget = std::max<size_t>(budget, 1);
  size_t start = m_outPos;
  Status status = m_status;
  while (status == Status::Running && m_outPos - start < budget) {
    size_t slice = std::max<size_t>(m_outPos - m_outStart, size_t(64) << 10);
    status = runSlice(std::min(slice, budget - (m_outPos - start)));
  }
  return status;
}

Inflater::Status Inflater::runSlice(size_t budget) {
  if (m_status != Status::Running) return m_status;
  size_t target = std::min(m_limit, m_outPos + std::max<size_t>(budget, 1));
  // Room for a whole match beyond the target, so the decode loop needs no
  // check per byte other than the target.
  ensureRoom(target - m_outPos + kSlack);

  Status result = Status::Running;
  while (result == Status::Running && m_state != State::Done) {
    if (m_outPos >= target && (m_state == State::Codes || m_state == State::Stored)) {
      // At the output limit, a block that ends right there still counts as
      // ended, so a stream of exactly the expected size gets its checksum
      // checked.
      if (m_outPos >= m_limit && m_state == State::Stored && m_storedLeft == 0) {
        m_state = m_finalBlock ? State::Trailer : State::BlockStart;
        continue;
      }
      if (m_outPos >= m_limit && m_state == State::Codes) {
        uint64_t savedBuf = m_bitBuf;
        unsigned savedCount = m_bitCount;
        size_t savedPos = m_inPos;
        if (decode(m_lengths) == 256) {
          m_state = m_finalBlock ? State::Trailer : State::BlockStart;
          continue;
        }
        m_bitBuf = savedBuf;
        m_bitCount = savedCount;
        m_inPos = savedPos;
      }
      break;
    }
    switch (m_state) {
      case State::Header: {
        if (!need(16)) {
          result = ended();
          break;
        }
        unsigned cmf = bits(8), flg = bits(8);
        if ((cmf & 15) != 8 || (cmf >> 4) > 7) result = corrupt("not a deflate stream");
        else if ((cmf * 256 + flg) % 31 != 0) result = corrupt("bad stream header check");
        else if (flg & 0x20) result = corrupt("preset dictionary not supported");
        else m_state = State::BlockStart;
        break;
      }
      case State::BlockStart: {
        if (!need(3)) {
          result = ended();
          break;
        }
        m_finalBlock = bits(1) != 0;
        unsigned type = bits(2);
        if (type == 0) {
          // Stored: skip to a byte boundary, then LEN and its complement.
          bits(m_bitCount & 7);
          if (!need(32)) {
            result = ended();
            break;
          }
          unsigned len = bits(16), nlen = bits(16);
          if (len != (~nlen & 0xffff)) {
            result = corrupt("stored block length check failed");
            break;
          }
          m_storedLeft = len;
          m_state = State::Stored;
        } else if (type == 1) {
          buildFixedTables();
          m_state = State::Codes;
        } else if (type == 2) {
          if (readDynamicTables()) m_state = State::Codes;
          else result = m_status;
        } else {
          result = corrupt("bad block type");
        }
        break;
      }
      case State::Stored:
        result = copyStored(target);
        break;
      case State::Codes:
        result = decodeCodes(target);
        break;
      case State::Trailer: {
        bits(m_bitCount & 7);
        updateChecksum();
        if (!need(32)) {
          result = ended();
          break;
        }
        uint32_t stored = 0;
        for (int i = 0; i < 4; ++i) stored = stored << 8 | bits(8);
        if (stored != (m_adlerB << 16 | m_adlerA)) result = corrupt("checksum mismatch");
        else result = Status::Finished;
        m_state = State::Done;
        break;
      }
      case State::Done:
        break;
    }
  }
  updateChecksum();
  m_out.resize(m_outPos);
  if (result == Status::Running && m_outPos >= m_limit && m_state != State::Done &&
      m_state != State::Trailer)
    result = Status::OutputFull;
  m_status = result;
  return result;
}

Inflater::Status Inflater::inflateAll(std::span<const uint8_t> input, std::vector<uint8_t>& output,
                                      size_t limit, const char** error) {
  Inflater inflater(input, output, limit);
  Status status;
  do status = inflater.run(size_t(4) << 20);
  while (status == Status::Running);
  if (error) *error = inflater.error();
  return status;
}

}  // namespace engine::format
