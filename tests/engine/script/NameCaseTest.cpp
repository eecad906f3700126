// Names compare without case before SWF 7, letters past ASCII included,
// through the table toLowerCase uses.

#include <gtest/gtest.h>

#include "engine/script/Builtins.h"
#include "engine/script/Machine.h"
#include "tests/engine/support/FakeScriptHost.h"

namespace engine::script {
namespace {

TEST(NameCase, NamesFoldThroughTheLowerCaseTableBeforeSwf7) {
  struct Case {
    const char* a;
    const char* b;
    bool sameBefore7;
  };
  const Case cases[] = {
      {"FOO", "foo", true},
      {"\xC3\x84", "\xC3\xA4", true},                  // Ä ä
      {"\xD3\xA4", "\xD3\xA5", true},                  // Ӥ ӥ
      {"\xC7\xB1\xC7\xB2", "\xC7\xB3\xC7\xB3", true},  // Ǳǲ ǳǳ: title case folds too
      {"clip\xC3\x84", "clip\xC3\xA4", true},
      {"\xC8\xBA", "\xE2\xB1\xA5", false},  // Ⱥ ⱥ: a pair the table lacks, and of two lengths
      {"\xCF\xB7", "\xCF\xB8", false},      // Ϸ ϸ: likewise
      {"ab", "abc", false},
  };
  test::FakeScriptHost host;
  Machine six(host, 6);
  Machine seven(host, 7);
  for (const Case& c : cases) {
    EXPECT_EQ(six.sameName(six.intern(c.a), six.intern(c.b)), c.sameBefore7) << c.a << " " << c.b;
    EXPECT_EQ(equalsName(c.a, c.b, 6), c.sameBefore7) << c.a << " " << c.b;
    EXPECT_FALSE(seven.sameName(seven.intern(c.a), seven.intern(c.b))) << c.a << " " << c.b;
    EXPECT_FALSE(equalsName(c.a, c.b, 7)) << c.a << " " << c.b;
  }
}

}  // namespace
}  // namespace engine::script
