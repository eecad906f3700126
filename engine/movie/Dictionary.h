#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/movie/Character.h"

namespace engine::movie {

// The characters of a movie by id, and the names exported for them.
class Dictionary {
public:
  // A later definition of the same id is ignored, as Flash keeps the
  // first.
  bool add(Character character);
  const Character* find(uint16_t id) const;
  size_t size() const { return m_characters.size(); }

  // The first export of a name stands. `frame` is the main timeline's
  // frame whose tags hold the export (from 0).
  void exportName(std::string name, uint16_t id, int frame = 0);
  // The id exported under a name (ASCII case ignored), or 0.
  uint16_t exported(std::string_view name) const;
  // The frame an export's tag sits in, or -1 when the name is not
  // exported: scripts can use the name once the timeline has reached it.
  int exportFrame(std::string_view name) const;

private:
  struct Export {
    uint16_t id;
    int frame;
  };
  std::unordered_map<uint16_t, Character> m_characters;
  std::unordered_map<std::string, Export> m_exports;
};

}  // namespace engine::movie
