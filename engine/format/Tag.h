#pragma once

#include <cstdint>
#include <span>

#include "engine/format/ByteReader.h"

namespace engine::format {

enum class TagCode : uint16_t {
  End = 0,
  ShowFrame = 1,
  DefineShape = 2,
  FreeCharacter = 3,
  PlaceObject = 4,
  RemoveObject = 5,
  DefineBits = 6,
  DefineButton = 7,
  JpegTables = 8,
  SetBackgroundColor = 9,
  DefineFont = 10,
  DefineText = 11,
  DoAction = 12,
  DefineFontInfo = 13,
  DefineSound = 14,
  StartSound = 15,
  DefineButtonSound = 17,
  SoundStreamHead = 18,
  SoundStreamBlock = 19,
  DefineBitsLossless = 20,
  DefineBitsJpeg2 = 21,
  DefineShape2 = 22,
  DefineButtonCxform = 23,
  Protect = 24,
  PathsArePostScript = 25,
  PlaceObject2 = 26,
  RemoveObject2 = 28,
  SyncFrame = 29,
  FreeAll = 31,
  DefineShape3 = 32,
  DefineText2 = 33,
  DefineButton2 = 34,
  DefineBitsJpeg3 = 35,
  DefineBitsLossless2 = 36,
  DefineEditText = 37,
  DefineVideo = 38,
  DefineSprite = 39,
  NameCharacter = 40,
  ProductInfo = 41,
  DefineTextFormat = 42,
  FrameLabel = 43,
  SoundStreamHead2 = 45,
  DefineMorphShape = 46,
  GenerateFrame = 47,
  DefineFont2 = 48,
  GeneratorCommand = 49,
  DefineCommandObject = 50,
  CharacterSet = 51,
  ExternalFont = 52,
  ExportAssets = 56,
  ImportAssets = 57,
  EnableDebugger = 58,
  DoInitAction = 59,
  DefineVideoStream = 60,
  VideoFrame = 61,
  DefineFontInfo2 = 62,
  DebugId = 63,
  EnableDebugger2 = 64,
  ScriptLimits = 65,
  SetTabIndex = 66,
  FileAttributes = 69,
  PlaceObject3 = 70,
  ImportAssets2 = 71,
  DoAbcDefine = 72,
  DefineFontAlignZones = 73,
  CsmTextSettings = 74,
  DefineFont3 = 75,
  SymbolClass = 76,
  Metadata = 77,
  DefineScalingGrid = 78,
  DoAbc = 82,
  DefineShape4 = 83,
  DefineMorphShape2 = 84,
  DefineSceneAndFrameLabelData = 86,
  DefineBinaryData = 87,
  DefineFontName = 88,
  StartSound2 = 89,
  DefineBitsJpeg4 = 90,
  DefineFont4 = 91,
  EnableTelemetry = 93,
};

// The tag's name as the format calls it, or "Unknown".
const char* tagName(TagCode code);
inline const char* tagName(uint16_t code) { return tagName(static_cast<TagCode>(code)); }

// One tag of a tag stream. The body is a view into the movie's data, which
// must outlive the tag and everything parsed from it.
struct Tag {
  TagCode code = TagCode::End;
  uint32_t length = 0;       // body length
  uint64_t offset = 0;       // of the tag header in the (uncompressed) file
  uint64_t bodyOffset = 0;   // of the first body byte
  std::span<const uint8_t> body;
  uint8_t version = 0;       // SWF version of the movie it belongs to

  // A reader over exactly the body, with file offsets for its errors.
  ByteReader reader() const { return ByteReader(body, bodyOffset); }
  const char* name() const { return tagName(code); }
};

}  // namespace engine::format
