#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "engine/format/BasicRecords.h"
#include "engine/format/DisplayTags.h"
#include "engine/format/SoundTags.h"

namespace engine::movie {

// What a frame of a timeline does, in tag order. Action code stays in the
// movie's data (a view); the records are the format's own.
struct PlaceCommand {
  format::PlaceObject place;
};
struct RemoveCommand {
  uint16_t depth = 0;
};
struct ActionCommand {
  std::span<const uint8_t> code;
};
struct InitActionCommand {
  uint16_t spriteId = 0;
  std::span<const uint8_t> code;
};
struct BackgroundCommand {
  format::Rgba color;
};
// StartSound and StartSound2: an event sound starts or stops.
struct SoundCommand {
  format::StartSound start;
};
// The coded samples of the timeline's sound stream for this frame.
struct StreamBlockCommand {
  std::span<const uint8_t> data;
};

using FrameCommand = std::variant<PlaceCommand, RemoveCommand, ActionCommand, InitActionCommand,
                                  BackgroundCommand, SoundCommand, StreamBlockCommand>;

struct FrameDefinition {
  std::vector<FrameCommand> commands;
};

struct FrameLabel {
  std::string name;
  int frame = 0;  // from 0
};

// The frames of the main timeline or of a sprite. A timeline always has
// at least one frame: tags without a ShowFrame still make one, as Flash
// plays them.
struct TimelineDefinition {
  std::vector<FrameDefinition> frames;
  std::vector<FrameLabel> labels;
  uint16_t declaredFrameCount = 0;
  // The format of the timeline's sound stream, when it has one.
  std::optional<format::SoundStreamHead> streamHead;

  int frameCount() const { return static_cast<int>(frames.size()); }
  // The frame a label names (ASCII case ignored), or -1.
  int frameOfLabel(std::string_view name) const;
  // Whether frames `first` to `last` place a new object at a depth.
  bool placesAt(int depth, int first, int last) const;
};

}  // namespace engine::movie
