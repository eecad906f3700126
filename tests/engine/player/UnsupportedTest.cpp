// What a movie uses that the engine cannot play: Player::unsupported()
// lists each kind and name once, with how often it was met, in the order
// first met; the display list's bounds are reached with an entry and a
// warning instead of seconds of work.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/movie/DisplayLimits.h"
#include "engine/player/Player.h"
#include "tests/engine/support/LackingMovies.h"
#include "tests/engine/support/SwfWriter.h"

namespace engine {
namespace {

using test::ActionBuilder;
using test::SwfWriter;

// Each entry's textWithCount appends how often it was met, as "(once)" or "(2 times)".
std::vector<std::string> texts(const Player& player) {
  std::vector<std::string> out;
  for (const auto& entry : player.unsupported()) out.push_back(entry.textWithCount());
  return out;
}

// Loading already runs the first frame, so stepping frames - 1 times runs frames in all; the load
// result is ignored because damaged movies can still report entries.
std::vector<std::string> run(std::vector<uint8_t> bytes, int frames = 2) {
  Player player;
  player.loadFromBytes(std::move(bytes));
  for (int i = 1; i < frames; ++i) player.stepFrame();
  return texts(player);
}

TEST(Unsupported, EachMovieListsWhatItLacks) {
  using List = std::vector<std::string>;
  EXPECT_EQ(run(test::actionScript3Movie()),
            (List{"ActionScript 3 FileAttributes flag (once)", "ActionScript 3 DoABC (once)"}));
  EXPECT_EQ(run(test::videoMovie()), (List{"video DefineVideoStream (once)", "video VideoFrame (2 times)"}));
  // Two frames of calls: counted, listed once each, in the order met.
  EXPECT_EQ(run(test::lackingMethodMovie()),
            (List{"method MovieClip.attachBitmap (2 times)", "function fscommand2 (2 times)",
                  "class GlowFilter (2 times)"}));
  // The file, the tag it cuts and the frames it takes.
  EXPECT_EQ(run(test::cutMovie(), 4),
            (List{"damaged stream file is truncated: 59 of 69 bytes present (once)",
                  "damaged stream DoAction (code 12) at offset 49 declares 12 bytes but only 8 remain (once)",
                  "damaged stream the tags stop after 2 of 4 declared frames (once)"}));
}

TEST(Unsupported, ScriptMissesOfTheMachineAreListedAndOrdinaryOnesAreNot) {
  struct Case {
    const char* what;
    ActionBuilder code;
    std::vector<std::string> expected;
  };
  // Both helpers pop whatever their lookup leaves, so each case's code leaves the stack as it
  // found it.
  auto call = [](const char* name) { return ActionBuilder().pushInt(0).pushString(name).op(0x3D).op(0x17); };
  auto get = [](const char* name) { return ActionBuilder().pushString(name).op(0x1C).op(0x17); };
  // Names the movie itself could define, or that are simply unset, must leave the list empty; only
  // built-in names the engine lacks and unknown action codes are listed, each with its kind.
  std::vector<Case> cases = {
      {"a movie's own function, not set", call("myOwnFunction"), {}},
      {"a movie's own variable, not set", get("notSetYet"), {}},
      {"a clip method of the movie's own", ActionBuilder().pushInt(0).pushString("this").op(0x1C)
                                               .pushString("myMethod").op(0x52).op(0x17), {}},
      {"a string member that is no built-in", ActionBuilder().pushString("abc").pushString("size").op(0x4E)
                                                  .op(0x17), {}},
      {"a built-in global function", call("updateAfterEvent"), {"function updateAfterEvent (once)"}},
      {"a built-in class constructed", ActionBuilder().pushInt(0).pushString("BevelFilter").op(0x40).op(0x17),
       {"class BevelFilter (once)"}},
      {"a clip method", ActionBuilder().pushInt(0).pushString("this").op(0x1C).pushString("attachBitmap")
                            .op(0x52).op(0x17), {"method MovieClip.attachBitmap (once)"}},
      {"a clip property set", ActionBuilder().pushString("this").op(0x1C).pushString("blendMode")
                                  .pushString("add").op(0x4F), {"property MovieClip.blendMode (once)"}},
      {"an unknown action", ActionBuilder().op(0x02), {"action 0x02 (once)"}},
  };
  // Each case is its own one-frame movie, so entries cannot carry over between cases.
  for (Case& c : cases) {
    SwfWriter swf;
    swf.root().actions(c.code.end()).showFrame();
    EXPECT_EQ(run(swf.bytes(), 1), c.expected) << c.what;
  }
}

TEST(Unsupported, BeforeSwf7BuiltInNamesMatchWithoutCase) {
  SwfWriter swf;
  // Before SWF 7, names match without regard to case, so GLOWFILTER is taken for the built-in
  // class; in SWF 7 it is an ordinary unset variable and nothing is listed.
  swf.version(6).root().actions(ActionBuilder().pushString("GLOWFILTER").op(0x1C).op(0x17).end()).showFrame();
  EXPECT_EQ(run(swf.bytes(), 1), std::vector<std::string>{"class GLOWFILTER (once)"});
  SwfWriter seven;
  seven.version(7).root().actions(ActionBuilder().pushString("GLOWFILTER").op(0x1C).op(0x17).end()).showFrame();
  EXPECT_EQ(run(seven.bytes(), 1), std::vector<std::string>{});
}

TEST(Unsupported, SoundsAreNotListedWhileTheEngineHasNoSound) {
  SwfWriter swf;
  // DefineSound: id 1, Nellymoser 8 kHz mono, 1 sample, 2 bytes of data.
  swf.defineRaw(14, {1, 0, 0x50, 1, 0, 0, 0, 0, 0});
  swf.root().showFrame();
  // A DefineSound alone must produce no entry.
  EXPECT_EQ(run(swf.bytes(), 1), std::vector<std::string>{});
}

TEST(Unsupported, AStreamShorterThanDeclaredIsDamaged) {
  SwfWriter swf;
  // Five frames are declared but only two are written, giving the one damaged-stream entry that
  // names both counts.
  swf.declaredFrameCount(5).root().showFrame().showFrame();
  EXPECT_EQ(run(swf.bytes(), 1),
            std::vector<std::string>{"damaged stream the tags stop after 2 of 5 declared frames (once)"});
}

TEST(Unsupported, TheListIsBoundedAndSaysWhenItIsFull) {
  movie::UnsupportedList list;
  // 100 distinct names against a list of kMaxEntries slots: kMaxEntries - 1 slots keep names f0
  // onward, and the last slot is a Limit entry that counts the names that did not fit. With ten
  // slots, f0 to f8 would keep theirs and the Limit entry would count 91.
  for (int i = 0; i < 100; ++i) list.add(movie::UnsupportedKind::Function, "f" + std::to_string(i));
  // Repeating f0 makes add return false and adds no entry, but f0's count still rises to 2.
  EXPECT_FALSE(list.add(movie::UnsupportedKind::Function, "f0"));
  ASSERT_EQ(list.entries().size(), movie::UnsupportedList::kMaxEntries);
  EXPECT_EQ(list.entries()[0].count, 2u);
  const movie::Unsupported& last = list.entries().back();
  EXPECT_EQ(last.kind, movie::UnsupportedKind::Limit);
  EXPECT_EQ(last.count, 100u - (movie::UnsupportedList::kMaxEntries - 1));
  EXPECT_EQ(list.entries()[movie::UnsupportedList::kMaxEntries - 2].name,
            "f" + std::to_string(movie::UnsupportedList::kMaxEntries - 2));
}

std::vector<uint8_t> readFixture(const char* name) {
  // A missing fixture makes the stream fail, so the range is empty and the load assertion in the
  // test fails.
  std::ifstream in(std::filesystem::path(LUMORA_ENGINE_FIXTURES) / "found" / name, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Compares against text() without the count suffix, and returns 0 when no entry matches.
size_t countOf(const Player& player, const std::string& text) {
  for (const auto& entry : player.unsupported())
    if (entry.text() == text) return entry.count;
  return 0;
}

TEST(DisplayBounds, NestedSpritesMakeNoMoreObjectsInAFrameThanTheBound) {
  Player player;
  ASSERT_TRUE(player.loadFromBytes(readFixture("nested-sprites-exponential.swf")));
  const movie::Movie& movie = *player.movie();
  // The first frame asks for 5^10 objects and gets the bound's worth.
  EXPECT_EQ(movie.objectsMade(), movie::DisplayLimits::kMaxObjectsMadePerFrame);
  EXPECT_GT(countOf(player, "limit display objects made in one frame"), 0u);
  ASSERT_EQ(player.warnings().size(), 1u);
  EXPECT_NE(player.warnings()[0].find("display objects made in one frame"), std::string::npos);
  // The one-frame sprites make nothing more; the warning stays one.
  for (int i = 0; i < 3; ++i) player.stepFrame();
  EXPECT_EQ(movie.objectsMade(), movie::DisplayLimits::kMaxObjectsMadePerFrame);
  EXPECT_EQ(player.warnings().size(), 1u);
}

TEST(DisplayBounds, SpritesNestDeeperThanTheBoundOnlyWithAWarning) {
  // A chain of sprites, each placing the one below it once.
  SwfWriter swf;
  uint16_t below = swf.defineRectangle(10, 10, 0xFF0000);
  // Eight levels beyond the bound, each sprite placing the previous one, with the rectangle at the
  // bottom.
  const int levels = movie::DisplayLimits::kMaxNestingDepth + 8;
  for (int i = 0; i < levels; ++i) {
    SwfWriter::Timeline sprite;
    sprite.place(1, below).showFrame();
    below = swf.defineSprite(sprite);
  }
  swf.root().place(1, below).showFrame();
  Player player;
  ASSERT_TRUE(player.loadFromBytes(swf.bytes()));
  // The main timeline and the clips down to the bound; nothing deeper.
  EXPECT_EQ(player.movie()->objectCount(), size_t(movie::DisplayLimits::kMaxNestingDepth) + 1);
  EXPECT_EQ(countOf(player, "limit sprites nested in sprites"), 1u);
  EXPECT_EQ(player.warnings().size(), 1u);
}

}  // namespace
}  // namespace engine
