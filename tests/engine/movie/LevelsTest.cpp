#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/player/Player.h"
#include "tests/engine/support/SwfWriter.h"

namespace engine {
namespace {

using test::ActionBuilder;
using test::SwfWriter;

constexpr uint8_t kGetVariable = 0x1C;
constexpr uint8_t kTrace = 0x26;

// trace(name): the value of a variable or path.
ActionBuilder& traceVariable(ActionBuilder& code, std::string_view name) {
  return code.pushString(name).op(kGetVariable).op(kTrace);
}

std::string traces(const Player& player) {
  std::string out;
  for (const auto& line : player.traceLog()) out += line + "\n";
  return out;
}

// The movie loaded into a level: its own _root, the first movie's _level0,
// and the query's variable.
std::vector<uint8_t> childMovie() {
  SwfWriter child;
  ActionBuilder code;
  traceVariable(code, "_root");
  traceVariable(code, "_level0");
  traceVariable(code, "who");
  child.root().actions(code.end()).showFrame();
  return child.bytes();
}

// Frame 1 asks for child.swf in level 2 and a missing file in level 3;
// frame 3 looks at both levels and unloads level 2; frame 4 looks again.
std::vector<uint8_t> mainMovie() {
  SwfWriter main;
  ActionBuilder first;
  first.getUrl("child.swf?who=child", "_level2").getUrl("missing.swf", "_level3");
  traceVariable(first, "_level2");
  ActionBuilder third;
  traceVariable(third, "_level2");
  traceVariable(third, "_level3");
  traceVariable(third, "_level2.who");
  third.getUrl("", "_level2");
  traceVariable(third, "_level2");
  ActionBuilder fourth;
  traceVariable(fourth, "_level2");
  fourth.stop();
  main.root()
      .actions(first.end())
      .showFrame()
      .showFrame()
      .actions(third.end())
      .showFrame()
      .actions(fourth.end())
      .showFrame();
  return main.bytes();
}

TEST(Levels, AMovieLoadedIntoALevelIsItsOwnRootAndGoesWhenUnloaded) {
  std::map<std::string, std::vector<uint8_t>> files{{"/m/test.swf", mainMovie()}, {"/m/child.swf", childMovie()}};
  Player player;
  player.setFileReader([&](const std::string& path, size_t, std::string& error) -> std::optional<std::vector<uint8_t>> {
    auto it = files.find(path);
    if (it == files.end()) {
      error = "no such file";
      return std::nullopt;
    }
    return it->second;
  });
  ASSERT_TRUE(player.loadFromFile("/m/test.swf")) << player.loadError();
  for (int i = 0; i < 4; ++i) player.stepFrame();
  // The level is there only once its file has come in, and it stays until
  // the turn after the unload.
  EXPECT_EQ(traces(player),
            "undefined\n"
            "_level2\n_level0\nchild\n"
            "_level2\nundefined\nchild\n_level2\n"
            "undefined\n");
  ASSERT_EQ(player.movie()->levels().size(), 0u);
}

}  // namespace
}  // namespace engine
