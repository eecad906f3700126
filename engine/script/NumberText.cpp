#include "engine/script/NumberText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "engine/script/Utf8.h"

namespace engine::script {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool isOctalDigit(char c) { return c >= '0' && c <= '7'; }

bool isAsciiAlnum(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The value of c as a digit in any radix up to 36, or 99 when it is none.
int digitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  return 99;
}

int hexValue(char c) {
  int d = digitValue(c);
  return d < 16 ? d : -1;
}


// Flash's decimal reader, shared by parseFloat (lenient: reads a prefix)
// and ToNumber (strict: the whole string must be used). The digits are
// summed in doubles one by one rather than rounded once, which is what
// makes some results differ from the nearest double in the last bit.
double readDecimal(std::string_view text, bool strict) {
  size_t i = 0;
  while (i < text.size() && isSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  double value = 0;
  double scale = 1;
  bool seenPoint = false;
  bool extraPoint = false;
  size_t digits = 0;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (isDigit(c)) {
      ++digits;
      if (seenPoint) {
        scale /= 10;
        value += (c - '0') * scale;
      } else {
        value = value * 10 + (c - '0');
      }
    } else if (c == '.') {
      // A second point is passed over, and the digits after it still count
      // as fraction; but then no exponent is read.
      if (seenPoint) extraPoint = true;
      seenPoint = true;
    } else {
      break;
    }
  }
  if (digits == 0) return kNaN;

  if (!extraPoint && i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    bool negativeExponent = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
      negativeExponent = text[i] == '-';
      ++i;
    }
    // The exponent is a 32-bit integer that silently wraps.
    uint32_t exponentBits = 0;
    while (i < text.size() && isDigit(text[i])) {
      exponentBits = exponentBits * 10 + uint32_t(text[i] - '0');
      ++i;
    }
    int32_t exponent = static_cast<int32_t>(exponentBits);
    if (negativeExponent) exponent = static_cast<int32_t>(0u - exponentBits);
    if (value != 0 && exponent != 0) {
      if (exponent > 0) {
        value *= std::pow(10.0, double(exponent));
      } else {
        value /= std::pow(10.0, -double(exponent));
      }
    }
  }
  if (strict && i != text.size()) return kNaN;
  return negative ? -value : value;
}

// Reads "[sign]digits" in radix 8 or 16 to the end of text, wrapping to a
// 32-bit signed integer the way the SWF 6 conversions do. NaN when anything
// else is there.
double readWrappedInteger(std::string_view text, int radix) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  if (i == text.size()) return kNaN;
  uint32_t bits = 0;
  for (; i < text.size(); ++i) {
    int d = digitValue(text[i]);
    if (d >= radix) return kNaN;
    bits = bits * uint32_t(radix) + uint32_t(d);
  }
  if (negative) bits = 0u - bits;
  return static_cast<int32_t>(bits);
}

void appendPercentByte(std::string& out, unsigned char byte) {
  static const char kHex[] = "0123456789ABCDEF";
  out += '%';
  out += kHex[byte >> 4];
  out += kHex[byte & 15];
}


}  // namespace

namespace {

// 10^-k rounded correctly. Not every C library's pow rounds correctly
// (MinGW's does not), but every strtod does, so the digits come out the
// same on every platform.
double negativePowerOfTen(int k) {
  char text[16];
  std::snprintf(text, sizeof text, "1e-%d", k);
  return std::strtod(text, nullptr);
}

}  // namespace

