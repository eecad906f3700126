/*
 * Looks up a timeline's labels by name and scans a range of its frames for placements; both walk
 * the definition's vectors linearly, with no index kept.
 */
#include "engine/movie/TimelineDefinition.h"

#include <algorithm>

namespace engine::movie {

namespace {

// Only ASCII letters are folded, so bytes of UTF-8 sequences must match exactly.
char lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

}  // namespace

// When two labels differ only in case, the first one in list order wins.
int TimelineDefinition::frameOfLabel(std::string_view name) const {
  for (const FrameLabel& label : labels)
    if (equalsIgnoringCase(label.name, name)) return label.frame;
  return -1;
}

// The range is clamped to frames that exist, so a negative first starts at 0 and a last past the
// end stops at the final frame; a PlaceObject without a character id (a move) does not count.
bool TimelineDefinition::placesAt(int depth, int first, int last) const {
  for (int f = std::max(first, 0); f <= last && f < frameCount(); ++f)
    for (const FrameCommand& command : frames[size_t(f)].commands)
      if (const auto* place = std::get_if<PlaceCommand>(&command))
        if (place->place.depth == depth && place->place.characterId) return true;
  return false;
}

}  // namespace engine::movie
