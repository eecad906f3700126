// Variables named by target paths: where a path splits into its clip and
// its variable, what each separator means, paths through plain objects,
// and the order SWF 4 actions convert objects in. The movies are built
// here with SwfWriter, their scripts with ActionBuilder (each test's
// comment gives the script).

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "engine/player/Player.h"
#include "tests/engine/support/SwfWriter.h"

namespace engine::movie {
namespace {

using test::ActionBuilder;
using test::SwfWriter;

constexpr uint8_t kGetVariable = 0x1C;
constexpr uint8_t kSetVariable = 0x1D;
constexpr uint8_t kTrace = 0x26;
constexpr uint8_t kSubtract = 0x0B;
constexpr uint8_t kStringLength = 0x14;
constexpr uint8_t kDefineLocal = 0x3C;
constexpr uint8_t kInitObject = 0x43;
constexpr uint8_t kTypeOf = 0x44;
constexpr uint8_t kGetMember = 0x4E;
constexpr uint8_t kSetMember = 0x4F;

std::string traces(const Player& player) {
  std::string out;
  for (const auto& line : player.traceLog()) out += line + "\n";
  return out;
}

// The root holds clip a, which holds clip child; a.variable = "in a",
// root_var = 5, and obj = {} on the root.
SwfWriter movieWithClips(const ActionBuilder& script) {
  SwfWriter swf;
  swf.version(6);
  SwfWriter::Timeline inner;
  inner.showFrame();
  uint16_t leaf = swf.defineSprite(inner);
  SwfWriter::Timeline outer;
  outer.place(1, leaf, "child").showFrame();
  uint16_t sprite = swf.defineSprite(outer);
  ActionBuilder setup;
  setup.pushString("a").op(kGetVariable).pushString("variable").pushString("in a").op(kSetMember);
  setup.pushString("root_var").pushInt(5).op(kSetVariable);
  setup.pushString("obj").pushInt(0).op(kInitObject).op(kDefineLocal);
  setup.append(script).end();
  swf.root().place(1, sprite, "a").actions(setup).showFrame();
  return swf;
}

TEST(TargetPath, GetVariableSplitsAtTheLastColonOrDot) {
  // trace(typeof(eval(path))) for each path, from the root's timeline.
  struct Case {
    const char* path;
    const char* type;
  };
  const Case cases[] = {
      {"/a", "movieclip"},
      {"a/", "movieclip"},
      {"a:variable", "string"},
      {"a/:variable", "string"},
      {"/:root_var", "number"},
      // The last dot splits "a/.." and "a/../a" too, so they find nothing;
      // before a colon, ".." is the parent.
      {"a/..", "undefined"},
      {"a/../a", "undefined"},
      {"a/..:a", "movieclip"},
      {"a/../a:variable", "string"},
      // ':' separates clips anywhere; '.' only before the first '/'.
      {"_level0:a:child", "movieclip"},
      {"_level0/a:child", "movieclip"},
      {"_level0.a/child", "undefined"},
      {"/a.child", "movieclip"},
      {"/_level0.a:child", "undefined"},
      // No path: an empty one, "//", or a step that is not a clip's name.
      {":root_var", "undefined"},
      {"//a", "undefined"},
      {"/this", "undefined"},
      {"unknown/_level0", "undefined"},
      {"a:variable.length", "undefined"},
  };
  ActionBuilder script;
  for (const Case& c : cases) script.pushString(c.path).op(kGetVariable).op(kTypeOf).op(kTrace);
  Player player;
  ASSERT_TRUE(player.loadFromBytes(movieWithClips(script).bytes())) << player.loadError();
  std::string expected;
  for (const Case& c : cases) expected += std::string(c.type) + "\n";
  EXPECT_EQ(traces(player), expected);
}

TEST(TargetPath, PathsReachPlainObjectsAndSlashNamesAreVariables) {
  //   set("/obj:x", 1);  trace(obj.x);
  //   obj.inner = {};  set("/obj:inner.y", 2);  trace(obj.inner.y);
  //   set("a/b", 7);  trace(_root["a/b"]);  trace(eval("a/b"));
  //   trace(eval("a/child"));     // no such variable: the clip
  ActionBuilder script;
  script.pushString("/obj:x").pushInt(1).op(kSetVariable);
  script.pushString("obj").op(kGetVariable).pushString("x").op(kGetMember).op(kTrace);
  script.pushString("obj").op(kGetVariable).pushString("inner").pushInt(0).op(kInitObject).op(kSetMember);
  script.pushString("/obj:inner.y").pushInt(2).op(kSetVariable);
  script.pushString("obj").op(kGetVariable).pushString("inner").op(kGetMember).pushString("y").op(kGetMember);
  script.op(kTrace);
  script.pushString("a/b").pushInt(7).op(kSetVariable);
  script.pushString("_root").op(kGetVariable).pushString("a/b").op(kGetMember).op(kTrace);
  script.pushString("a/b").op(kGetVariable).op(kTrace);
  script.pushString("a/child").op(kGetVariable).op(kTrace);
  Player player;
  ASSERT_TRUE(player.loadFromBytes(movieWithClips(script).bytes())) << player.loadError();
  EXPECT_EQ(traces(player), "1\n2\n7\n7\n_level0.a.child\n");
}

TEST(TargetPath, Swf4ActionsConvertObjectsInFlashsOrder) {
  //   function v() { trace(this.n); return this.n; }    (as valueOf)
  //   function t() { return 5; }                          (as toString)
  //   a = {n: "a", valueOf: v, toString: t}; b = {n: "b", valueOf: v, toString: t};
  //   trace(a - b);          // Subtract converts b first
  //   trace(length(a));      // a toString that gives no string reads "[type Object]"
  ActionBuilder v;
  v.pushString("this").op(kGetVariable).pushString("n").op(kGetMember).op(kTrace);
  v.pushString("this").op(kGetVariable).pushString("n").op(kGetMember).op(0x3E);  // Return
  ActionBuilder t;
  t.pushInt(5).op(0x3E);
  ActionBuilder script;
  for (const char* name : {"a", "b"}) {
    script.pushString(name).pushString("n").pushString(name).pushString("valueOf");
    script.defineFunction("", {}, v).pushString("toString").defineFunction("", {}, t);
    script.pushInt(3).op(kInitObject).op(kSetVariable);
  }
  script.pushString("a").op(kGetVariable).pushString("b").op(kGetVariable).op(kSubtract).op(kTrace);
  script.pushString("a").op(kGetVariable).op(kStringLength).op(kTrace);
  Player player;
  ASSERT_TRUE(player.loadFromBytes(movieWithClips(script).bytes())) << player.loadError();
  // "a" - "b" is NaN; "[type Object]" has 13 characters.
  EXPECT_EQ(traces(player), "b\na\nNaN\n13\n");
}

}  // namespace
}  // namespace engine::movie
