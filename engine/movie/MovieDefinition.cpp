#include "engine/movie/MovieDefinition.h"

#include "engine/format/ControlTags.h"

namespace engine::movie {

namespace {

// Problems kept per movie; a file broken everywhere says so once it is
// clear, without growing the list without end.
constexpr size_t kMaxProblems = 100;

}  // namespace

std::shared_ptr<const MovieDefinition> MovieDefinition::build(format::SwfFile file) {
  std::shared_ptr<MovieDefinition> movie(new MovieDefinition());
  movie->m_file = std::move(file);
  movie->m_problems = movie->m_file.problems();
  movie->m_timeline.declaredFrameCount = movie->m_file.header().frameCount;
  movie->readTimeline(movie->m_file.tags(), movie->m_timeline, false);
  return movie;
}

void MovieDefinition::readTimeline(format::TagStream tags, TimelineDefinition& timeline,
                                   bool isSprite) {
  using format::TagCode;
  auto problem = [this](std::string text) {
    if (m_problems.size() < kMaxProblems) m_problems.push_back(std::move(text));
  };
  FrameDefinition frame;
  format::Tag tag;
  while (tags.next(tag)) {
    switch (tag.code) {
      case TagCode::End: break;
      case TagCode::ShowFrame:
        timeline.frames.push_back(std::move(frame));
        frame = FrameDefinition();
        break;
      case TagCode::PlaceObject:
      case TagCode::PlaceObject2:
      case TagCode::PlaceObject3: {
        auto place = format::readPlaceObject(tag);
        if (place) frame.commands.push_back(PlaceCommand{std::move(*place)});
        else problem(place.error());
        break;
      }
      case TagCode::RemoveObject:
      case TagCode::RemoveObject2: {
        auto remove = format::readRemoveObject(tag);
        if (remove) frame.commands.push_back(RemoveCommand{remove->depth});
        else problem(remove.error());
        break;
      }
      case TagCode::DoAction: {
        auto action = format::readDoAction(tag);
        if (action) frame.commands.push_back(ActionCommand{action->actions.bytes});
        else problem(action.error());
        break;
      }
      case TagCode::DoInitAction: {
        // Init actions belong to the main timeline; inside a sprite Flash
        // ignores them.
        if (isSprite) break;
        auto action = format::readDoInitAction(tag);
        if (action) frame.commands.push_back(InitActionCommand{action->spriteId, action->actions.bytes});
        else problem(action.error());
        break;
      }
      case TagCode::FrameLabel: {
        auto label = format::readFrameLabel(tag);
        if (label) timeline.labels.push_back({label->name, timeline.frameCount()});
        else problem(label.error());
        break;
      }
      case TagCode::SetBackgroundColor: {
        auto color = format::readSetBackgroundColor(tag);
        if (color) frame.commands.push_back(BackgroundCommand{color->color});
        else problem(color.error());
        break;
      }
      case TagCode::ExportAssets: {
        if (isSprite) break;
        auto exports = format::readExportAssets(tag);
        if (exports) {
          for (const auto& asset : exports->assets) m_dictionary.exportName(asset.name, asset.characterId);
        } else {
          problem(exports.error());
        }
        break;
      }
      case TagCode::DefineSprite: {
        if (isSprite) break;  // sprites do not nest definitions
        auto sprite = format::readDefineSprite(tag);
        if (!sprite) {
          problem(sprite.error());
          break;
        }
        auto spriteTimeline = std::make_shared<TimelineDefinition>();
        spriteTimeline->declaredFrameCount = sprite->frameCount;
        readTimeline(sprite->tags(tag.version), *spriteTimeline, true);
        Character character;
        character.id = sprite->id;
        character.kind = Character::Kind::Sprite;
        character.tag = tag;
        character.timeline = std::move(spriteTimeline);
        m_dictionary.add(std::move(character));
        break;
      }
      default: {
        Character::Kind kind = characterKindOf(tag.code);
        if (kind == Character::Kind::Other || isSprite) break;
        if (tag.body.size() < 2) {
          problem(std::string(tag.name()) + " at offset " + std::to_string(tag.offset) +
                  ": too short for a character id");
          break;
        }
        Character character;
        character.id = static_cast<uint16_t>(tag.body[0] | (tag.body[1] << 8));
        character.kind = kind;
        character.tag = tag;
        m_dictionary.add(std::move(character));
        break;
      }
    }
  }
  if (tags.failed()) problem(tags.error());
  // Tags after the last ShowFrame make a frame only when there is no other:
  // a timeline always has at least one frame.
  if (timeline.frames.empty()) timeline.frames.push_back(std::move(frame));
}

}  // namespace engine::movie
