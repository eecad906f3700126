#include "engine/script/NumberText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace engine::script {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Compares numbers with NaN equal to NaN and -0 distinct from 0 only when
// the case asks for a sign.
void expectSameNumber(double actual, double expected, const char* what) {
  if (std::isnan(expected)) {
    EXPECT_TRUE(std::isnan(actual)) << what << " gave " << actual;
  } else {
    EXPECT_EQ(actual, expected) << what;
  }
}

// Number printing: the cases the reference player printed in the
// Number-v7, Date and parse_float traces of the corpus (15 significant
// digits, plain form from 1e-5 up to below 1e15).
TEST(NumberText, NumbersPrintAsTheReferencePlayerPrintsThem) {
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {
      {0, "0"},
      {-0.0, "0"},
      {268, "268"},
      {-268, "-268"},
      {5.5, "5.5"},
      {0.1 + 0.2, "0.3"},
      {11111111111111.1, "11111111111111.1"},
      {111111111111111, "111111111111111"},
      {1111111111111111, "1.11111111111111e+15"},
      {0.000123456789012346, "0.000123456789012346"},
      {0.0000123456789012346, "0.0000123456789012346"},
      {0.00000123456789012346, "1.23456789012346e-6"},
      {0.0999999999999999, "0.0999999999999999"},
      {0.000054, "0.000054"},
      {0.0000054, "5.4e-6"},
      {-0.0012345678912345651, "-0.00123456789123457"},
      {0.001234567891234564, "0.00123456789123456"},
      {1.234567891234565e308, "1.23456789123456e+308"},
      {-1.23456789123457e-308, "-1.23456789123457e-308"},
      // Where the exact value would round the other way: the digit walk.
      {1.2345678912345649e-308, "1.23456789123457e-308"},
      {1.2345678912345649e-06, "1.23456789123457e-6"},
      {2.123456789123455, "2.12345678912346"},
      {0.12345678912345651, "0.123456789123457"},
      {0.99999999999999933, "0.999999999999999"},
      {9.9999999999999947 / 10, "0.999999999999999"},
      {-1.244567891234565e-06, "-1.24456789123457e-6"},
      {-0.0012445678912345649, "-0.00124456789123456"},
      {1e-98, "1e-98"},
      // The largest double does not round up past itself.
      {std::numeric_limits<double>::max(), "1.79769313486231e+308"},
      {123456789012345, "123456789012345"},
      {999999999999999, "999999999999999"},
      {0.30000000000000004, "0.3"},
      {std::numeric_limits<double>::denorm_min(), "4.94065645841247e-324"},
      {8.64e15, "8.64e+15"},
      {-6.77681005680783e+19, "-6.77681005680783e+19"},
      {-22222222222222222.0, "-2.22222222222222e+16"},
      {5e-25, "5e-25"},
      {kNaN, "NaN"},
      {INFINITY, "Infinity"},
      {-INFINITY, "-Infinity"},
  };
  for (const Case& c : cases) EXPECT_EQ(numberToString(c.value), c.text) << c.text;
}

// toString(radix): the Number-v7 cases (lower-case digits, a minus sign,
// bad radixes print decimal) plus the truncation to 32 bits.
TEST(NumberText, RadixTextTruncatesToThirtyTwoBits) {
  struct Case {
    double value;
    int radix;
    const char* text;
  };
  const Case cases[] = {
      {10, 2, "1010"},    {6, 2, "110"},     {6, 3, "20"},        {6, 8, "6"},
      {6, -2, "6"},       {6, 0, "6"},       {6, 5, "11"},        {-5, 2, "-101"},
      {-5, 16, "-5"},     {-11, 16, "-b"},   {255, 36, "73"},     {35, 36, "z"},
      {0.5, 10, "0.5"},   {12.9, 16, "c"},   {-12.9, 16, "-c"},   {0, 2, "0"},
      {2147483647, 16, "7fffffff"},
      // NaN and everything outside 32 bits is -2^31, whose remainders are
      // negative: Flash prints the characters below '0' for them.
      {kNaN, 16, "-(0000000"},
      {4294967295.0, 2, "-/0000000000000000000000000000000"},
      {kNaN, 10, "NaN"},
  };
  for (const Case& c : cases) EXPECT_EQ(numberToStringRadix(c.value, c.radix), c.text) << c.value << " radix " << c.radix;
}

