/*
 * Tests Player's loading, clock and playback controls against movies built in memory with
 * SwfWriter, plus one written to a temporary file. Each test loads bytes, then drives the player
 * with advance (elapsed milliseconds), stepFrame, forward, rewind, play and stop, and reads the
 * state back through accessors such as currentFrame, isPlaying and traceLog. Loading runs frame
 * 1's actions, so traces and URL requests from that frame are already there after the load. A
 * failed load is expected to leave a usable placeholder: one stopped frame, readyState 4 and a
 * non-empty loadError.
 */
#include "engine/player/Player.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/engine/support/SwfWriter.h"

namespace engine {
namespace {

using test::ActionBuilder;
using test::SwfWriter;

// Five frames, the third waiting (stop), 10 fps, a dark background.
std::vector<uint8_t> fiveFrames(SwfWriter::Compression compression = SwfWriter::Compression::None) {
  SwfWriter swf;
  swf.frameRate(10).stageSize(320, 240);
  // The stop is written after two showFrames, so it belongs to the third frame (index 2) and
  // playback halts there; only frame 1 traces "f1".
  swf.root().backgroundColor(0x102030).trace("f1").showFrame().showFrame().stop().showFrame()
      .showFrame().showFrame();
  return swf.bytes(compression);
}

// The state every failed load must leave behind: the player reports itself fully loaded
// (readyState 4) with one empty frame at index 0, stopped, and with an error text.
void expectEmptyMovie(const Player& player) {
  EXPECT_FALSE(player.loadError().empty());
  EXPECT_EQ(player.readyState(), 4);
  EXPECT_EQ(player.totalFrames(), 1);
  EXPECT_EQ(player.currentFrame(), 0);
  EXPECT_FALSE(player.isPlaying());
}

TEST(Player, LoadsAndReportsTheMovie) {
  for (auto compression : {SwfWriter::Compression::None, SwfWriter::Compression::Zlib}) {
    Player player;
    ASSERT_TRUE(player.loadFromBytes(fiveFrames(compression))) << player.loadError();
    EXPECT_EQ(player.loadError(), "");
    EXPECT_EQ(player.readyState(), 4);
    EXPECT_EQ(player.totalFrames(), 5);
    EXPECT_EQ(player.currentFrame(), 0);
    EXPECT_TRUE(player.isPlaying());
    EXPECT_EQ(player.stageWidth(), 320);
    EXPECT_EQ(player.stageHeight(), 240);
    EXPECT_EQ(player.frameRate(), 10);
    EXPECT_EQ(player.backgroundColor(), 0x102030u);
    EXPECT_EQ(player.traceLog(), std::vector<std::string>{"f1"});
  }
}

TEST(Player, BrokenInputBecomesOneEmptyStoppedFrame) {
  std::vector<uint8_t> good = fiveFrames();
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  std::vector<uint8_t> badCompressed = fiveFrames(SwfWriter::Compression::Zlib);
  // A compressed file's zlib stream begins right after the 8-byte signature, version and length,
  // so zeroing byte 8 breaks the stream's header while the signature stays valid.
  badCompressed[8] = 0x00;  // not a zlib header
  const Case cases[] = {
      {"empty", {}},
      {"bad signature", {'X', 'W', 'S', 10, 20, 0, 0, 0, 0, 0, 0, 0}},
      {"header cut short", std::vector<uint8_t>(good.begin(), good.begin() + 9)},
      {"broken zlib stream", badCompressed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Player player;
    // Playing before the load checks that a failed load resets isPlaying to false rather than
    // keeping an earlier request.
    player.play();
    EXPECT_FALSE(player.loadFromBytes(c.bytes));
    expectEmptyMovie(player);
    // advance reports the ticks it ran even when no frame can change, so the count is 3 while the
    // frame stays at 0.
    EXPECT_EQ(player.advance(1000), 3);  // the clock still runs, harmlessly
    EXPECT_EQ(player.currentFrame(), 0);
  }
  Player player;
  EXPECT_FALSE(player.loadFromFile("/nonexistent/dir/movie.swf"));
  expectEmptyMovie(player);
  EXPECT_NE(player.loadError().find("movie.swf"), std::string::npos);
}

TEST(Player, LoadsFromAFileAndReplacesTheMovie) {
  std::filesystem::path path = std::filesystem::temp_directory_path() / "player_test_movie.swf";
  std::vector<uint8_t> bytes = fiveFrames();
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before loadFromFile reads it.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              std::streamsize(bytes.size()));
  Player player;
  // A failed load first, so the later success has to replace the placeholder movie and clear its
  // error.
  ASSERT_FALSE(player.loadFromBytes({}));
  ASSERT_TRUE(player.loadFromFile(path.string())) << player.loadError();
  EXPECT_EQ(player.loadError(), "");
  EXPECT_EQ(player.totalFrames(), 5);
  std::filesystem::remove(path);
}

TEST(Player, ForwardRewindAndPlayAsTheSaverUsesThem) {
  Player player;
  ASSERT_TRUE(player.loadFromBytes(fiveFrames()));
  // At 10 fps each 100 ms runs one frame: index 0 to 1, then 1 to 2, where the stop takes effect.
  player.advance(100);
  player.advance(100);
  EXPECT_EQ(player.currentFrame(), 2);  // waiting on its stop
  EXPECT_FALSE(player.isPlaying());
  player.advance(1000);
  EXPECT_EQ(player.currentFrame(), 2);

  // forward moves one frame even while stopped and leaves playback stopped, so play is needed
  // before advancing.
  player.forward();  // the nudge: one frame on
  EXPECT_EQ(player.currentFrame(), 3);
  player.play();
  EXPECT_TRUE(player.isPlaying());
  player.advance(100);
  EXPECT_EQ(player.currentFrame(), 4);
  player.forward();  // nothing after the last frame
  EXPECT_EQ(player.currentFrame(), 4);

  player.rewind();
  EXPECT_EQ(player.currentFrame(), 0);
  EXPECT_FALSE(player.isPlaying());
  // rewind returns to frame 0 and runs its actions again, so "f1" is now in the log twice.
  EXPECT_EQ(player.traceLog().size(), 2u);  // frame 1's action ran again
}

TEST(Player, StoppingBeforeTheFirstTickHolds) {
  Player player;
  ASSERT_TRUE(player.loadFromBytes(fiveFrames()));
  player.stop();
  EXPECT_EQ(player.advance(1000), 3);
  EXPECT_EQ(player.currentFrame(), 0);
}

TEST(Player, TheClockRunsDueFramesAndCapsCatchUp) {
  Player player;
  SwfWriter swf;
  swf.frameRate(24);
  for (int i = 0; i < 100; ++i) swf.root().showFrame();
  ASSERT_TRUE(player.loadFromBytes(swf.bytes()));
  EXPECT_EQ(player.advance(20), 0);
  // At 24 fps a frame lasts 1000 / 24 ≈ 41.7 ms; 20 ms ran nothing, and the further 22 ms bring
  // the total to 42 ms, enough for one frame.
  EXPECT_EQ(player.advance(22), 1);  // 42 ms: one 41.7 ms frame
  EXPECT_EQ(player.currentFrame(), 1);
  EXPECT_EQ(player.advance(5000), Player::kMaxFramesPerAdvance);
  // The backlog is dropped, not paid later.
  EXPECT_EQ(player.advance(40), 0);
  int frames = 0;
  // Feeding exactly one frame period at a time, fractions included, must yield exactly one frame
  // per call, with no frame lost to rounding.
  for (int i = 0; i < 24; ++i) frames += player.advanceMilliseconds(1000.0 / 24);
  EXPECT_EQ(frames, 24);
}

TEST(Player, BackgroundOverridesFollowTheLatestSetting) {
  Player player;
  ASSERT_TRUE(player.loadFromBytes(fiveFrames()));
  player.setBackgroundColor(0xABCDEF);
  EXPECT_EQ(player.backgroundColor(), 0xABCDEFu);
  // Both setters override the colour and the later call wins; an empty string, a string that is
  // not a colour or -1 returns to the movie's own background.
  player.setBGColor("#000080");
  EXPECT_EQ(player.backgroundColor(), 0x000080u);
  player.setBGColor("");  // the movie's own
  EXPECT_EQ(player.backgroundColor(), 0x102030u);
  player.setBGColor("12345Z");  // not a colour: the movie's own
  EXPECT_EQ(player.backgroundColor(), 0x102030u);
  player.setBackgroundColor(0x00FF00);
  player.setBackgroundColor(-1);
  EXPECT_EQ(player.backgroundColor(), 0x102030u);

  Player plain;  // a movie without SetBackgroundColor shows white
  SwfWriter swf;
  swf.root().showFrame();
  ASSERT_TRUE(plain.loadFromBytes(swf.bytes()));
  EXPECT_EQ(plain.backgroundColor(), 0xFFFFFFu);
  EXPECT_EQ(plain.scaleMode(), ScaleMode::ShowAll);
  EXPECT_EQ(plain.quality(), Quality::High);
}

TEST(Player, LoopOffStopsOnTheLastFrameForTheStallCheck) {
  Player player;
  SwfWriter swf;
  swf.frameRate(10);
  swf.root().showFrame().showFrame().showFrame();
  ASSERT_TRUE(player.loadFromBytes(swf.bytes()));
  player.play();
  // With looping off, playback stops on the last frame instead of wrapping; ten ticks over three
  // frames show that it stays there.
  player.setLoop(false);
  for (int i = 0; i < 10; ++i) player.advance(100);
  EXPECT_EQ(player.currentFrame(), player.totalFrames() - 1);
  EXPECT_FALSE(player.isPlaying());
}

TEST(Player, GetUrlIsRecordedNotOpened) {
  Player player;
  SwfWriter swf;
  // The getUrl runs as part of loading, so the request is already recorded with its target before
  // any frame is stepped.
  swf.root().actions(ActionBuilder().getUrl("http://example.invalid/", "_blank").end()).showFrame();
  ASSERT_TRUE(player.loadFromBytes(swf.bytes()));
  ASSERT_EQ(player.urlRequests().size(), 1u);
  EXPECT_EQ(player.urlRequests()[0].url, "http://example.invalid/");
  EXPECT_EQ(player.urlRequests()[0].target, "_blank");
}

TEST(Player, ABigCompressedMovieComesInOverSeveralTurns) {
  // 12 MB of frame tags, stored in zlib blocks: more than one slice.
  SwfWriter swf;
  std::vector<uint8_t> filler(1 << 20, 0x55);
  for (int i = 0; i < 12; ++i) swf.root().tag(77, filler);  // Metadata-coded padding
  swf.root().showFrame();
  Player player;
  // loadFromBytes succeeds before the whole stream is in; readyState stays below 4 until later
  // advance calls take in the rest.
  ASSERT_TRUE(player.loadFromBytes(swf.bytes(SwfWriter::Compression::Zlib)));
  EXPECT_LT(player.readyState(), 4);
  int turns = 0;
  // The 100-turn cap keeps a stalled load from looping forever; at least one turn must have been
  // needed.
  while (player.readyState() < 4 && turns < 100) {
    player.advance(10);
    ++turns;
  }
  EXPECT_EQ(player.readyState(), 4);
  EXPECT_GT(turns, 0);
  EXPECT_EQ(player.loadError(), "");
  EXPECT_EQ(player.totalFrames(), 1);
}

}  // namespace
}  // namespace engine
