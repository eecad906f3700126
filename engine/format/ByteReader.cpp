/*
 * Implements the bounded reader. Every read goes through take, or checks bounds itself, before
 * touching m_data, and returns zero or an empty view on failure. failAt keeps only the first
 * error, with the field name and offset of that moment. Byte reads align first, dropping the
 * unused bits of a partly read byte; bit reads advance m_bit within the byte at m_pos.
 */
#include "engine/format/ByteReader.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace engine::format {

ByteReader::ByteReader(std::span<const uint8_t> data, uint64_t baseOffset)
    : m_data(data), m_base(baseOffset) {}

void ByteReader::fail(const char* why) { failAt(why, absolutePosition()); }

void ByteReader::failAt(const char* why, uint64_t offset) {
  if (m_error) return;
  m_error = why;
  m_errorField = m_field;
  m_errorOffset = offset;
}

bool ByteReader::canHold(uint64_t count, uint64_t bytesEach) const {
  if (failed()) return false;
  // The unused bits of a partly read byte cannot be read as a byte, so that byte is not counted as
  // remaining.
  uint64_t left = remaining() - (m_bit ? 1 : 0);
  if (bytesEach == 0) return true;
  return count <= left / bytesEach;
}

// Aligns, then checks that n whole bytes are there; on success the caller
// reads them at m_pos and advances itself.
bool ByteReader::take(size_t n) {
  if (m_error) return false;
  // Counts from the next whole byte, as align would leave it, before actually aligning; a failed
  // check leaves position and bit unchanged.
  size_t pos = m_pos + (m_bit ? 1 : 0);
  if (pos > m_data.size() || n > m_data.size() - pos) {
    failAt("runs past the end of its data", m_base + m_pos);
    return false;
  }
  align();
  return true;
}

uint8_t ByteReader::u8() {
  if (!take(1)) return 0;
  return m_data[m_pos++];
}

uint16_t ByteReader::u16() {
  if (!take(2)) return 0;
  uint16_t v = static_cast<uint16_t>(m_data[m_pos] | (m_data[m_pos + 1] << 8));
  m_pos += 2;
  return v;
}

uint32_t ByteReader::u32() {
  if (!take(4)) return 0;
  const uint8_t* p = m_data.data() + m_pos;
  uint32_t v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
  m_pos += 4;
  return v;
}

uint64_t ByteReader::u64() {
  if (!take(8)) return 0;
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = v << 8 | m_data[m_pos + i];
  m_pos += 8;
  return v;
}

float ByteReader::f16() {
  uint16_t h = u16();
  // Half to single precision: the exponent bias moves from 15 to 127 and the 10-bit mantissa
  // shifts into the top of the 23-bit one, so 0x3C00 becomes 1.0.
  uint32_t sign = uint32_t(h >> 15) << 31;
  uint32_t exponent = (h >> 10) & 0x1f;
  uint32_t mantissa = h & 0x3ff;
  uint32_t bits;
  if (exponent == 0) {
    // Zero or subnormal: scale by hand.
    float value = std::ldexp(static_cast<float>(mantissa), -24);
    return sign ? -value : value;
  } else if (exponent == 31) {
    // Infinity or NaN, with the mantissa bits kept.
    bits = sign | 0x7f800000u | (mantissa << 13);
  } else {
    bits = sign | ((exponent + 112) << 23) | (mantissa << 13);
  }
  return std::bit_cast<float>(bits);
}

float ByteReader::f32() { return std::bit_cast<float>(u32()); }

double ByteReader::f64() { return std::bit_cast<double>(u64()); }

double ByteReader::f64Swapped() {
  // Checked up front so that a short read fails without consuming the high word.
  if (!canHold(1, 8)) {
    take(8);  // records the failure
    return 0;
  }
  uint64_t high = u32();
  uint64_t low = u32();
  return std::bit_cast<double>(high << 32 | low);
}

