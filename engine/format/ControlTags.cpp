/*
 * Reads the control tags, which hold little more than ids, flags, names and embedded data. Each
 * reader opens the tag's ByteReader, names the field before each read, and passes the reader and
 * record to finishTag for the ParseResult. Strings are copied into std::string, while action and
 * sprite bodies stay DataRef views into the tag's data. The export and import tags share one
 * reader for their list of id and name pairs.
 */
#include "engine/format/ControlTags.h"

namespace engine::format {
namespace {

std::vector<AssetName> readAssetList(ByteReader& r) {
  r.setField("asset count");
  uint16_t count = r.u16();
  std::vector<AssetName> assets;
  // Each entry takes at least its id and a NUL.
  if (!r.canHold(count, 3)) {
    r.fail("asset count exceeds the tag");
    return assets;
  }
  assets.reserve(count);
  r.setField("asset");
  // Stops after the first failed read; the failure stays on the reader for finishTag.
  for (uint16_t i = 0; i < count && r.ok(); ++i) {
    AssetName a;
    a.characterId = r.u16();
    a.name = std::string(r.cString());
    assets.push_back(std::move(a));
  }
  return assets;
}

}  // namespace

ParseResult<SetBackgroundColor> readSetBackgroundColor(const Tag& tag) {
  ByteReader r = tag.reader();
  r.setField("color");
  SetBackgroundColor t{readRgb(r)};
  return finishTag(tag, r, std::move(t));
}

ParseResult<FrameLabel> readFrameLabel(const Tag& tag) {
  ByteReader r = tag.reader();
  FrameLabel t;
  r.setField("name");
  t.name = std::string(r.cString());
  // The anchor flag is an optional byte after the name.
  if (r.ok() && !r.atEnd()) t.anchor = r.u8() != 0;
  return finishTag(tag, r, std::move(t));
}

ParseResult<FileAttributes> readFileAttributes(const Tag& tag) {
  ByteReader r = tag.reader();
  FileAttributes t;
  r.setField("flags");
  // The word is four bytes; some writers store only the first.
  uint8_t first = r.u8();
  t.flags = first;
  // Later bytes fill the higher bits of flags only as far as the tag goes; the named booleans come
  // from the first byte alone.
  for (int i = 1; i < 4 && r.ok() && !r.atEnd(); ++i) t.flags |= uint32_t(r.u8()) << (8 * i);
  t.useDirectBlit = first & 0x40;
  t.useGpu = first & 0x20;
  t.hasMetadata = first & 0x10;
  t.actionScript3 = first & 0x08;
  t.suppressCrossDomainCaching = first & 0x04;
  t.swfRelativeUrls = first & 0x02;
  t.useNetwork = first & 0x01;
  return finishTag(tag, r, std::move(t));
}

ParseResult<ExportAssets> readExportAssets(const Tag& tag) {
  ByteReader r = tag.reader();
  ExportAssets t;
  t.assets = readAssetList(r);
  return finishTag(tag, r, std::move(t));
}

ParseResult<ImportAssets> readImportAssets(const Tag& tag) {
  ByteReader r = tag.reader();
  ImportAssets t;
  r.setField("url");
  t.url = std::string(r.cString());
  if (tag.code == TagCode::ImportAssets2) {
    r.setField("reserved");
    // ImportAssets2 has two reserved bytes between the url and the list, and their values are
    // discarded.
    r.u8();
    r.u8();
  }
  t.assets = readAssetList(r);
  return finishTag(tag, r, std::move(t));
}

ParseResult<Metadata> readMetadata(const Tag& tag) {
  ByteReader r = tag.reader();
  Metadata t;
  r.setField("xml");
  // Tolerate a missing NUL: the text is the whole tag then.
  auto rest = r.data();
  size_t n = 0;
  while (n < rest.size() && rest[n] != 0) ++n;
  t.xml.assign(reinterpret_cast<const char*>(rest.data()), n);
  return finishTag(tag, r, std::move(t));
}

ParseResult<ScriptLimits> readScriptLimits(const Tag& tag) {
  ByteReader r = tag.reader();
  ScriptLimits t;
  r.setField("max recursion depth");
  t.maxRecursionDepth = r.u16();
  r.setField("script timeout");
  t.scriptTimeoutSeconds = r.u16();
  return finishTag(tag, r, std::move(t));
}

ParseResult<PasswordTag> readPasswordTag(const Tag& tag) {
  ByteReader r = tag.reader();
  PasswordTag t;
  if (tag.code == TagCode::EnableDebugger2) {
    r.setField("reserved");
    // EnableDebugger2 opens with a reserved 16-bit word before the password.
    r.u16();
  }
  // An empty body means no password.
  if (r.ok() && !r.atEnd()) {
    r.setField("password");
    t.passwordHash = std::string(r.cString());
  }
  return finishTag(tag, r, std::move(t));
}

ParseResult<DoAction> readDoAction(const Tag& tag) {
  ByteReader r = tag.reader();
  DoAction t{readRest(r)};
  return finishTag(tag, r, std::move(t));
}

ParseResult<DoInitAction> readDoInitAction(const Tag& tag) {
  ByteReader r = tag.reader();
  DoInitAction t;
  r.setField("sprite id");
  t.spriteId = r.u16();
  t.actions = readRest(r);
  return finishTag(tag, r, std::move(t));
}

ParseResult<DefineSprite> readDefineSprite(const Tag& tag) {
  ByteReader r = tag.reader();
  DefineSprite t;
  r.setField("sprite id");
  t.id = r.u16();
  r.setField("frame count");
  t.frameCount = r.u16();
  // The remaining bytes are the sprite's nested tag stream, left unparsed here.
  t.tagData = readRest(r);
  return finishTag(tag, r, std::move(t));
}

ParseResult<DefineScalingGrid> readDefineScalingGrid(const Tag& tag) {
  ByteReader r = tag.reader();
  DefineScalingGrid t;
  r.setField("character id");
  t.characterId = r.u16();
  r.setField("splitter");
  t.splitter = readRect(r);
  return finishTag(tag, r, std::move(t));
}

ParseResult<SetTabIndex> readSetTabIndex(const Tag& tag) {
  ByteReader r = tag.reader();
  SetTabIndex t;
  r.setField("depth");
  t.depth = r.u16();
  r.setField("tab index");
  t.tabIndex = r.u16();
  return finishTag(tag, r, std::move(t));
}

ParseResult<DefineVideoStream> readDefineVideoStream(const Tag& tag) {
  ByteReader r = tag.reader();
  DefineVideoStream t;
  r.setField("character id");
  t.id = r.u16();
  r.setField("frame count");
  t.frameCount = r.u16();
  r.setField("size");
  t.width = r.u16();
  t.height = r.u16();
  r.setField("flags");
  uint8_t flags = r.u8();
  // Bits 1 to 3 give the deblocking and bit 0 the smoothing: flags 0x07 give deblocking 3 with
  // smoothing on.
  t.deblocking = (flags >> 1) & 7;
  t.smoothing = flags & 1;
  r.setField("codec");
  t.codec = r.u8();
  return finishTag(tag, r, std::move(t));
}

}  // namespace engine::format