std::string numberToString(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  if (value == 0) return "0";
  std::string out = value < 0 ? "-" : "";
  double magnitude = std::fabs(value);
  if (magnitude < 1e15 && magnitude == std::floor(magnitude)) {
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%.0f", magnitude);
    return out + buffer;
  }

  // Flash scales the number into [1, 10) in doubles and reads its digits
  // off the scaled value, so its last digit is not always that of the
  // exact decimal value ("1.23456789123457e-308" where the exact value
  // rounds to ...456). Large numbers take one multiplication by a power of
  // ten; small ones are multiplied up by 1e5 while below 1e-4, then by ten
  // at a time. Each digit is the integer part, the rest is multiplied by
  // ten for the next, and the sixteenth digit rounds the fifteenth: adding
  // a half to the scaled value instead would round 0.99999999999999944 up
  // to 1.
  int exponent = int(std::floor(std::log10(magnitude)));
  double scaled = magnitude;
  if (exponent > 0) {
    scaled *= negativePowerOfTen(exponent);
  } else {
    exponent = 0;
    for (; scaled < 1e-4; exponent -= 5) scaled *= 1e5;
    for (; scaled < 1; --exponent) scaled *= 10;
  }
  if (scaled >= 10) {
    scaled /= 10;
    ++exponent;
  } else if (scaled < 1) {
    scaled *= 10;
    --exponent;
  }
  char digitText[16];
  for (int k = 0; k < 15; ++k) {
    int digit = std::min(int(scaled), 9);
    digitText[k] = char('0' + digit);
    scaled = (scaled - digit) * 10;
  }
  digitText[15] = 0;
  double mantissa = std::strtod(digitText, nullptr);
  // Rounding up must not print a number past the largest double, which
  // would read back as Infinity: Number.MAX_VALUE prints
  // "1.79769313486231e+308".
  if (scaled >= 5 && !(exponent == 308 && mantissa + 1 > 179769313486231.0)) mantissa += 1;
  if (mantissa >= 1e15) {
    mantissa /= 10;
    ++exponent;
  }
  char buffer[24];
  std::snprintf(buffer, sizeof buffer, "%.0f", mantissa);
  std::string digits = buffer;
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  if (exponent >= -5 && exponent < 15) {
    if (exponent < 0) {
      out += "0.";
      out.append(size_t(-exponent - 1), '0');
      out += digits;
    } else if (size_t(exponent) + 1 >= digits.size()) {
      out += digits;
      out.append(size_t(exponent) + 1 - digits.size(), '0');
    } else {
      out += digits.substr(0, size_t(exponent) + 1);
      out += '.';
      out += digits.substr(size_t(exponent) + 1);
    }
  } else {
    out += digits[0];
    if (digits.size() > 1) {
      out += '.';
      out += digits.substr(1);
    }
    out += exponent < 0 ? "e-" : "e+";
    out += std::to_string(exponent < 0 ? -exponent : exponent);
  }
  return out;
}

int32_t truncateLikeX86(double value) {
  if (!(value > -2147483649.0 && value < 2147483648.0)) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

std::string numberToStringRadix(double value, int radix) {
  if (radix == 10 || radix < 2 || radix > 36) return numberToString(value);
  int32_t n = truncateLikeX86(value);
  if (n == 0) return "0";
  std::string reversed;
  bool negative = n < 0;
  // Negating -2^31 leaves it negative; the remainders are then negative
  // too and Flash turns them into the characters below '0'.
  if (negative && n != std::numeric_limits<int32_t>::min()) n = -n;
  while (n != 0) {
    int digit = n % radix;
    n /= radix;
    if (digit < 0) {
      reversed += char('0' + digit);
    } else {
      reversed += digit < 10 ? char('0' + digit) : char('a' + digit - 10);
    }
  }
  if (negative) reversed += '-';
  return std::string(reversed.rbegin(), reversed.rend());
}

double stringToNumber(std::string_view text, int swfVersion) {
  if (swfVersion < 5) {
    double value = readDecimal(text, false);
    return std::isnan(value) ? 0.0 : value;
  }
  if (swfVersion >= 6) {
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
      return readWrappedInteger(text.substr(2), 16);
    size_t sign = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
    if (text.size() >= sign + 2 && text[sign] == '0' &&
        std::all_of(text.begin() + long(sign) + 1, text.end(), isOctalDigit))
      return readWrappedInteger(text, 8);
  }
  return readDecimal(text, true);
}

double parseIntText(std::string_view text, std::optional<int> radix, int swfVersion) {
  (void)swfVersion;
  if (radix && (*radix < 2 || *radix > 36)) return kNaN;
  int base = radix ? *radix : 10;
  size_t i = 0;
  // The prefix tests look at the raw text, before white space is skipped.
  size_t sign = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
  if (text.size() >= sign + 2 && text[sign] == '0' && (text[sign + 1] == 'x' || text[sign + 1] == 'X')) {
    // Two characters are skipped from the start whether or not a sign
    // came first: Flash's own slip, which makes "-0x10" fail.
    i = 2;
    if (!radix) base = 16;
  } else if (!radix && text.size() >= sign + 2 && text[sign] == '0' &&
             std::all_of(text.begin() + long(sign) + 1, text.end(), isOctalDigit)) {
    base = 8;
  }
  while (i < text.size() && isSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  double value = 0;
  size_t digits = 0;
  for (; i < text.size(); ++i) {
    int d = digitValue(text[i]);
    if (d >= base) break;
    value = value * base + d;
    ++digits;
  }
  if (digits == 0) return kNaN;
  return negative ? -value : value;
}

double parseFloatText(std::string_view text) { return readDecimal(text, false); }

std::string escapeText(std::string_view utf8, int swfVersion) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    if (isAsciiAlnum(c)) {
      out += char(c);
      ++i;
      continue;
    }
    size_t length = c < 0x80 ? 1 : utf8SequenceLength(utf8, i);
    if (swfVersion < 6 && length == 2) {
      // A two-byte sequence is a character below U+0800; those below
      // U+0100 are Latin-1 bytes in a SWF 5 movie.
      uint32_t cp = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu);
      if (cp < 0x100) {
        appendPercentByte(out, static_cast<unsigned char>(cp));
        i += 2;
        continue;
      }
    }
    if (length == 0) length = 1;
    for (size_t k = 0; k < length; ++k) appendPercentByte(out, static_cast<unsigned char>(utf8[i + k]));
    i += length;
  }
  return out;
}