uint32_t ByteReader::encodedU32() {
  if (m_error) return 0;
  align();
  uint32_t value = 0;
  size_t pos = m_pos;
  // Each byte adds 7 bits, lowest first, while its top bit is set: 0x81 0x01 gives 129. m_pos
  // moves only once the whole value has been read.
  for (int i = 0; i < 5; ++i) {
    if (pos >= m_data.size()) {
      failAt("runs past the end of its data", m_base + m_pos);
      return 0;
    }
    uint8_t b = m_data[pos++];
    value |= uint32_t(b & 0x7f) << (7 * i);
    if (!(b & 0x80)) break;
  }
  m_pos = pos;
  return value;
}

std::string_view ByteReader::cString() {
  if (m_error) return {};
  size_t start = m_pos + (m_bit ? 1 : 0);
  if (start > m_data.size()) {
    failAt("runs past the end of its data", m_base + m_pos);
    return {};
  }
  // Searches only to the end of the data; the returned view points into it and leaves out the NUL.
  const void* nul = std::memchr(m_data.data() + start, 0, m_data.size() - start);
  if (!nul) {
    failAt("string has no terminating NUL", m_base + start);
    return {};
  }
  size_t length = static_cast<const uint8_t*>(nul) - (m_data.data() + start);
  align();
  std::string_view s(reinterpret_cast<const char*>(m_data.data() + start), length);
  m_pos = start + length + 1;
  return s;
}

std::span<const uint8_t> ByteReader::bytes(size_t n) {
  if (!take(n)) return {};
  auto s = m_data.subspan(m_pos, n);
  m_pos += n;
  return s;
}

std::span<const uint8_t> ByteReader::rest() {
  if (m_error) return {};
  align();
  // Takes all the bytes left, possibly none, and leaves the reader at its end.
  auto s = m_data.subspan(std::min(m_pos, m_data.size()));
  m_pos = m_data.size();
  return s;
}

bool ByteReader::skip(size_t n) {
  if (!take(n)) return false;
  m_pos += n;
  return true;
}

ByteReader ByteReader::sub(size_t n) {
  uint64_t at = absolutePosition();
  if (!take(n)) {
    // The returned reader carries the same error, field and offset, so a caller that checks only
    // the sub-reader still sees the failure.
    ByteReader failedReader({}, at);
    failedReader.m_field = m_field;
    failedReader.failAt(m_error, at);
    return failedReader;
  }
  // The sub-reader keeps absolute offsets and inherits the current field name.
  ByteReader r(m_data.subspan(m_pos, n), m_base + m_pos);
  r.m_field = m_field;
  m_pos += n;
  return r;
}

uint32_t ByteReader::ub(unsigned bits) {
  if (m_error || bits == 0) return 0;
  if (bits > 32) {
    fail("bit field wider than 32 bits");
    return 0;
  }
  uint64_t available = uint64_t(m_data.size() - m_pos) * 8 - m_bit;
  if (m_pos >= m_data.size() || bits > available) {
    failAt("runs past the end of its data", m_base + m_pos);
    return 0;
  }
  uint32_t value = 0;
  while (bits > 0) {
    unsigned freeBits = 8 - m_bit;
    unsigned n = bits < freeBits ? bits : freeBits;
    // Takes up to the rest of the current byte, most significant bits first, and appends them
    // below the bits read so far.
    uint32_t chunk = (m_data[m_pos] >> (freeBits - n)) & ((1u << n) - 1);
    value = (value << n) | chunk;
    bits -= n;
    m_bit += n;
    if (m_bit == 8) {
      m_bit = 0;
      ++m_pos;
    }
  }
  return value;
}

int32_t ByteReader::sb(unsigned bits) {
  uint32_t v = ub(bits);
  if (bits == 0 || bits >= 32) return static_cast<int32_t>(v);
  uint32_t sign = 1u << (bits - 1);
  // Sign-extends from bit bits-1: the 5 bits 11111 give (31 ^ 16) - 16 = -1.
  return static_cast<int32_t>((v ^ sign) - sign);
}

}  // namespace engine::format
