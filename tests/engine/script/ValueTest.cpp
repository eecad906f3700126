#include "engine/script/Value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace engine::script {
namespace {

TEST(Value, NumbersPrintAsFlashPrintsThem) {
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {
      {0, "0"},          {-0.0, "0"},           {42, "42"},
      {-7.5, "-7.5"},    {0.1 + 0.2, "0.3"},    {1.0 / 3, "0.333333333333333"},
      {1e15, "1e+15"},   {123456789012345, "123456789012345"},
      {0.00001, "0.00001"}, {0.000001, "1e-6"}, {1.5e-7, "1.5e-7"},
      {2e21, "2e+21"},   {std::numeric_limits<double>::quiet_NaN(), "NaN"},
      {INFINITY, "Infinity"}, {-INFINITY, "-Infinity"},
      {4294967295.0, "4294967295"},
  };
  for (const Case& c : cases) EXPECT_EQ(Value::numberToString(c.value), c.text) << c.text;
}

TEST(Value, StringsConvertToNumbersStrictly) {
  struct Case {
    const char* text;
    double number;  // NaN written as the NaN constant
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {"12", 12},  {"  -3.5", -3.5}, {"1e3", 1000}, {"0x1F", 31}, {".5", 0.5},
      {"", nan},   {"12abc", nan},   {"abc", nan},  {"-", nan},   {"Infinity", INFINITY},
  };
  for (const Case& c : cases) {
    double got = Value::stringToNumber(c.text, 6);
    if (std::isnan(c.number)) EXPECT_TRUE(std::isnan(got)) << c.text;
    else EXPECT_EQ(got, c.number) << c.text;
  }
  // Before version 5 a string that is no number is 0.
  EXPECT_EQ(Value::stringToNumber("abc", 4), 0);
}

TEST(Value, ConversionsFollowTheMovieVersion) {
  EXPECT_TRUE(std::isnan(Value().toNumber(7)));
  EXPECT_EQ(Value().toNumber(6), 0);
  EXPECT_EQ(Value().toString(6), "");
  EXPECT_EQ(Value().toString(7), "undefined");
  // Non-empty strings are true from version 7; before, by their number.
  EXPECT_TRUE(Value::string("abc").toBoolean(7));
  EXPECT_FALSE(Value::string("abc").toBoolean(6));
  EXPECT_TRUE(Value::string("2").toBoolean(6));
  EXPECT_FALSE(Value::number(std::numeric_limits<double>::quiet_NaN()).toBoolean(7));
  EXPECT_EQ(Value::boolean(true).toString(5), "true");
  EXPECT_EQ(Value::null().toString(5), "null");
}

}  // namespace
}  // namespace engine::script
