// Levels: movies loaded above the first one (loadMovieNum), each a main
// clip of its own without a parent, played in the same frame loop.
#include <string>

#include "engine/movie/Movie.h"

namespace engine::movie {

namespace {

// Levels are depths of the stage: a number past the highest depth names
// none. Each level holds a loaded movie, which stays in memory, so their
// count has the bound loaded movies have.
constexpr int kMaxLevel = 0x7fffffff - 1;
constexpr size_t kMaxLevels = 64;

}  // namespace

DisplayObject& Movie::topOf(DisplayObject& object) const {
  DisplayObject* top = &object;
  while (top->parent()) top = top->parent();
  return *top;
}

script::ClipRef Movie::level(script::ClipRef, int number) {
  if (number == 0) return script::ClipRef{m_root->id()};
  auto it = m_levels.find(number);
  return it == m_levels.end() ? script::ClipRef{} : script::ClipRef{it->second->id()};
}

script::ClipRef Movie::makeLevel(int number) {
  if (number < 0 || number > kMaxLevel) return {};
  if (script::ClipRef existing = level({}, number)) return existing;
  if (m_levels.size() >= kMaxLevels) {
    warn("cannot load into _level" + std::to_string(number) + ": too many levels");
    return {};
  }
  if (m_objects.size() >= DisplayLimits::kMaxObjects) {
    limitReached(Bound::Alive);
    return {};
  }
  auto made = std::make_unique<MovieClip>(m_nextId++, nullptr, number, m_emptyTimeline, m_nextSerial++);
  MovieClip& clip = *made;
  m_objects[clip.id()] = &clip;
  m_levels[number] = std::move(made);
  return script::ClipRef{clip.id()};
}

void Movie::unloadLevel(int number) {
  if (number == 0) {
    unloadMovie(script::ClipRef{m_root->id()});
    return;
  }
  auto it = m_levels.find(number);
  if (it == m_levels.end()) return;
  MovieClip& clip = *it->second;
  // The unload handlers run while the level is still there to be named.
  dispatchUnload(clip);
  runActions();
  it = m_levels.find(number);
  if (it == m_levels.end() || it->second.get() != &clip) return;
  std::unique_ptr<MovieClip> gone = std::move(it->second);
  m_levels.erase(it);
  forget(*gone);
}

}  // namespace engine::movie
