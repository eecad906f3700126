#include "engine/script/Utf8.h"

#include <algorithm>
#include <iterator>

namespace engine::script {

namespace {

struct CasePair {
  uint16_t from;
  uint16_t to;
};

#include "engine/script/CaseMap.inc"

template <size_t N>
uint16_t mapUnit(const CasePair (&table)[N], uint16_t unit) {
  auto it = std::lower_bound(std::begin(table), std::end(table), unit,
                             [](const CasePair& p, uint16_t u) { return p.from < u; });
  return it != std::end(table) && it->from == unit ? it->to : unit;
}

bool isAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Decodes UTF-8 into UTF-16 units. A byte that starts no valid sequence
// stands for itself, as Latin-1, so that no input is lost.
std::u16string widen(std::string_view s) {
  std::u16string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = s[i];
    uint32_t cp = c;
    size_t n = 1;
    auto cont = [&](size_t k) { return i + k < s.size() && (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80; };
    if (c >= 0xF0 && c < 0xF8 && cont(1) && cont(2) && cont(3)) {
      cp = ((c & 0x07u) << 18) | ((s[i + 1] & 0x3Fu) << 12) | ((s[i + 2] & 0x3Fu) << 6) | (s[i + 3] & 0x3Fu);
      n = 4;
    } else if (c >= 0xE0 && c < 0xF0 && cont(1) && cont(2)) {
      cp = ((c & 0x0Fu) << 12) | ((s[i + 1] & 0x3Fu) << 6) | (s[i + 2] & 0x3Fu);
      n = 3;
    } else if (c >= 0xC0 && c < 0xE0 && cont(1)) {
      cp = ((c & 0x1Fu) << 6) | (s[i + 1] & 0x3Fu);
      n = 2;
    }
    if (cp >= 0x10000 && cp < 0x110000) {
      cp -= 0x10000;
      out.push_back(char16_t(0xD800 + (cp >> 10)));
      out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(char16_t(cp));
    }
    i += n;
  }
  return out;
}

void appendUnits(std::string& out, std::u16string_view units) {
  for (size_t i = 0; i < units.size(); ++i) {
    uint32_t u = units[i];
    if (u >= 0xD800 && u < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000) {
      appendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00));
      ++i;
    } else {
      appendUtf8(out, u);
    }
  }
}

template <uint16_t (*Map)(uint16_t)>
std::string mapText(std::string_view text, bool wide) {
  std::string out;
  if (!wide || isAscii(text)) {
    out.assign(text);
    for (char& c : out)
      if (static_cast<unsigned char>(c) < 0x80) c = char(Map(uint8_t(c)));
    return out;
  }
  std::u16string units = widen(text);
  for (char16_t& u : units) u = char16_t(Map(u));
  out.reserve(text.size());
  appendUnits(out, units);
  return out;
}

}  // namespace

UnitText::UnitText(std::string_view text, bool wide) : m_bytes(text) {
  if (wide && !isAscii(text)) {
    m_units = widen(text);
    m_wide = true;
  }
}

std::string UnitText::slice(size_t begin, size_t end) const {
  std::string out;
  appendSlice(out, begin, end);
  return out;
}

void UnitText::appendSlice(std::string& out, size_t begin, size_t end) const {
  end = std::min(end, size());
  if (begin >= end) return;
  if (m_wide) {
    appendUnits(out, std::u16string_view(m_units).substr(begin, end - begin));
  } else {
    out.append(m_bytes.substr(begin, end - begin));
  }
}

size_t UnitText::find(const UnitText& needle, size_t from) const {
  size_t n = needle.size();
  if (from > size() || n > size() - from) return std::string_view::npos;
  for (size_t i = from; i + n <= size(); ++i) {
    size_t k = 0;
    while (k < n && at(i + k) == needle.at(k)) ++k;
    if (k == n) return i;
  }
  return std::string_view::npos;
}

size_t UnitText::findLast(const UnitText& needle, size_t from) const {
  size_t n = needle.size();
  if (n > size()) return std::string_view::npos;
  for (size_t i = std::min(from, size() - n) + 1; i-- > 0;) {
    size_t k = 0;
    while (k < n && at(i + k) == needle.at(k)) ++k;
    if (k == n) return i;
  }
  return std::string_view::npos;
}

size_t utf16Length(std::string_view text) {
  size_t n = 0;
  for (unsigned char c : text) {
    if ((c & 0xC0) != 0x80) ++n;
    if (c >= 0xF0) ++n;
  }
  return n;
}

namespace {

// The code point at i (moved past it); bytes that do not form a sequence
// are taken one at a time.
uint32_t nextCodePoint(std::string_view s, size_t& i) {
  const unsigned c = static_cast<unsigned char>(s[i]);
  const size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
  if (n == 1 || i + n > s.size()) {
    ++i;
    return c;
  }
  uint32_t cp = c & (0x7F >> n);
  for (size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  i += n;
  return cp;
}

uint32_t nextCharacter(std::string_view s, size_t& i) {
  uint32_t cp = nextCodePoint(s, i);
  if (cp >= 0xD800 && cp < 0xDC00 && i < s.size()) {
    size_t j = i;
    uint32_t low = nextCodePoint(s, j);
    if (low >= 0xDC00 && low < 0xE000) {
      i = j;
      return 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
    }
  }
  return cp;
}

}  // namespace

bool textLess(std::string_view a, std::string_view b) {
  // UTF-8 bytes sort as code points; only surrogates (lead byte 0xED) need
  // decoding.
  if (a.find('\xED') == std::string_view::npos && b.find('\xED') == std::string_view::npos) return a < b;
  size_t i = 0;
  size_t j = 0;
  while (i < a.size() && j < b.size()) {
    uint32_t x = nextCharacter(a, i);
    uint32_t y = nextCharacter(b, j);
    if (x != y) return x < y;
  }
  return i == a.size() && j < b.size();
}

void appendUtf8(std::string& out, uint32_t cp) {
  appendUtf8Bytes(out, cp >= 0xD800 && cp < 0xE000 ? 0xFFFD : cp);
}

void appendUtf8Bytes(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += char(0xE0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xF0 | (cp >> 18));
    out += char(0x80 | ((cp >> 12) & 0x3F));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
}

uint16_t toUpperUnit(uint16_t unit) { return mapUnit(kToUpper, unit); }
uint16_t toLowerUnit(uint16_t unit) { return mapUnit(kToLower, unit); }

std::string toUpperText(std::string_view text, bool wide) { return mapText<toUpperUnit>(text, wide); }
std::string toLowerText(std::string_view text, bool wide) { return mapText<toLowerUnit>(text, wide); }

// The length of the well-formed UTF-8 sequence at s[i], or 0 when the
// bytes there are not one.
size_t utf8SequenceLength(std::string_view s, size_t i) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  size_t length;
  uint32_t cp;
  if (c < 0x80) return 1;
  if (c >= 0xC2 && c <= 0xDF) {
    length = 2;
    cp = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    length = 3;
    cp = c & 0x0F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    length = 4;
    cp = c & 0x07;
  } else {
    return 0;
  }
  if (i + length > s.size()) return 0;
  for (size_t k = 1; k < length; ++k) {
    unsigned char next = static_cast<unsigned char>(s[i + k]);
    if ((next & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (next & 0x3F);
  }
  // Overlong forms, surrogates and code points past U+10FFFF are not
  // characters.
  if ((length == 3 && cp < 0x800) || (length == 4 && (cp < 0x10000 || cp > 0x10FFFF))) return 0;
  if (cp >= 0xD800 && cp <= 0xDFFF) return 0;
  return length;
}

}  // namespace engine::script