std::string unescapeText(std::string_view text, int swfVersion) {
  // First the raw bytes; then, for SWF 6 and later, any byte that does not
  // belong to a UTF-8 sequence is replaced by its Latin-1 character.
  std::string bytes;
  std::string out;
  bytes.reserve(text.size());
  bool latin1 = swfVersion < 6;
  auto emitByte = [&](unsigned char b) {
    if (latin1) {
      appendUtf8Bytes(bytes, b);
    } else {
      bytes += char(b);
    }
  };
  for (size_t i = 0; i < text.size();) {
    char c = text[i];
    if (c != '%') {
      bytes += c;
      ++i;
      continue;
    }
    size_t left = text.size() - i - 1;
    if (left >= 1 && (text[i + 1] == 'u' || text[i + 1] == 'U')) {
      if (left < 5) break;  // cut short at the end: dropped
      int h[4] = {hexValue(text[i + 2]), hexValue(text[i + 3]), hexValue(text[i + 4]), hexValue(text[i + 5])};
      if (h[0] >= 0 && h[1] >= 0 && h[2] >= 0 && h[3] >= 0) {
        appendUtf8Bytes(bytes, uint32_t(h[0] << 12 | h[1] << 8 | h[2] << 4 | h[3]));
        i += 6;
        continue;
      }
      bytes += c;
      ++i;
      continue;
    }
    if (left < 2) break;  // cut short at the end: dropped
    int high = hexValue(text[i + 1]);
    int low = hexValue(text[i + 2]);
    if (high >= 0 && low >= 0) {
      emitByte(static_cast<unsigned char>(high << 4 | low));
      i += 3;
      continue;
    }
    bytes += c;
    ++i;
  }
  if (latin1) return bytes;
  out.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size();) {
    size_t length = utf8SequenceLength(bytes, i);
    if (length == 0) {
      appendUtf8Bytes(out, static_cast<unsigned char>(bytes[i]));
      ++i;
    } else {
      out.append(bytes, i, length);
      i += length;
    }
  }
  return out;
}

int32_t toInt32(double value) { return static_cast<int32_t>(toUint32(value)); }

uint32_t toUint32(double value) {
  if (!std::isfinite(value)) return 0;
  double m = std::fmod(std::trunc(value), 4294967296.0);
  if (m < 0) m += 4294967296.0;
  return static_cast<uint32_t>(m);
}

double toInteger(double value) {
  if (std::isnan(value)) return 0;
  return std::trunc(value);
}

}  // namespace engine::script
