// Input the player takes and how the movie dispatches it: buttons stepping
// through their states under the pointer, clip events, Key's state, the
// pointer position scripts read, and the input files the corpus replays.
// The movies are built here with SwfWriter and ActionBuilder.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/format/DisplayTags.h"
#include "engine/player/InputReplay.h"
#include "engine/player/Player.h"
#include "tests/engine/support/SwfWriter.h"

namespace engine {
namespace {

using format::ClipEvent;
using test::ActionBuilder;
using test::SwfWriter;

constexpr uint8_t kGetVariable = 0x1C;
constexpr uint8_t kTrace = 0x26;
constexpr uint8_t kGetMember = 0x4E;
constexpr uint8_t kCallMethod = 0x52;
constexpr uint16_t kDefineButton2 = 34;

std::string traces(const Player& player) {
  std::string out;
  for (const auto& line : player.traceLog()) out += line + "\n";
  return out;
}

std::vector<uint8_t> traceCode(std::string_view text) {
  ActionBuilder a;
  a.trace(text);
  return a.end().bytes();
}

// A DefineButton2 whose up and hit states are one character at the
// button's origin, with an action per condition word (low byte the
// pointer transitions, key code in bits 9-15).
std::vector<uint8_t> button2(uint16_t id, uint16_t character,
                             const std::vector<std::pair<uint16_t, std::vector<uint8_t>>>& actions) {
  std::vector<uint8_t> b = {uint8_t(id), uint8_t(id >> 8), 0};
  // Record: up | hit, character, depth 1, identity matrix, no colour.
  std::vector<uint8_t> records = {0x09, uint8_t(character), uint8_t(character >> 8), 1, 0, 0x00, 0x00, 0x00};
  uint16_t offset = uint16_t(2 + records.size());
  b.push_back(uint8_t(offset));
  b.push_back(uint8_t(offset >> 8));
  b.insert(b.end(), records.begin(), records.end());
  for (size_t i = 0; i < actions.size(); ++i) {
    const auto& [conditions, code] = actions[i];
    uint16_t size = i + 1 == actions.size() ? 0 : uint16_t(4 + code.size());
    b.insert(b.end(), {uint8_t(size), uint8_t(size >> 8), uint8_t(conditions), uint8_t(conditions >> 8)});
    b.insert(b.end(), code.begin(), code.end());
  }
  return b;
}

TEST(Input, ButtonsStepThroughTheirStatesUnderThePointer) {
  // A 40 x 40 px button at (100, 100) tracing each state change it has an
  // action for, and a clip with onClipEvent(mouseDown) and (mouseUp).
  SwfWriter swf;
  SwfWriter::Timeline empty;
  empty.showFrame();
  uint16_t sprite = swf.defineSprite(empty);
  uint16_t box = swf.defineRectangle(40, 40, 0x00FF00);
  // Raw definitions take no id of the writer's: nothing is defined after.
  uint16_t buttonId = swf.nextId();
  swf.defineRaw(kDefineButton2, button2(buttonId, box,
                                         {{0x0001, traceCode("rollOver")},
                                          {0x0002, traceCode("rollOut")},
                                          {0x0004, traceCode("press")},
                                          {0x0008, traceCode("release")},
                                          {0x0010, traceCode("dragOut")},
                                          {0x0020, traceCode("dragOver")},
                                          {0x0040, traceCode("releaseOutside")},
                                          {uint16_t('k' << 9), traceCode("keyPress k")}}));
  SwfWriter::Placement button;
  button.characterId = buttonId;
  button.translate = std::pair{100 * 20, 100 * 20};
  SwfWriter::Placement watcher;
  watcher.characterId = sprite;
  watcher.clipActions = {{uint32_t(ClipEvent::MouseDown), traceCode("clip mouseDown")},
                         {uint32_t(ClipEvent::MouseUp), traceCode("clip mouseUp")},
                         {uint32_t(ClipEvent::KeyDown), traceCode("clip keyDown")}};
  swf.root().place(1, button).place(2, watcher).stop().showFrame();

  Player player;
  ASSERT_TRUE(player.loadFromBytes(swf.bytes())) << player.loadError();
  player.stepFrame();
  player.mouseMove(10, 10);  // nowhere
  player.mouseMove(120, 120);
  player.mouseDown();
  player.mouseMove(300, 300);
  player.mouseMove(139, 139);  // the hit area's inside edge
  player.mouseUp();
  player.mouseDown();
  player.mouseMove(0, 0);
  player.mouseUp();
  player.mouseDown(Player::MouseButton::Right);  // scripts never hear it
  player.keyDown(75, U'k');
  EXPECT_EQ(traces(player),
            "rollOver\n"
            "clip mouseDown\npress\n"
            "dragOut\ndragOver\n"
            "clip mouseUp\nrelease\n"
            "clip mouseDown\npress\n"
            "dragOut\n"
            "clip mouseUp\nreleaseOutside\n"
            "clip keyDown\nkeyPress k\n");
}

TEST(Input, ScriptsReadTheKeyboardAndThePointerInTheirOwnCoordinates) {
  // A clip at (50, 30) traces its _xmouse and _ymouse on mouseMove; the
  // main timeline's onClipEvent-less listener is replaced by frame code
  // read after each key.
  SwfWriter swf;
  SwfWriter::Timeline empty;
  empty.showFrame();
  uint16_t sprite = swf.defineSprite(empty);
  ActionBuilder position;
  position.pushString("_xmouse").op(kGetVariable).op(kTrace);
  position.pushString("_ymouse").op(kGetVariable).op(kTrace);
  SwfWriter::Placement clip;
  clip.characterId = sprite;
  clip.translate = std::pair{50 * 20, 30 * 20};
  ActionBuilder keys;
  // trace(Key.getCode()); trace(Key.getAscii()); trace(Key.isDown(65));
  // trace(Key.isToggled(65));
  for (const char* method : {"getCode", "getAscii"}) {
    keys.pushInt(0).pushString("Key").op(kGetVariable).pushString(method).op(kCallMethod).op(kTrace);
  }
  for (const char* method : {"isDown", "isToggled"}) {
    keys.pushInt(65).pushInt(1).pushString("Key").op(kGetVariable).pushString(method).op(kCallMethod).op(kTrace);
  }
  clip.clipActions = {{uint32_t(ClipEvent::MouseMove), position.end().bytes()},
                      {uint32_t(ClipEvent::KeyUp), keys.end().bytes()}};
  swf.root().place(1, clip).stop().showFrame();

  Player player;
  ASSERT_TRUE(player.loadFromBytes(swf.bytes())) << player.loadError();
  player.stepFrame();
  player.mouseMove(60, 35.5);
  player.keyDown(65, U'a');
  player.keyUp(65, U'a');
  player.keyDown(65, U'A');
  player.keyUp(65, U'A');
  // Held, then toggled off by the second press: Windows flips a key's
  // toggle on every press.
  EXPECT_EQ(traces(player), "10\n5.5\n65\n97\nfalse\ntrue\n65\n65\nfalse\nfalse\n");
}

TEST(Input, ReplayFilesBecomeEventsBetweenWaits) {
  std::string error;
  auto replay = InputReplay::parse(R"([
      {"type": "MouseDown", "pos": [270.5, 182], "btn": "Left"},
      {"type": "TextInput", "codepoint": "a"},
      {"type": "Wait"},
      {"type": "KeyDown", "key": {"Char": "a"}}, {"type": "KeyUp", "key": "Tab"},
      {"type": "KeyDown", "key": {"Char": "\""}}, {"type": "KeyDown", "key": {"Numpad": "1"}},
      {"type": "KeyDown", "key": "LeftShift"}, {"type": "MouseWheel", "lines": -1},
      {"type": "MouseUp", "pos": [1, 2], "btn": "Right"}
    ])",
                                   error);
  ASSERT_TRUE(replay) << error;
  using Kind = InputReplay::Event::Kind;
  struct Expected {
    Kind kind;
    int keyCode;
    char32_t character;
  };
  const Expected expected[] = {
      {Kind::MouseMove, 0, 0}, {Kind::MouseDown, 0, 0}, {Kind::Wait, 0, 0},    {Kind::KeyDown, 65, U'a'},
      {Kind::KeyUp, 9, 9},     {Kind::KeyDown, 222, U'"'}, {Kind::KeyDown, 97, U'1'}, {Kind::KeyDown, 16, 0},
      {Kind::MouseWheel, 0, 0}, {Kind::MouseMove, 0, 0},  {Kind::MouseUp, 0, 0},
  };
  const auto& events = replay->events();
  ASSERT_EQ(events.size(), std::size(expected));
  for (size_t i = 0; i < events.size(); ++i) {
    EXPECT_EQ(events[i].kind, expected[i].kind) << i;
    EXPECT_EQ(events[i].keyCode, expected[i].keyCode) << i;
    EXPECT_EQ(events[i].character, expected[i].character) << i;
  }
  EXPECT_EQ(events[0].x, 270.5);
  EXPECT_EQ(events[8].delta, -1);
  EXPECT_EQ(events[10].button, Player::MouseButton::Right);

  // Malformed files fail with a reason, however they break.
  for (const char* bad : {"", "{}", "[", "[{\"type\": \"Wait\"},]", "[{\"type\": \"MouseMove\"}]",
                          "[{\"type\": \"KeyDown\", \"key\": \"NoSuchKey\"}]", "[{\"pos\": [1, 2]}]",
                          "[\"\\u12\"]", "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]"}) {
    error.clear();
    EXPECT_FALSE(InputReplay::parse(bad, error)) << bad;
    EXPECT_FALSE(error.empty()) << bad;
  }
}

}  // namespace
}  // namespace engine