// ToNumber on strings, by version. The SWF 5/6/7 columns are the
// swf5/6/7_global_funcs traces (Number(value)), the Global-v5/v6 int()
// checks and the Number-v7 "new Number(text)" checks; SWF 4 is the lenient
// reader with NaN turned into 0.
TEST(NumberText, StringsConvertToNumbersByVersion) {
  struct Case {
    const char* text;
    double swf4;
    double swf5;
    double swf6;
  };
  const Case cases[] = {
      {"12", 12, 12, 12},
      {" \t 12", 12, 12, 12},
      {"\t\r12", 12, 12, 12},
      {"\n  2", 2, 2, 2},
      {"\r12\r", 12, kNaN, kNaN},
      {"2 ", 2, kNaN, kNaN},
      {"  5  ", 5, kNaN, kNaN},
      {"Hello", 0, kNaN, kNaN},
      {"", 0, kNaN, kNaN},
      {" ", 0, kNaN, kNaN},
      {"12.34A", 12.34, kNaN, kNaN},
      {"123e-1", 12.3, 12.3, 12.3},
      {"1e+10", 1e10, 1e10, 1e10},
      {"2e", 2, 2, 2},
      {"-56e-", -56, -56, -56},
      {"-56e+", -56, -56, -56},
      {"-56eu", -56, kNaN, kNaN},
      {"-5", -5, -5, -5},
      {"+5", 5, 5, 5},
      {".5", 0.5, 0.5, 0.5},
      {"-.", 0, kNaN, kNaN},
      {"NaN", 0, kNaN, kNaN},
      {"Infinity", 0, kNaN, kNaN},
      {"-Infinity", 0, kNaN, kNaN},
      {"inf", 0, kNaN, kNaN},
      // Octal from SWF 6: an optional sign, "0", octal digits only.
      {"010", 10, 10, 8},
      {"+010", 10, 10, 8},
      {"-010", -10, -10, -8},
      {" 010", 10, 10, 10},
      {" -010", -10, -10, -10},
      {"0123", 123, 123, 83},
      {"01238", 1238, 1238, 1238},
      {"0123.6", 123.6, 123.6, 123.6},
      {"037777777777", 37777777777.0, 37777777777.0, -1},
      {"-037777777777", -37777777777.0, -37777777777.0, 1},
      {"077000000000", 77000000000.0, 77000000000.0, -134217728},
      // Hex from SWF 6: the prefix opens the string, the sign follows it.
      {"0x10", 0, kNaN, 16},
      {"0X+10", 0, kNaN, 16},
      {"0x-10", 0, kNaN, -16},
      {"0x-ffffffff", 0, kNaN, 1},
      {"0Xff000000", 0, kNaN, -16777216},
      {"0x1999999981ffffff", 0, kNaN, -2113929217},
      {"-0x10", -0.0, kNaN, kNaN},
      {" 0x2", 0, kNaN, kNaN},
      {"0x10 ", 0, kNaN, kNaN},
      {"0x10.8", 0, kNaN, kNaN},
      {"0x", 0, kNaN, kNaN},
      {"0xhello", 0, kNaN, kNaN},
  };
  for (const Case& c : cases) {
    expectSameNumber(stringToNumber(c.text, 4), c.swf4, c.text);
    expectSameNumber(stringToNumber(c.text, 5), c.swf5, c.text);
    expectSameNumber(stringToNumber(c.text, 6), c.swf6, c.text);
    expectSameNumber(stringToNumber(c.text, 10), c.swf6, c.text);
  }
}

