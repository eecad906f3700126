// Running another frame's actions in place (the Call action).

#include <variant>

#include "engine/movie/Movie.h"
#include "engine/script/Machine.h"

namespace engine::movie {

void Movie::callFrame(script::ClipRef c, int frame) {
  MovieClip* m = clip(c);
  if (!m || frame < 0 || frame >= m->totalFrames()) return;
  // Only the frame's code runs: nothing is placed or removed, and the clip
  // stays on its frame. The commands are copied first, since the code may
  // remove the clip and with it the view of its timeline.
  std::vector<std::span<const uint8_t>> blocks;
  for (const FrameCommand& command : m->timeline().frames[size_t(frame)].commands)
    if (const auto* action = std::get_if<ActionCommand>(&command)) blocks.push_back(action->code);
  for (std::span<const uint8_t> code : blocks) {
    if (!exists(c)) return;
    if (m_machine->runTimeline(c, code) == script::Machine::Status::Aborted) return;
  }
}

}  // namespace engine::movie
