#include "engine/movie/MovieDefinition.h"

#include <algorithm>

#include "engine/format/ControlTags.h"
#include "engine/format/SoundTags.h"

namespace engine::movie {

namespace {

// Problems kept per movie; a file broken everywhere says so once it is
// clear, without growing the list without end.
constexpr size_t kMaxProblems = 100;

// A sound format is reported missing only when the engine plays sound but
// has no decoder for it. The engine plays no sound at all yet, so none is:
// else every movie with a sound would list it, which tells nothing.
bool lacksSoundCodec(uint8_t /*codec*/) { return false; }

const char* soundCodecName(uint8_t codec) {
  switch (static_cast<format::SoundCodec>(codec)) {
    case format::SoundCodec::PcmNativeEndian: return "uncompressed (native byte order)";
    case format::SoundCodec::Adpcm: return "ADPCM";
    case format::SoundCodec::Mp3: return "MP3";
    case format::SoundCodec::PcmLittleEndian: return "uncompressed";
    case format::SoundCodec::Nellymoser16k: return "Nellymoser 16 kHz";
    case format::SoundCodec::Nellymoser8k: return "Nellymoser 8 kHz";
    case format::SoundCodec::Nellymoser: return "Nellymoser";
    case format::SoundCodec::Speex: return "Speex";
  }
  return nullptr;
}

}  // namespace

std::shared_ptr<const MovieDefinition> MovieDefinition::build(format::SwfFile file,
                                                              AssetImporter* importer) {
  std::shared_ptr<MovieDefinition> movie(new MovieDefinition());
  movie->m_importer = importer;
  movie->m_file = std::move(file);
  movie->m_problems = movie->m_file.problems();
  // Damage the loader found: a cut file, a corrupt or short compressed body.
  for (const std::string& problem : movie->m_file.problems())
    movie->m_unsupported.add(UnsupportedKind::DamagedStream, problem);
  movie->m_timeline.declaredFrameCount = movie->m_file.header().frameCount;
  movie->readTimeline(movie->m_file.tags(), movie->m_timeline, false);
  movie->m_importer = nullptr;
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
    noteUnsupported(tag);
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
        if (!place) {
          problem(place.error());
          break;
        }
        // Flash fills its dictionary as it reads the stream, so the main
        // timeline cannot place a character defined further on: a new
        // placement of one places nothing, a change keeps the rest.
        if (!isSprite && place->characterId && !m_dictionary.find(*place->characterId)) {
          if (!place->move) break;
          place->characterId.reset();
        }
        frame.commands.push_back(PlaceCommand{std::move(*place)});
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
        // Init actions inside a sprite run when the sprite's frame is
        // first reached, once per symbol like the main timeline's.
        auto action = format::readDoInitAction(tag);
        if (action) {
          frame.commands.push_back(InitActionCommand{action->spriteId, action->actions.bytes});
          m_firstInitActions.emplace(action->spriteId, action->actions.bytes);
        } else {
          problem(action.error());
        }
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
      case TagCode::StartSound:
      case TagCode::StartSound2: {
        auto start = format::readStartSound(tag);
        if (start) frame.commands.push_back(SoundCommand{std::move(*start)});
        else problem(start.error());
        break;
      }
      case TagCode::SoundStreamHead:
      case TagCode::SoundStreamHead2: {
        auto head = format::readSoundStreamHead(tag);
        if (head) timeline.streamHead = *head;
        else problem(head.error());
        break;
      }
      case TagCode::SoundStreamBlock: {
        auto block = format::readSoundStreamBlock(tag);
        if (block) frame.commands.push_back(StreamBlockCommand{block->data.bytes});
        else problem(block.error());
        break;
      }
      case TagCode::ScriptLimits: {
        if (isSprite) break;
        auto limits = format::readScriptLimits(tag);
        if (limits) m_maxRecursionDepth = limits->maxRecursionDepth;
        else problem(limits.error());
        break;
      }
      case TagCode::ExportAssets: {
        if (isSprite) break;
        auto exports = format::readExportAssets(tag);
        if (exports) {
          for (const auto& asset : exports->assets)
            m_dictionary.exportName(asset.name, asset.characterId, timeline.frameCount());
        } else {
          problem(exports.error());
        }
        break;
      }
      case TagCode::ImportAssets:
      case TagCode::ImportAssets2: {
        if (isSprite) break;
        auto imports = format::readImportAssets(tag);
        if (imports) importAssets(*imports, frame);
        else problem(imports.error());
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
        character.definition = this;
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
        character.definition = this;
        m_dictionary.add(std::move(character));
        break;
      }
    }
  }
  if (tags.failed()) {
    problem(tags.error());
    m_unsupported.add(UnsupportedKind::DamagedStream, tags.error());
  } else if (!isSprite && !tags.sawEndTag()) {
    // A sprite's tags end with its tag's length, End or not (hand-made
    // movies often leave it out); the movie's own only with the file.
    m_unsupported.add(UnsupportedKind::DamagedStream, "the tags end without an End tag");
  }
  // Tags after the last ShowFrame make a frame only when there is no other:
  // a timeline always has at least one frame.
  if (timeline.frames.empty()) timeline.frames.push_back(std::move(frame));
  if (!isSprite && timeline.frameCount() < timeline.declaredFrameCount)
    m_unsupported.add(UnsupportedKind::DamagedStream,
                      "the tags stop after " + std::to_string(timeline.frameCount()) + " of " +
                          std::to_string(timeline.declaredFrameCount) + " declared frames");
}