// parseInt: every case of the parse_int trace and the Global-v5/v6 checks
// (the prefix tests on the raw text, the two-character skip after a sign,
// octal only when the rest is all octal digits, radix range).
TEST(NumberText, ParseIntFollowsTheReferenceTraces) {
  struct Case {
    const char* text;
    std::optional<int> radix;
    double expected;
  };
  const std::optional<int> none;
  const Case cases[] = {
      {"undefined", none, kNaN},
      {"undefined", 32, 33790067563981.0},
      {"", none, kNaN},
      {"123", none, 123},
      {"100", 10, 100},
      {"100", 0, kNaN},
      {"100", 1, kNaN},
      {"100", 2, 4},
      {"100", 36, 1296},
      {"100", 37, kNaN},
      {"100", -1, kNaN},
      {"0x123", none, 291},
      {"0xabc", none, 2748},
      {"010", 2, 2},
      {"-0100", none, -64},
      {"-0100z", none, -100},
      {"0x+0X100", none, 0},
      {"123", 32, 1091},
      {"++1", none, kNaN},
      {"0x100", 36, 1296},
      {" 0x100", 36, 1540944},
      {"0y100", 36, 1587600},
      {"-0x100", 36, 1540944},
      {" -0x100", 36, -1540944},
      {"-0y100", 36, -1587600},
      {"-0x100", none, kNaN},
      {"+0x111", none, kNaN},
      {"0x-100", none, -256},
      {" 0x-100", none, 0},
      {"0x -100", none, -256},
      {"0-100", none, 0},
      {"+0x123", 33, kNaN},
      {"+0x123", 34, 1298259},
      {"0", none, 0},
      {" 0 ", none, 0},
      {"077", none, 63},
      {"  077", none, 77},
      {"  -077", none, -77},
      {"077 ", none, 77},
      {"+0352", none, 234},
      {"07658", none, 7658},
      {"03529A", none, 3529},
      {"11", 3, 4},
      {"0x12", 16, 18},
      {"0x  ", none, kNaN},
      {"0x", 16, kNaN},
      {"12aaa", none, 12},
      {"-1.234", none, -1},
      {"          +12.34", none, 12},
      {"2GA", 36, 10 + 16 * 36 + 2 * 36 * 36},
      {"FGH", 17, 16 + 17 * 15},
      {"a1023", none, kNaN},
      {"8589934592", 5, kNaN},
      {"8589934592", 16, 573538780562.0},
      {"800000000", 36, 22568879259648.0},
      {" 6 7 8", 8, 6},
      {"0x123", 8, 83},
      {" 0x123", 8, 0},
      {"\xC4\xB1", none, kNaN},
  };
  for (const Case& c : cases) {
    std::string what = std::string("'") + c.text + "' radix " + (c.radix ? std::to_string(*c.radix) : "-");
    expectSameNumber(parseIntText(c.text, c.radix, 7), c.expected, what.c_str());
  }
  std::string ones(400, '0');
  ones[0] = '1';
  EXPECT_EQ(parseIntText(ones, std::nullopt, 7), INFINITY);
  EXPECT_EQ(parseIntText("0x" + ones, std::nullopt, 7), INFINITY);
}

// parseFloat: the parse_float and Global-v5 traces, including the second
// decimal point, the wrapping exponent and the digit-by-digit sum.
TEST(NumberText, ParseFloatFollowsTheReferenceTraces) {
  struct Case {
    const char* text;
    double expected;
  };
  const Case cases[] = {
      {"12345", 12345},
      {"012345.67890", 12345.6789},
      {"    99999.99999          ", 99999.99999},
      {".0000000000000000000000005", 5e-25},
      {".1499999", 0.14999990000000005},
      {"0000.12345GIBBERISH", 0.12345},
      {"1        2", 1},
      {"9e99999", INFINITY},
      {"+100e-100", 1e-98},
      {".2E20E1", 2e19},
      {"-034.1+e20", -34.1},
      {"10101010e+100", 1.010101e107},
      {"10e", 10},
      {"e10", kNaN},
      {"10e-", 10},
      {"1e4294967297", 10},
      {"1.2345.678", 1.2345678},
      {"1.2345.6e50", 1.23456},
      {"Infinity", kNaN},
      {"-Infinity", kNaN},
      {"", kNaN},
      {"-", kNaN},
      {"+.", kNaN},
      {"0xff", 0},
      {"\xC4\xB1", kNaN},
      {"   \t    -2001.5", -2001.5},
      {"3.45eE-5", 3.45},
      {"0e400", 0},
  };
  for (const Case& c : cases) {
    double got = parseFloatText(c.text);
    if (std::isnan(c.expected) || std::isinf(c.expected) || c.expected == 0) {
      expectSameNumber(got, c.expected, c.text);
    } else {
      // The traces show 15 digits; compare through the printed text.
      EXPECT_EQ(numberToString(got), numberToString(c.expected)) << c.text;
    }
  }
  // The one case the corpus pins to the bit.
  EXPECT_EQ(parseFloatText(".1499999"), 0.14999990000000005);
  EXPECT_EQ(stringToNumber(" -2e-5", 7), -2e-5);
}

