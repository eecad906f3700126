#pragma once

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The pure text and number conversions of the ActionScript 1/2 machine:
// printing numbers, reading numbers out of strings, the global parseInt,
// parseFloat, escape and unescape, and the integer conversions of the
// bitwise operators. None of them touches the machine's values, so each is
// tested on its own; strings are the engine's UTF-8 text.
//
// The rules are Flash Player's (8 to 10) for SWF 4 to 10 movies, which
// differ from ECMA-262 in many small ways; each function says where.

namespace engine::script {

// The text of a number: "NaN", "Infinity", "-Infinity"; otherwise rounded
// to 15 significant digits, trailing zeros dropped, in plain form for
// decimal exponents -5 to 14 ("0.00001", "123456789012345") and in
// exponent form outside it ("1e-6", "1.5e+15"). Negative zero prints "0".
std::string numberToString(double value);

// Number.prototype.toString(radix). Radix 10, or one outside 2..36, gives
// numberToString. Any other radix first truncates the number to a 32-bit
// integer the way the x86 conversion does (NaN, infinities and anything out
// of range become -2^31), then prints sign and lower-case digits. -2^31
// itself has no positive counterpart, and Flash prints the raw remainders
// of it: digits below '0' ("-/0000000000000000000000000000000" in base 2).
std::string numberToStringRadix(double value, int radix);

// ToNumber for a string, by the movie's SWF version:
// - SWF 4 reads as much of a number as it can, like parseFloat, and gives
//   0 where that finds none ("12abc" is 12, "" and "abc" are 0).
// - SWF 5 and later need the whole string to be the number: leading white
//   space is allowed, trailing white space or anything else gives NaN; an
//   "e" with no exponent digits after it is ignored ("2e", "-5e+"); ""
//   and " " are NaN, and so are "Infinity" and "-Infinity".
// - SWF 6 and later add "0x1F" hex (the prefix must open the string; the
//   sign, if any, follows it: "0x-1F") and "017" octal (an optional sign,
//   then "0" and octal digits only), both wrapped to 32-bit signed
//   integers ("0xFFFFFFFF" is -1). Leading white space turns either off.
double stringToNumber(std::string_view text, int swfVersion);

// The global parseInt. radix is absent when the call gave only the text;
// a radix argument that was given (even undefined or NaN) is passed as its
// ToInt32 value, and anything outside 2..36 gives NaN (so 0 does too).
// A "0x"/"0X" at the very start, or right after a sign, is skipped as two
// characters (so "-0x1F" skips "-0" and fails) and makes the default radix
// 16; an optional sign then "0" then only octal digits makes it 8; else 10.
// White space and one sign may follow the prefix; digits are read until the
// first one not in the radix, and NaN means there were none. The results
// are the same for every SWF version; swfVersion is accepted for symmetry
// with the other conversions.
double parseIntText(std::string_view text, std::optional<int> radix, int swfVersion);

// The global parseFloat: leading white space, one sign, digits with a
// decimal point, an optional exponent; reads as far as it can, NaN when
// there are no digits. Flash's reader skips a second decimal point
// ("1.2.3" is 1.23) and then reads no exponent; the exponent wraps as a
// 32-bit integer ("1e4294967297" is 10); "Infinity" is NaN. Digits are
// summed as Flash sums them, so the last bit can differ from the nearest
// double (".1499999" gives 0.14999990000000005).
double parseFloatText(std::string_view text);

// The global escape: ASCII letters and digits stay, every other byte
// becomes %XX in upper-case hex. SWF 6 and later escape the UTF-8 bytes;
// SWF 5 escapes a character below U+0100 as its Latin-1 byte (and, having
// no other choice, a character above that as its UTF-8 bytes).
std::string escapeText(std::string_view utf8, int swfVersion);

// The global unescape: %XX becomes that byte and %uXXXX that character;
// anything else is kept. An escape cut short by the end of the string is
// dropped. In SWF 6 and later the bytes form UTF-8 (a byte that does not
// fit a sequence stands for its Latin-1 character); in SWF 5 each byte is
// a Latin-1 character.
std::string unescapeText(std::string_view text, int swfVersion);

// ECMA-262 ToInt32 and ToUint32: truncate, then wrap modulo 2^32; NaN and
// the infinities give 0.
// The x86 truncating conversion Flash uses in many places: NaN, the
// infinities and anything outside the 32-bit range give -2^31.
int32_t truncateLikeX86(double value);
int32_t toInt32(double value);
uint32_t toUint32(double value);

// A number rounded to the nearest integer and held within [low, high],
// for sizes and coordinates; NaN gives 0 (clamping alone passes it on,
// and converting it is undefined).
inline double roundWithin(double value, double low, double high) {
  if (value != value) return 0;
  double r = value < 0 ? -std::floor(-value + 0.5) : std::floor(value + 0.5);
  return r < low ? low : r > high ? high : r;
}

// ECMA-262 ToInteger: NaN gives 0, the rest truncates toward zero (the
// infinities stay).
double toInteger(double value);

}  // namespace engine::script
