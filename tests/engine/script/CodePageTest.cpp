#include "engine/script/CodePage.h"

#include <gtest/gtest.h>

namespace engine::script {
namespace {

// SWF 5 text leaves the machine as UTF-8: kept when it already is, else
// read as Windows-1252, whose 0x80-0x9F row differs from Latin-1.
TEST(CodePage, LegacyTextReadsAsUtf8OrWindows1252) {
  struct Case {
    const char* bytes;
    const char* text;
  };
  const Case cases[] = {
      {"plain", "plain"},
      {"test\xC5test", "test\xC3\x85test"},        // Å
      {"\x80 \x9F \xFF", "\xE2\x82\xAC \xC5\xB8 \xC3\xBF"},  // € Ÿ ÿ
      {"\x81", "\xC2\x81"},                        // undefined: the C1 control
      {"\xC3\xB6", "\xC3\xB6"},                    // already UTF-8: ö
      {"\xC3\xB6\xC5", "\xC3\x83\xC2\xB6\xC3\x85"},  // not all UTF-8: all code page
      {"\xE0\x80\x80", "\xC3\xA0\xE2\x82\xAC\xE2\x82\xAC"},  // overlong is not UTF-8
      {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},      // nor is a surrogate
  };
  for (const Case& c : cases) EXPECT_EQ(legacyTextToUtf8(c.bytes), c.text) << c.bytes;
}

}  // namespace
}  // namespace engine::script