// escape keeps only ASCII letters and digits (the Global-v5/v6 checks);
// beyond ASCII, SWF 6 escapes UTF-8 bytes and SWF 5 Latin-1 bytes.
TEST(NumberText, EscapeKeepsOnlyLettersAndDigits) {
  EXPECT_EQ(escapeText(" \"#$%&+,/:;<=", 6), "%20%22%23%24%25%26%2B%2C%2F%3A%3B%3C%3D");
  EXPECT_EQ(escapeText(">?@[\\]^`{|}~", 6), "%3E%3F%40%5B%5C%5D%5E%60%7B%7C%7D%7E");
  EXPECT_EQ(escapeText("!()*-._0123456789", 5), "%21%28%29%2A%2D%2E%5F0123456789");
  EXPECT_EQ(escapeText("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 6),
            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  EXPECT_EQ(escapeText("caf\xC3\xA9", 6), "caf%C3%A9");
  EXPECT_EQ(escapeText("caf\xC3\xA9", 5), "caf%E9");
  EXPECT_EQ(escapeText("\xE2\x82\xAC", 5), "%E2%82%AC");
  EXPECT_EQ(escapeText("\xFF", 6), "%FF");
  EXPECT_EQ(escapeText("", 6), "");
}

TEST(NumberText, UnescapeDecodesAndDropsEscapesCutShort) {
  struct Case {
    const char* text;
    int swfVersion;
    const char* expected;
  };
  const Case cases[] = {
      {"%3A%2F%3F%3D%26", 6, ":/?=&"},
      {"%3a%2f%3f%3d%26", 5, ":/?=&"},
      {"%3a%2f%3f%3d%26%", 6, ":/?=&"},
      {"ab%2", 6, "ab"},
      {"%zz%4", 6, "%zz"},
      {"100%", 6, "100"},
      {"caf%C3%A9", 6, "caf\xC3\xA9"},
      {"caf%E9", 6, "caf\xC3\xA9"},
      {"caf%E9", 5, "caf\xC3\xA9"},
      {"%C3%A9", 5, "\xC3\x83\xC2\xA9"},
      {"%u20AC", 6, "\xE2\x82\xAC"},
      {"%u20A", 6, ""},
      {"%u20G0", 6, "%u20G0"},
      {"caf\xC3\xA9", 5, "caf\xC3\xA9"},
      {"a+b", 6, "a+b"},
  };
  for (const Case& c : cases) EXPECT_EQ(unescapeText(c.text, c.swfVersion), c.expected) << c.text;
  for (const char* text : {"caf\xC3\xA9 & co", "%", "\xE2\x82\xAC/\x01"})
    EXPECT_EQ(unescapeText(escapeText(text, 6), 6), text) << text;
}

// ToInt32 and friends: the int() checks of Global-v5/v6 (which truncate
// through ToNumber and ToInt32) and the ECMA edge cases.
TEST(NumberText, IntegerConversionsWrapModuloTwoToThe32) {
  struct Case {
    double value;
    int32_t int32;
    uint32_t uint32;
  };
  const Case cases[] = {
      {1.5, 1, 1},
      {-7.8, -7, 4294967289u},
      {-0.99999999999999, 0, 0},
      {4294967295.0, -1, 4294967295u},
      {2147483648.0, INT32_MIN, 2147483648u},
      {2147483649.0, -2147483647, 2147483649u},
      {-2147483649.0, 2147483647, 2147483647u},
      {4294967296.0, 0, 0},
      {1e10, 1410065408, 1410065408u},
      {1e12, -727379968, 3567587328u},
      {1e45, 0, 0},
      {kNaN, 0, 0},
      {INFINITY, 0, 0},
      {-INFINITY, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(toInt32(c.value), c.int32) << c.value;
    EXPECT_EQ(toUint32(c.value), c.uint32) << c.value;
  }
  EXPECT_EQ(toInt32(stringToNumber("      -7.8", 6)), -7);
  EXPECT_EQ(toInteger(kNaN), 0);
  EXPECT_EQ(toInteger(-2.7), -2);
  EXPECT_EQ(toInteger(INFINITY), INFINITY);
}

}  // namespace
}  // namespace engine::script
