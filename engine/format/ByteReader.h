#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace engine::format {

// A little-endian byte and bit reader over a bounded span, for untrusted
// input. A read that does not fit fails: it returns zero (or an empty view),
// does not advance, and sets an error that sticks, so that every later read
// fails too and the caller checks once at the end of a record. The error
// remembers which field was being read (setField) and where, so a message
// can name both.
//
// Bit fields are read most significant bit first; any byte read first skips
// to the next whole byte, as records in the format are byte aligned.
class ByteReader {
public:
  ByteReader() = default;
  // baseOffset is the position of data[0] in the file, used in errors.
  explicit ByteReader(std::span<const uint8_t> data, uint64_t baseOffset = 0);

  bool ok() const { return m_error == nullptr; }
  bool failed() const { return m_error != nullptr; }
  // Why the first failure happened, or "" while ok.
  const char* error() const { return m_error ? m_error : ""; }
  // The field named by setField when the first failure happened.
  const char* errorField() const { return m_errorField; }
  // The absolute file offset of the read that failed.
  uint64_t errorOffset() const { return m_errorOffset; }

  // Names the field read next, for error messages; takes a string literal.
  void setField(const char* name) { m_field = name; }
  const char* field() const { return m_field; }
  // Fails for a reason other than running out of data (a bad value).
  void fail(const char* why);

  size_t position() const { return m_pos; }
  size_t size() const { return m_data.size(); }
  size_t remaining() const { return m_data.size() - m_pos; }
  bool atEnd() const { return m_pos >= m_data.size(); }
  uint64_t absolutePosition() const { return m_base + m_pos; }
  uint64_t baseOffset() const { return m_base; }
  std::span<const uint8_t> data() const { return m_data; }

  // True when count items of at least bytesEach bytes could still be read.
  // Check this before sizing a container from a count read from the file.
  bool canHold(uint64_t count, uint64_t bytesEach) const;

  uint8_t u8();
  uint16_t u16();
  uint32_t u32();
  uint64_t u64();
  int8_t s8() { return static_cast<int8_t>(u8()); }
  int16_t s16() { return static_cast<int16_t>(u16()); }
  int32_t s32() { return static_cast<int32_t>(u32()); }
  float f16();
  float f32();
  double f64();
  // A double stored as two little-endian 32-bit words, high word first.
  double f64Swapped();
  // Signed 8.8 and 16.16 fixed point.
  double fixed8() { return s16() / 256.0; }
  double fixed16() { return s32() / 65536.0; }
  // Variable-length unsigned integer: 7 bits a byte, at most 5 bytes.
  uint32_t encodedU32();

  // A NUL-terminated string without its NUL; fails when no NUL follows.
  std::string_view cString();
  std::span<const uint8_t> bytes(size_t n);
  std::span<const uint8_t> rest();
  bool skip(size_t n);
  // A reader over the next n bytes, which this one steps past. When fewer
  // than n bytes remain, both this reader and the returned one fail.
  ByteReader sub(size_t n);

  uint32_t ub(unsigned bits);
  int32_t sb(unsigned bits);
  // Signed 16.16 fixed point held in a bit field.
  double fb(unsigned bits) { return sb(bits) / 65536.0; }
  bool bit() { return ub(1) != 0; }
  void align() { if (m_bit) { m_bit = 0; ++m_pos; } }

private:
  bool take(size_t n);
  void failAt(const char* why, uint64_t offset);

  std::span<const uint8_t> m_data;
  uint64_t m_base = 0;
  size_t m_pos = 0;
  unsigned m_bit = 0;  // bits already used of the byte at m_pos
  const char* m_field = "";
  const char* m_error = nullptr;
  const char* m_errorField = "";
  uint64_t m_errorOffset = 0;
};

}  // namespace engine::format
