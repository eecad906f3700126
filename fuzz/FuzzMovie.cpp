#include "FuzzMovie.h"

#include <vector>

#include "engine/format/CheckTag.h"
#include "engine/format/SwfFormat.h"
#include "engine/script/ActionDecoder.h"

namespace fuzz {
namespace {

using namespace engine::format;

// Small enough that a decompression bomb costs milliseconds, not seconds.
constexpr size_t kMaxMovieBytes = size_t(16) << 20;
constexpr int kMaxNesting = 8;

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

}  // namespace

void fuzzMovie(std::span<const uint8_t> input) {
  LoadOptions options;
  options.maxBytes = kMaxMovieBytes;
  auto file = SwfFile::load(std::vector<uint8_t>(input.begin(), input.end()), options);
  if (!file) return;
  walk(file->tags(), 0);
}

}  // namespace fuzz
