#include "engine/movie/Movie.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/player/Player.h"
#include "tests/engine/support/SwfWriter.h"

namespace engine::movie {
namespace {

using test::ActionBuilder;
using test::SwfWriter;

std::string traces(const Player& player) {
  std::string out;
  for (const auto& line : player.traceLog()) out += line + "\n";
  return out;
}

void load(Player& player, const SwfWriter& swf) {
  EXPECT_TRUE(player.loadFromBytes(swf.bytes())) << player.loadError();
}

// Depth:characterId of each child of a clip, in depth order.
std::string layout(const MovieClip& clip) {
  std::string out;
  for (const auto& child : clip.children())
    out += std::to_string(child->depth()) + ":" + std::to_string(child->characterId()) + " ";
  return out;
}

TEST(Timeline, FramesRunChildrenNewestFirstAndTheMainTimelineLast) {
  SwfWriter swf;
  SwfWriter::Timeline inner;
  inner.trace("inner 1").showFrame().trace("inner 2").stop().showFrame();
  uint16_t innerId = swf.defineSprite(inner);
  SwfWriter::Timeline outer;
  outer.trace("outer 1").showFrame().trace("outer 2").place(1, innerId, "inner").showFrame()
      .trace("outer 3").stop().showFrame();
  uint16_t outerId = swf.defineSprite(outer);
  SwfWriter::Timeline other;
  other.trace("other 1").showFrame().trace("other 2").stop().showFrame();
  uint16_t otherId = swf.defineSprite(other);
  swf.root()
      .trace("root 1").place(1, outerId, "a").place(2, otherId, "b").showFrame()
      .trace("root 2").showFrame()
      .trace("root 3").stop().showFrame();
  Player player;
  load(player, swf);
  player.stepFrame();
  player.stepFrame();
  EXPECT_EQ(traces(player),
            // A placed sprite's first frame queues right behind its parent.
            "root 1\nouter 1\nother 1\n"
            // Newest first: b, then a (whose new child waits), then the root.
            "other 2\nouter 2\ninner 1\nroot 2\n"
            "inner 2\nouter 3\nroot 3\n");
}

TEST(Timeline, GotoForwardSkipsWhatCameAndWentInBetween) {
  SwfWriter swf;
  uint16_t red = swf.defineRectangle(10, 10, 0xFF0000);
  uint16_t blue = swf.defineRectangle(10, 10, 0x0000FF);
  swf.root()
      .actions(ActionBuilder().stop().gotoFrame(3).end())
      .trace("frame 1").showFrame()
      .trace("frame 2").place(1, red).showFrame()
      .remove(1).place(2, blue).trace("frame 3").showFrame()
      .trace("frame 4").showFrame();
  Player player;
  load(player, swf);
  EXPECT_EQ(traces(player), "frame 1\nframe 4\n");
  EXPECT_EQ(player.currentFrame(), 3);
  EXPECT_FALSE(player.isPlaying());
  EXPECT_EQ(layout(*player.root()), "2:2 ");
  // The red shape never existed: the root and one shape are all there is.
  EXPECT_EQ(player.movie()->objectCount(), 2u);
}

TEST(Timeline, GotoBackRebuildsFromTheFirstFrameAndKeepsPersistentClips) {
  SwfWriter swf;
  uint16_t shape = swf.defineRectangle(10, 10, 0x00FF00);
  SwfWriter::Timeline counter;  // its own playhead shows whether it persisted
  counter.showFrame().showFrame().stop().showFrame();
  uint16_t clip = swf.defineSprite(counter);
  swf.root()
      .place(1, clip, "keeper").showFrame()
      .moveTo(1, 200, 400).showFrame()
      .place(2, shape).showFrame()
      .stop().showFrame();
  Player player;
  load(player, swf);
  for (int i = 0; i < 3; ++i) player.stepFrame();
  ASSERT_EQ(player.currentFrame(), 3);
  const DisplayObject* before = player.root()->children().at(1);
  ASSERT_NE(before, nullptr);
  uint32_t keeperId = before->id();
  EXPECT_EQ(before->matrix().tx, 200);
  EXPECT_EQ(before->asMovieClip()->currentFrame(), 2);

  player.rewind();
  EXPECT_EQ(player.currentFrame(), 0);
  EXPECT_FALSE(player.isPlaying());
  EXPECT_EQ(layout(*player.root()), "1:2 ");  // the later shape is gone
  const DisplayObject* after = player.root()->children().at(1);
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(after->id(), keeperId);                        // the same instance...
  EXPECT_EQ(after->asMovieClip()->currentFrame(), 2);      // ...with its state
  EXPECT_EQ(after->matrix().tx, 0);                        // but frame 1's placement
}

TEST(Timeline, GotoBackRecreatesAReplacedCharacter) {
  SwfWriter swf;
  uint16_t a = swf.defineRectangle(10, 10, 0xFF0000);
  uint16_t b = swf.defineRectangle(10, 10, 0x0000FF);
  swf.root().place(1, a).showFrame().remove(1).place(1, b).showFrame().stop().showFrame();
  Player player;
  load(player, swf);
  player.stepFrame();
  player.stepFrame();
  EXPECT_EQ(layout(*player.root()), "1:2 ");
  player.rewind();
  EXPECT_EQ(layout(*player.root()), "1:1 ");
}

TEST(Timeline, MainTimelineLoopsOrStopsOnItsLastFrame) {
  for (bool loop : {true, false}) {
    SCOPED_TRACE(loop ? "loop" : "no loop");
    SwfWriter swf;
    swf.root().trace("1").showFrame().trace("2").showFrame();
    Player player;
    player.setLoop(loop);
    ASSERT_TRUE(player.loadFromBytes(swf.bytes()));
    for (int i = 0; i < 3; ++i) player.stepFrame();
    EXPECT_EQ(traces(player), loop ? "1\n2\n1\n2\n" : "1\n2\n");
    EXPECT_EQ(player.currentFrame(), 1);
    EXPECT_EQ(player.isPlaying(), loop);
  }
}

TEST(Timeline, AMovieShortOfItsDeclaredFramesWaitsAtItsLastFrame) {
  SwfWriter swf;
  swf.declaredFrameCount(4).root().trace("1").showFrame().trace("2").showFrame();
  Player player;
  ASSERT_TRUE(player.loadFromBytes(swf.bytes()));
  for (int i = 0; i < 4; ++i) player.stepFrame();
  EXPECT_EQ(traces(player), "1\n2\n");
  EXPECT_EQ(player.currentFrame(), 1);
}

// The dictionary fills as the stream is read: a placement of a character
// defined further on places nothing, one after the definition does.
TEST(Timeline, ACharacterDefinedLaterCannotBePlacedBeforeIt) {
  SwfWriter swf;
  SwfWriter::Timeline sprite;
  sprite.trace("sprite").stop().showFrame();
  const uint16_t id = 7;
  std::vector<uint8_t> body = {uint8_t(id), 0, 1, 0};
  std::vector<uint8_t> tags = sprite.bytes();
  body.insert(body.end(), tags.begin(), tags.end());
  swf.root().place(1, id, "early").showFrame().tag(39, body).place(2, id, "late").stop().showFrame();
  Player player;
  load(player, swf);
  player.stepFrame();
  player.stepFrame();
  EXPECT_EQ(traces(player), "sprite\n");
  EXPECT_EQ(layout(*player.root()), "2:7 ");
}

TEST(Timeline, SpritesLoopAndOneFrameTimelinesDoNotRepeat) {
  SwfWriter swf;
  SwfWriter::Timeline two;
  two.trace("a").showFrame().trace("b").showFrame();
  SwfWriter::Timeline one;
  one.trace("once").showFrame();
  uint16_t twoId = swf.defineSprite(two);
  uint16_t oneId = swf.defineSprite(one);
  swf.root().place(1, twoId).place(2, oneId).showFrame();
  Player player;
  load(player, swf);
  player.stepFrame();
  player.stepFrame();
  EXPECT_EQ(traces(player), "a\nonce\nb\na\n");
}

TEST(Timeline, LabelsAndFrameNumbersReachFramesFromScripts) {
  SwfWriter swf;
  swf.root()
      .actions(ActionBuilder().gotoLabel("END").end())  // labels ignore case
      .showFrame()
      .trace("skipped").showFrame()
      .label("end")
      .actions(ActionBuilder().trace("at end").pushNumber(2).gotoFrame2(false).end())
      .showFrame();
  Player player;
  load(player, swf);
  EXPECT_EQ(traces(player), "at end\nskipped\n");
  EXPECT_EQ(player.currentFrame(), 1);
}

TEST(Timeline, InitActionsRunBeforeFrameActionsAndOnlyOnce) {
  SwfWriter swf;
  SwfWriter::Timeline empty;
  empty.showFrame();
  uint16_t sprite = swf.defineSprite(empty);
  swf.root()
      .trace("frame action")
      .initActions(sprite, ActionBuilder().trace("init").bytes())
      .showFrame()
      .showFrame();
  Player player;
  load(player, swf);
  player.stepFrame();
  player.stepFrame();  // back on frame 1: its init action does not run again
  EXPECT_EQ(traces(player), "init\nframe action\nframe action\n");
}

TEST(Timeline, PlacingOnAnOccupiedDepthIsIgnored) {
  SwfWriter swf;
  uint16_t a = swf.defineRectangle(10, 10, 0xFF0000);
  uint16_t b = swf.defineRectangle(10, 10, 0x0000FF);
  swf.root().place(1, a).place(1, b).placeObject1(3, b).removeObject1(3, b).showFrame();
  Player player;
  load(player, swf);
  EXPECT_EQ(layout(*player.root()), "1:1 ");
}

TEST(Timeline, SelfPlacingSpritesAreBounded) {
  // Sprite 1 places two copies of itself: unchecked, that is 2^n clips.
  SwfWriter swf;
  SwfWriter::Timeline self;
  self.place(1, 1).place(2, 1).showFrame();
  ASSERT_EQ(swf.defineSprite(self), 1);
  swf.root().place(1, 1).showFrame();
  Player player;
  load(player, swf);
  player.stepFrame();
  EXPECT_LE(player.movie()->objectCount(), 65'536u);
  EXPECT_FALSE(player.warnings().empty());
}

TEST(Timeline, TheFirstBackgroundColourRunStays) {
  SwfWriter swf;
  swf.frameRate(10);
  SwfWriter::Timeline sprite;
  sprite.backgroundColor(0x00FF00).showFrame();
  uint16_t spriteId = swf.defineSprite(sprite);
  swf.root().showFrame().backgroundColor(0x102030).place(1, spriteId).showFrame().backgroundColor(0xFF0000).showFrame();
  Player player;
  load(player, swf);
  EXPECT_EQ(player.backgroundColor(), 0xFFFFFFu);  // none run yet: white
  player.advance(100);  // frame 2: the first tag, a sprite with another
  EXPECT_EQ(player.backgroundColor(), 0x102030u);
  player.advance(100);  // frame 3: a later tag of the main timeline
  EXPECT_EQ(player.backgroundColor(), 0x102030u);
  player.advance(100);  // looped back to frame 1 and on again
  player.advance(100);
  EXPECT_EQ(player.backgroundColor(), 0x102030u);
}

}  // namespace
}  // namespace engine::movie