void MovieDefinition::importAssets(const format::ImportAssets& imports, FrameDefinition& frame) {
  std::string error = "the movie was not loaded from a file";
  std::shared_ptr<const MovieDefinition> source = m_importer ? m_importer->import(imports.url, error) : nullptr;
  if (!source) {
    warning("cannot import from " + imports.url + ": " + error);
    return;
  }
  if (std::find(m_imported.begin(), m_imported.end(), source) == m_imported.end()) {
    m_imported.push_back(source);
    for (const std::string& text : source->warnings()) warning(text);
  }
  for (const format::AssetName& asset : imports.assets) {
    uint16_t theirs = source->dictionary().exported(asset.name);
    const Character* character = theirs ? source->dictionary().find(theirs) : nullptr;
    if (!character) {
      warning(imports.url + " exports no character named " + asset.name);
      continue;
    }
    // The copy shares the other movie's tag bytes and timeline and keeps
    // its definition, so ids inside it still name the other movie's.
    Character imported = *character;
    imported.id = asset.characterId;
    if (!m_dictionary.add(std::move(imported))) continue;
    // Scripts find it by its name here too (attachMovie).
    m_dictionary.exportName(asset.name, asset.characterId);
    // A sprite's init actions run once, the first of them only; kept as
    // ours too, for a movie that imports it from this one.
    auto init = source->m_firstInitActions.find(theirs);
    if (init != source->m_firstInitActions.end()) {
      frame.commands.push_back(InitActionCommand{asset.characterId, init->second});
      m_firstInitActions.emplace(asset.characterId, init->second);
    }
  }
}

void MovieDefinition::warning(std::string text) {
  if (m_warnings.size() < kMaxProblems) m_warnings.push_back(std::move(text));
}

void MovieDefinition::noteUnsupported(const format::Tag& tag) {
  using format::TagCode;
  switch (tag.code) {
    case TagCode::DoAbc:
    case TagCode::DoAbcDefine:
      m_unsupported.add(UnsupportedKind::ActionScript3, tag.name());
      break;
    case TagCode::FileAttributes:
      if (auto attributes = format::readFileAttributes(tag)) {
        if (attributes->actionScript3) m_unsupported.add(UnsupportedKind::ActionScript3, "FileAttributes flag");
        m_useNetwork = attributes->useNetwork;
      }
      break;
    case TagCode::DefineVideoStream:
    case TagCode::VideoFrame:
    case TagCode::DefineVideo:
      m_unsupported.add(UnsupportedKind::Video, tag.name());
      break;
    case TagCode::DefineSound:
    case TagCode::SoundStreamHead:
    case TagCode::SoundStreamHead2: {
      uint8_t codec = 0;
      if (tag.code == TagCode::DefineSound) {
        auto sound = format::readDefineSound(tag);
        if (!sound) break;
        codec = sound->format.codec;
      } else {
        auto head = format::readSoundStreamHead(tag);
        if (!head) break;
        codec = head->stream.codec;
      }
      if (!lacksSoundCodec(codec)) break;
      const char* name = soundCodecName(codec);
      m_unsupported.add(UnsupportedKind::SoundFormat, name ? name : "codec " + std::to_string(codec));
      break;
    }
    default:
      break;
  }
}

}  // namespace engine::movie
