#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine::script {

// Text as the string methods index it. Strings are kept in UTF-8; Flash
// counts positions in UTF-16 code units from SWF 6 on (a character past
// U+FFFF is two of them) and in bytes before. Pure ASCII text, the common
// case, is indexed in place; other text is widened once.
//
// Cutting a pair of surrogates in two leaves a half that UTF-8 cannot hold:
// it becomes U+FFFD, which is also what Flash prints for it.
class UnitText {
public:
  UnitText(std::string_view text, bool wide);

  size_t size() const { return m_wide ? m_units.size() : m_bytes.size(); }
  uint16_t at(size_t i) const { return m_wide ? m_units[i] : uint8_t(m_bytes[i]); }
  // Units [begin, end) as UTF-8 (or the bytes themselves).
  std::string slice(size_t begin, size_t end) const;
  void appendSlice(std::string& out, size_t begin, size_t end) const;
  // The first match of needle at or after from, the last at or before
  // from; npos when there is none.
  size_t find(const UnitText& needle, size_t from) const;
  size_t findLast(const UnitText& needle, size_t from) const;

private:
  std::string_view m_bytes;
  std::u16string m_units;
  bool m_wide = false;
};

// How many UTF-16 units text takes.
size_t utf16Length(std::string_view text);
// a < b as Flash compares text: by code point, a pair of surrogates
// written as two three-byte sequences (as some compilers store them)
// counting as the one character it stands for.
bool textLess(std::string_view a, std::string_view b);
// Appends a code point (or a UTF-16 unit; a lone surrogate gives U+FFFD).
void appendUtf8(std::string& out, uint32_t codePoint);
// The same bytes for any code point, a lone surrogate included (unescape
// keeps "%uD800" as the three bytes of U+D800).
void appendUtf8Bytes(std::string& out, uint32_t codePoint);

// The length of the well-formed UTF-8 sequence at s[i], or 0 when the
// bytes there are not one (overlong forms, surrogates and code points
// past U+10FFFF are not).
size_t utf8SequenceLength(std::string_view s, size_t i);
// Flash's case mapping of one UTF-16 unit (units it does not change come
// back as they are).
uint16_t toUpperUnit(uint16_t unit);
uint16_t toLowerUnit(uint16_t unit);
// Text with every letter mapped; wide is false for the byte strings of
// movies before SWF 6, where only ASCII letters change.
std::string toUpperText(std::string_view text, bool wide);
std::string toLowerText(std::string_view text, bool wide);

}  // namespace engine::script
