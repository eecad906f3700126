#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/player/Player.h"

namespace engine {

// A recorded run of input for a movie, as the reference corpus keeps it
// beside a movie in input.json: a JSON array of events, {"type":
// "MouseMove", "pos": [x, y]}, {"type": "MouseDown" or "MouseUp", "pos":
// [x, y], "btn": "Left" | "Right" | "Middle"}, {"type": "MouseWheel",
// "lines": n}, {"type": "KeyDown" or "KeyUp", "key": "Tab" | {"Char":
// "a"} | {"Numpad": "1"}}, interleaved with {"type": "Wait"} steps that
// each let one frame run. Events the player does not take (text typed
// into fields, clipboard, focus, IME) are read and skipped.
class InputReplay {
public:
  struct Event {
    enum class Kind : uint8_t { Wait, MouseMove, MouseDown, MouseUp, MouseWheel, KeyDown, KeyUp };
    Kind kind = Kind::Wait;
    double x = 0, y = 0;
    Player::MouseButton button = Player::MouseButton::Left;
    int delta = 0;
    int keyCode = 0;
    char32_t character = 0;
  };

  // None when the text is not such an array, with the reason in `error`.
  static std::optional<InputReplay> parse(std::string_view json, std::string& error);

  // Gives the player the events up to the next Wait (which it consumes),
  // or up to the end.
  void feedUntilWait(Player& player);
  bool finished() const { return m_next >= m_events.size(); }
  const std::vector<Event>& events() const { return m_events; }

private:
  std::vector<Event> m_events;
  size_t m_next = 0;
};

}  // namespace engine
