/*
 * Checks tags by sending each code to its parser and keeping only the error text. checkTags walks
 * a TagStream and collects the error of every tag that fails. For each DefineSprite that parses,
 * it opens the sprite's own tag stream and checks it recursively, up to a fixed depth. Errors from
 * all levels go into one list in stream order, and a stream's own error follows its tags if it
 * stops early.
 */
#include "engine/format/CheckTag.h"

#include "engine/format/BitmapTags.h"
#include "engine/format/ButtonTags.h"
#include "engine/format/ControlTags.h"
#include "engine/format/DisplayTags.h"
#include "engine/format/FontTags.h"
#include "engine/format/ShapeTags.h"
#include "engine/format/SoundTags.h"
#include "engine/format/TextTags.h"

namespace engine::format {
namespace {

// The top stream is level 0, and a DefineSprite met at level 8 is reported instead of entered, so
// at most 8 sprite levels are walked.
constexpr int kMaxSpriteNesting = 8;

void checkStream(TagStream& stream, int nesting, std::vector<std::string>& errors) {
  Tag tag;
  // The one Tag object is reused for each step of the stream.
  while (stream.next(tag)) {
    std::string error = checkTag(tag);
    if (!error.empty()) {
      errors.push_back(std::move(error));
      // A tag that fails to parse is not walked into, so the dereference of readDefineSprite below
      // only ever sees a sprite that parsed.
      continue;
    }
    if (tag.code == TagCode::DefineSprite) {
      if (nesting >= kMaxSpriteNesting) {
        errors.push_back("DefineSprite at offset " + std::to_string(tag.offset) + ": sprites nested too deep");
        continue;
      }
      // The sprite is parsed a second time, the first being inside checkTag. Its inner stream
      // takes the enclosing tag's version.
      TagStream inner = readDefineSprite(tag)->tags(tag.version);
      checkStream(inner, nesting + 1, errors);
    }
  }
  // Added after the errors of the tags the stream gave before it stopped.
  if (stream.failed()) errors.push_back(stream.error());
}

template <class T>
std::string errorOf(const ParseResult<T>& r) {
  // Empty on success, so the callers test the result with empty().
  return r.ok() ? std::string() : r.error();
}

}  // namespace

std::string checkTag(const Tag& tag) {
  // Codes that share a parser fall through to one case.
  switch (tag.code) {
    case TagCode::SetBackgroundColor: return errorOf(readSetBackgroundColor(tag));
    case TagCode::FrameLabel: return errorOf(readFrameLabel(tag));
    case TagCode::FileAttributes: return errorOf(readFileAttributes(tag));
    case TagCode::ExportAssets: return errorOf(readExportAssets(tag));
    case TagCode::ImportAssets:
    case TagCode::ImportAssets2: return errorOf(readImportAssets(tag));
    case TagCode::Metadata: return errorOf(readMetadata(tag));
    case TagCode::ScriptLimits: return errorOf(readScriptLimits(tag));
    case TagCode::Protect:
    case TagCode::EnableDebugger:
    case TagCode::EnableDebugger2: return errorOf(readPasswordTag(tag));
    case TagCode::DoAction: return errorOf(readDoAction(tag));
    case TagCode::DoInitAction: return errorOf(readDoInitAction(tag));
    case TagCode::DefineSprite: return errorOf(readDefineSprite(tag));
    case TagCode::DefineScalingGrid: return errorOf(readDefineScalingGrid(tag));
    case TagCode::SetTabIndex: return errorOf(readSetTabIndex(tag));
    case TagCode::DefineVideoStream: return errorOf(readDefineVideoStream(tag));
    case TagCode::PlaceObject:
    case TagCode::PlaceObject2:
    case TagCode::PlaceObject3: return errorOf(readPlaceObject(tag));
    case TagCode::RemoveObject:
    case TagCode::RemoveObject2: return errorOf(readRemoveObject(tag));
    case TagCode::DefineShape:
    case TagCode::DefineShape2:
    case TagCode::DefineShape3:
    case TagCode::DefineShape4: return errorOf(readDefineShape(tag));
    case TagCode::DefineMorphShape:
    case TagCode::DefineMorphShape2: return errorOf(readDefineMorphShape(tag));
    case TagCode::JpegTables: return errorOf(readJpegTables(tag));
    case TagCode::DefineBits:
    case TagCode::DefineBitsJpeg2:
    case TagCode::DefineBitsJpeg3:
    case TagCode::DefineBitsJpeg4: return errorOf(readDefineBits(tag));
    case TagCode::DefineBitsLossless:
    case TagCode::DefineBitsLossless2: return errorOf(readDefineBitsLossless(tag));
    case TagCode::DefineFont:
    case TagCode::DefineFont2:
    case TagCode::DefineFont3: return errorOf(readDefineFont(tag));
    case TagCode::DefineFontInfo:
    case TagCode::DefineFontInfo2: return errorOf(readDefineFontInfo(tag));
    case TagCode::DefineFontName: return errorOf(readDefineFontName(tag));
    case TagCode::DefineFontAlignZones: return errorOf(readDefineFontAlignZones(tag));
    case TagCode::CsmTextSettings: return errorOf(readCsmTextSettings(tag));
    case TagCode::DefineText:
    case TagCode::DefineText2: return errorOf(readDefineText(tag));
    case TagCode::DefineEditText: return errorOf(readDefineEditText(tag));
    case TagCode::DefineButton:
    case TagCode::DefineButton2: return errorOf(readDefineButton(tag));
    case TagCode::DefineButtonCxform: return errorOf(readDefineButtonCxform(tag));
    case TagCode::DefineButtonSound: return errorOf(readDefineButtonSound(tag));
    case TagCode::DefineSound: return errorOf(readDefineSound(tag));
    case TagCode::StartSound:
    case TagCode::StartSound2: return errorOf(readStartSound(tag));
    case TagCode::SoundStreamHead:
    case TagCode::SoundStreamHead2: return errorOf(readSoundStreamHead(tag));
    case TagCode::SoundStreamBlock: return errorOf(readSoundStreamBlock(tag));
    // Tags without a parser here, such as ShowFrame, End and unknown codes, report no error.
    default: return {};
  }
}

std::vector<std::string> checkTags(TagStream stream) {
  std::vector<std::string> errors;
  checkStream(stream, 0, errors);
  return errors;
}

}  // namespace engine::format
