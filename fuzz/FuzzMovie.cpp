#include "FuzzMovie.h"

#include <vector>

#include "engine/format/CheckTag.h"
#include "engine/format/SwfFormat.h"
#include "engine/player/Player.h"
#include "engine/render/FrameBuffer.h"
#include "engine/render/StageRenderer.h"
#include "engine/script/ActionDecoder.h"

namespace fuzz {
namespace {

using namespace engine::format;

// Small enough that a decompression bomb costs milliseconds, not seconds.
constexpr size_t kMaxMovieBytes = size_t(16) << 20;
constexpr int kMaxNesting = 8;
// Frames played and drawn per input, and the player's turns spent
// unpacking a compressed movie before that (each turn unpacks a slice of
// a couple of megabytes, so the size bound above needs at most 8).
constexpr int kFramesDrawn = 8;
constexpr int kMaxUnpackTurns = 16;

void decode(const DataRef& block) {
  std::string error;
  engine::script::decodeActions(block.bytes, &error);
}

void walk(TagStream stream, int nesting) {
  Tag tag;
  while (stream.next(tag)) {
    if (!checkTag(tag).empty()) continue;
    switch (tag.code) {
      case TagCode::DefineSprite:
        if (nesting < kMaxNesting) walk(readDefineSprite(tag)->tags(tag.version), nesting + 1);
        break;
      case TagCode::DoAction:
        decode(readDoAction(tag)->actions);
        break;
      case TagCode::DoInitAction:
        decode(readDoInitAction(tag)->actions);
        break;
      case TagCode::PlaceObject2:
      case TagCode::PlaceObject3: {
        auto place = readPlaceObject(tag);
        for (const auto& clip : place->clipActions) decode(clip.actions);
        break;
      }
      case TagCode::DefineButton:
      case TagCode::DefineButton2: {
        auto button = readDefineButton(tag);
        for (const auto& a : button->actions) decode(a.actions);
        break;
      }
      default:
        break;
    }
  }
}

// Plays the first frames through the player and draws each one, so the
// timeline, the scripts and the renderer all see the input.
void playAndDraw(std::span<const uint8_t> input) {
  if (input.empty()) return;
  engine::Player player;
  player.loadFromBytes(std::vector<uint8_t>(input.begin(), input.end()));
  for (int turn = 0; turn < kMaxUnpackTurns && player.readyState() < 4; ++turn) player.stepFrame();
  if (player.readyState() < 4) return;

  // The last byte picks the quality (anti-aliased or not) and the scale
  // mode, so mutations reach every drawing path.
  const uint8_t pick = input.back();
  static constexpr engine::Quality kQualities[] = {engine::Quality::High, engine::Quality::Low,
                                                   engine::Quality::Medium, engine::Quality::Best};
  static constexpr engine::ScaleMode kModes[] = {engine::ScaleMode::ShowAll, engine::ScaleMode::NoBorder,
                                                 engine::ScaleMode::ExactFit, engine::ScaleMode::NoScale};
  player.setQuality(kQualities[pick & 3]);
  player.setScaleMode(kModes[(pick >> 2) & 3]);

  engine::render::StageRenderer renderer;
  engine::render::FrameBuffer small(64, 48);
  engine::render::FrameBuffer odd(37, 23);
  for (int frame = 0; frame < kFramesDrawn; ++frame) {
    // One frame at an odd size, where rows and spans end unaligned.
    renderer.draw(player, frame == 1 ? odd : small);
    player.stepFrame();
  }
}

}  // namespace

void fuzzMovie(std::span<const uint8_t> input) {
  LoadOptions options;
  options.maxBytes = kMaxMovieBytes;
  auto file = SwfFile::load(std::vector<uint8_t>(input.begin(), input.end()), options);
  if (!file) return;
  walk(file->tags(), 0);
  // Only a movie within the size bound reaches the player.
  playAndDraw(input);
}

}  // namespace fuzz
