#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/format/BasicRecords.h"
#include "engine/format/ParseResult.h"
#include "engine/format/Tag.h"
#include "engine/format/TagStream.h"

namespace engine::format {

// Records of the control and script tags: frame labels, background,
// file attributes, assets, actions and sprites. Strings are kept as the
// file's bytes (UTF-8 from version 6, the author's code page before).

struct SetBackgroundColor {
  Rgba color;
};

struct FrameLabel {
  std::string name;
  bool anchor = false;  // a named anchor (version 6 and later)
};

struct FileAttributes {
  uint32_t flags = 0;  // the raw word, first byte in the low bits
  bool useDirectBlit = false;
  bool useGpu = false;
  bool hasMetadata = false;
  bool actionScript3 = false;
  bool suppressCrossDomainCaching = false;
  bool swfRelativeUrls = false;
  bool useNetwork = false;
};

struct AssetName {
  uint16_t characterId = 0;
  std::string name;
  friend bool operator==(const AssetName&, const AssetName&) = default;
};

// ExportAssets.
struct ExportAssets {
  std::vector<AssetName> assets;
};

// ImportAssets and ImportAssets2.
struct ImportAssets {
  std::string url;
  std::vector<AssetName> assets;
};

struct Metadata {
  std::string xml;
};

struct ScriptLimits {
  uint16_t maxRecursionDepth = 0;
  uint16_t scriptTimeoutSeconds = 0;
};

// Protect, EnableDebugger and EnableDebugger2: an optional password hash.
struct PasswordTag {
  std::string passwordHash;
};

struct DoAction {
  DataRef actions;
};

struct DoInitAction {
  uint16_t spriteId = 0;
  DataRef actions;
};

struct DefineSprite {
  uint16_t id = 0;
  uint16_t frameCount = 0;
  DataRef tagData;  // the sprite's own tag stream

  TagStream tags(uint8_t version) const { return TagStream(tagData.bytes, tagData.offset, version); }
};

struct DefineScalingGrid {
  uint16_t characterId = 0;
  Rect splitter;
};

struct SetTabIndex {
  uint16_t depth = 0;
  uint16_t tabIndex = 0;
};

// DefineVideoStream: the header only; frames are VideoFrame tags.
struct DefineVideoStream {
  uint16_t id = 0;
  uint16_t frameCount = 0;
  uint16_t width = 0, height = 0;
  uint8_t deblocking = 0;
  bool smoothing = false;
  uint8_t codec = 0;
};

ParseResult<SetBackgroundColor> readSetBackgroundColor(const Tag& tag);
ParseResult<FrameLabel> readFrameLabel(const Tag& tag);
ParseResult<FileAttributes> readFileAttributes(const Tag& tag);
ParseResult<ExportAssets> readExportAssets(const Tag& tag);
ParseResult<ImportAssets> readImportAssets(const Tag& tag);
ParseResult<Metadata> readMetadata(const Tag& tag);
ParseResult<ScriptLimits> readScriptLimits(const Tag& tag);
ParseResult<PasswordTag> readPasswordTag(const Tag& tag);
ParseResult<DoAction> readDoAction(const Tag& tag);
ParseResult<DoInitAction> readDoInitAction(const Tag& tag);
ParseResult<DefineSprite> readDefineSprite(const Tag& tag);
ParseResult<DefineScalingGrid> readDefineScalingGrid(const Tag& tag);
ParseResult<SetTabIndex> readSetTabIndex(const Tag& tag);
ParseResult<DefineVideoStream> readDefineVideoStream(const Tag& tag);

}  // namespace engine::format
