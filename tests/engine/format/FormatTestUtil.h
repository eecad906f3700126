#pragma once

// Small builders for the format tests: a bit writer that mirrors the
// reader's bit order, tag framing and whole movies around given tags.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "engine/format/Tag.h"

namespace engine::format::test {

using Bytes = std::vector<uint8_t>;

// Parses "01 ff 3c" (spaces optional) into bytes.
inline Bytes hex(std::string_view text) {
  Bytes out;
  int nibble = -1;
  for (char ch : text) {
    int v = ch >= '0' && ch <= '9' ? ch - '0' : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10
          : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10 : -1;
    if (v < 0) continue;
    if (nibble < 0) {
      nibble = v;
    } else {
      out.push_back(static_cast<uint8_t>(nibble << 4 | v));
      nibble = -1;
    }
  }
  return out;
}

class BitWriter {
public:
  BitWriter& ub(unsigned bits, uint32_t value) {
    for (unsigned i = bits; i-- > 0;) {
      if (m_bit == 0) m_bytes.push_back(0);
      if ((value >> i) & 1) m_bytes.back() |= static_cast<uint8_t>(0x80 >> m_bit);
      m_bit = (m_bit + 1) & 7;
    }
    return *this;
  }
  BitWriter& sb(unsigned bits, int32_t value) { return ub(bits, static_cast<uint32_t>(value)); }
  BitWriter& align() {
    m_bit = 0;
    return *this;
  }
  BitWriter& u8(uint8_t v) {
    align();
    m_bytes.push_back(v);
    return *this;
  }
  BitWriter& u16(uint16_t v) { return u8(v & 0xff).u8(v >> 8); }
  BitWriter& u32(uint32_t v) { return u16(v & 0xffff).u16(v >> 16); }
  BitWriter& str(std::string_view s) {
    for (char c : s) u8(static_cast<uint8_t>(c));
    return u8(0);
  }
  BitWriter& raw(const Bytes& b) {
    align();
    m_bytes.insert(m_bytes.end(), b.begin(), b.end());
    return *this;
  }
  // A RECT with the given field width.
  BitWriter& rect(unsigned bits, int32_t x0, int32_t x1, int32_t y0, int32_t y1) {
    align();
    ub(5, bits).sb(bits, x0).sb(bits, x1).sb(bits, y0).sb(bits, y1);
    return align();
  }
  const Bytes& bytes() const { return m_bytes; }

private:
  Bytes m_bytes;
  unsigned m_bit = 0;
};

// A tag over a body the caller keeps alive.
inline Tag makeTag(TagCode code, const Bytes& body, uint8_t version = 8, uint64_t bodyOffset = 0) {
  Tag t;
  t.code = code;
  t.body = body;
  t.length = static_cast<uint32_t>(body.size());
  t.bodyOffset = bodyOffset;
  t.version = version;
  return t;
}

// A tag with its header; the long form when asked or when needed.
inline Bytes tagBytes(TagCode code, const Bytes& body, bool longForm = false) {
  Bytes out;
  uint16_t c = static_cast<uint16_t>(code);
  if (longForm || body.size() >= 0x3f) {
    uint16_t head = static_cast<uint16_t>(c << 6 | 0x3f);
    out = {uint8_t(head & 0xff), uint8_t(head >> 8), uint8_t(body.size()), uint8_t(body.size() >> 8),
           uint8_t(body.size() >> 16), uint8_t(body.size() >> 24)};
  } else {
    uint16_t head = static_cast<uint16_t>(c << 6 | body.size());
    out = {uint8_t(head & 0xff), uint8_t(head >> 8)};
  }
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

// An uncompressed movie: 550x400 stage, 12 fps, the given tags and an End.
inline Bytes movieBytes(uint8_t version, uint16_t frameCount, std::initializer_list<Bytes> tags,
                        bool endTag = true) {
  BitWriter w;
  w.u8('F').u8('W').u8('S').u8(version).u32(0);
  w.rect(15, 0, 11000, 0, 8000).u16(12 << 8).u16(frameCount);
  Bytes out = w.bytes();
  for (const Bytes& t : tags) out.insert(out.end(), t.begin(), t.end());
  if (endTag) out.push_back(0), out.push_back(0);
  uint32_t n = static_cast<uint32_t>(out.size());
  for (int i = 0; i < 4; ++i) out[4 + i] = static_cast<uint8_t>(n >> (8 * i));
  return out;
}

}  // namespace engine::format::test
