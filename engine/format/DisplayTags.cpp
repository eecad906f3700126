/*
 * Parses the display-list tags into PlaceObject and RemoveObject records. PlaceObject has a fixed
 * layout. PlaceObject2 and 3 start with one or two flag bytes that decide which optional fields
 * follow, in a fixed order. Filters are read through readFilterList and readFilter, and clip
 * actions through readClipActions, masked by clipEventMask for the tag's version. Every read goes
 * through one ByteReader whose field name is set before each part, and each counted list is
 * checked against the bytes left before its vector is reserved.
 */
#include "engine/format/DisplayTags.h"

namespace engine::format {
namespace {

// The least bytes a filter of each type takes, so a count can be checked
// against the tag before anything is allocated.
constexpr size_t kSmallestFilter = 10;

// Reads one filter: a type byte, then only the fields that type uses. A type byte past 7 fails the
// reader and returns a default filter. In each flag byte the high bits are the inner, knockout and
// composite-source switches. Passes take the low five bits, or the low four where bit 0x10 is
// onTop.
Filter readFilter(ByteReader& r) {
  Filter f;
  uint8_t type = r.u8();
  if (type > 7) {
    r.fail("unknown filter type");
    return f;
  }
  f.type = static_cast<FilterType>(type);
  switch (f.type) {
    case FilterType::DropShadow: {
      f.color = readRgba(r);
      f.blurX = r.fixed16();
      f.blurY = r.fixed16();
      f.angle = r.fixed16();
      f.distance = r.fixed16();
      f.strength = r.fixed8();
      uint8_t flags = r.u8();
      f.inner = flags & 0x80;
      f.knockout = flags & 0x40;
      f.compositeSource = flags & 0x20;
      f.passes = flags & 0x1f;
      break;
    }
    case FilterType::Blur: {
      f.blurX = r.fixed16();
      f.blurY = r.fixed16();
      // Blur keeps its pass count in the top five bits of the byte, so 0x18 gives 3 passes.
      f.passes = r.u8() >> 3;
      break;
    }
    case FilterType::Glow: {
      f.color = readRgba(r);
      f.blurX = r.fixed16();
      f.blurY = r.fixed16();
      f.strength = r.fixed8();
      uint8_t flags = r.u8();
      f.inner = flags & 0x80;
      f.knockout = flags & 0x40;
      f.compositeSource = flags & 0x20;
      f.passes = flags & 0x1f;
      break;
    }
    case FilterType::Bevel: {
      f.color = readRgba(r);
      f.highlightColor = readRgba(r);
      f.blurX = r.fixed16();
      f.blurY = r.fixed16();
      f.angle = r.fixed16();
      f.distance = r.fixed16();
      f.strength = r.fixed8();
      uint8_t flags = r.u8();
      f.inner = flags & 0x80;
      f.knockout = flags & 0x40;
      f.compositeSource = flags & 0x20;
      f.onTop = flags & 0x10;
      f.passes = flags & 0x0f;
      break;
    }
    case FilterType::GradientGlow:
    case FilterType::GradientBevel: {
      uint8_t count = r.u8();
      // Each gradient stop costs five bytes, four of colour and one ratio, so a count of 4 needs
      // at least 20 bytes left before anything is reserved.
      if (!r.canHold(count, 5)) {
        r.fail("gradient colour count exceeds the tag");
        break;
      }
      f.gradientColors.reserve(count);
      for (uint8_t i = 0; i < count; ++i) f.gradientColors.push_back(readRgba(r));
      for (uint8_t i = 0; i < count; ++i) f.gradientRatios.push_back(r.u8());
      f.blurX = r.fixed16();
      f.blurY = r.fixed16();
      f.angle = r.fixed16();
      f.distance = r.fixed16();
      f.strength = r.fixed8();
      uint8_t flags = r.u8();
      f.inner = flags & 0x80;
      f.knockout = flags & 0x40;
      f.compositeSource = flags & 0x20;
      f.onTop = flags & 0x10;
      f.passes = flags & 0x0f;
      break;
    }
    case FilterType::Convolution: {
      f.matrixX = r.u8();
      f.matrixY = r.u8();
      f.divisor = r.f32();
      f.bias = r.f32();
      // The product is taken in size_t so two byte dimensions cannot wrap: 255 by 255 gives 65025
      // four-byte entries, checked before the reserve.
      size_t n = size_t(f.matrixX) * f.matrixY;
      if (!r.canHold(n, 4)) {
        r.fail("convolution matrix exceeds the tag");
        break;
      }
      f.matrix.reserve(n);
      for (size_t i = 0; i < n; ++i) f.matrix.push_back(r.f32());
      f.defaultColor = readRgba(r);
      uint8_t flags = r.u8();
      f.clamp = flags & 0x02;
      f.preserveAlpha = flags & 0x01;
      break;
    }
    case FilterType::ColorMatrix:
      // A colour matrix is always twenty 32-bit floats, so it has no count.
      for (float& v : f.colorMatrix) v = r.f32();
      break;
  }
  return f;
}

// Reads the clip-action list that ends PlaceObject2 and 3. Version 6 and later use 32-bit event
// words, earlier versions 16-bit ones. Every event word, including the overall allEvents word, is
// masked to the bits the version can carry.
void readClipActions(ByteReader& r, uint8_t version, PlaceObject& p) {
  bool wide = version >= 6;
  uint32_t mask = clipEventMask(version);
  r.setField("clip actions");
  r.u16();  // reserved
  p.allEvents = (wide ? r.u32() : r.u16()) & mask;
  while (r.ok()) {
    // The list ends with a zero event word; movies whose tag ends first
    // (or with a shorter zero) still play, so the end of the tag ends the
    // list too.
    if (r.remaining() < (wide ? 4u : 2u)) break;
    r.setField("clip event flags");
    uint32_t events = wide ? r.u32() : r.u16();
    if (events == 0 || r.failed()) break;
    ClipAction action;
    action.events = events & mask;
    r.setField("clip action size");
    uint32_t size = r.u32();
    // The key code and actions come from body, which is bounded to the record's own size, so they
    // cannot read into the next record.
    ByteReader body = r.sub(size);
    if (r.failed()) break;
    // The key code counts in the size; a key-press record of size 0 (seen
    // in hand-patched movies) has neither key code nor actions.
    if ((events & static_cast<uint32_t>(ClipEvent::KeyPress)) && size > 0) action.keyCode = body.u8();
    action.actions = readRest(body);
    p.clipActions.push_back(action);
  }
}

}  // namespace

// Bytes 1 to 14 map straight onto the enum. 0, and 15 and above, give Normal.
BlendMode blendModeFromByte(uint8_t value) {
  if (value < 1 || value > 14) return BlendMode::Normal;
  return static_cast<BlendMode>(value);
}

uint32_t clipEventMask(uint8_t swfVersion) {
  // Construct came with version 7, but the player honours it in version 6
  // movies as well: their event word has the same layout.
  if (swfVersion <= 5) return 0x1ff;  // load to data
  return 0x7ffff;
}

std::vector<Filter> readFilterList(ByteReader& r) {
  std::vector<Filter> filters;
  r.setField("filter count");
  uint8_t count = r.u8();
  // The count is checked before reserving, so a count of 200 in a 50-byte tag fails at once
  // instead of reserving 200 filters.
  if (!r.canHold(count, kSmallestFilter)) {
    r.fail("filter count exceeds the tag");
    return filters;
  }
  filters.reserve(count);
  r.setField("filter");
  // The loop stops at the first filter that fails the reader; the filters read up to then are
  // returned.
  for (uint8_t i = 0; i < count && r.ok(); ++i) filters.push_back(readFilter(r));
  return filters;
}

ParseResult<PlaceObject> readPlaceObject(const Tag& tag) {
  ByteReader r = tag.reader();
  PlaceObject p;
  // PlaceObject has no flags. Character id, depth and matrix are always present, and the colour
  // transform is read only when bytes remain after the matrix.
  if (tag.code == TagCode::PlaceObject) {
    p.kind = 1;
    r.setField("character id");
    p.characterId = r.u16();
    r.setField("depth");
    p.depth = r.u16();
    r.setField("matrix");
    p.matrix = readMatrix(r);
    if (r.ok() && !r.atEnd()) {
      r.setField("color transform");
      p.colorTransform = readColorTransform(r, false);
    }
    return finishTag(tag, r, std::move(p));
  }

  p.kind = tag.code == TagCode::PlaceObject3 ? 3 : 2;
  r.setField("flags");
  uint8_t flags = r.u8();
  // Only PlaceObject3 has the second flag byte. For PlaceObject2 it is taken as 0, so every field
  // it controls stays absent.
  uint8_t flags2 = p.kind == 3 ? r.u8() : 0;
  bool hasClipActions = flags & 0x80;
  bool hasClipDepth = flags & 0x40;
  bool hasName = flags & 0x20;
  bool hasRatio = flags & 0x10;
  bool hasColorTransform = flags & 0x08;
  bool hasMatrix = flags & 0x04;
  bool hasCharacter = flags & 0x02;
  p.move = flags & 0x01;
  bool hasBackground = flags2 & 0x40;
  bool hasVisible = flags2 & 0x20;
  p.hasImage = flags2 & 0x10;
  bool hasClassName = flags2 & 0x08;
  bool hasCacheAsBitmap = flags2 & 0x04;
  bool hasBlendMode = flags2 & 0x02;
  bool hasFilters = flags2 & 0x01;

  r.setField("depth");
  p.depth = r.u16();
  // The class name comes right after the depth, before the character id. It is also read when
  // PlaceObject3 places an image with a character, even without the class-name flag.
  if (hasClassName || (p.hasImage && hasCharacter && p.kind == 3)) {
    r.setField("class name");
    p.className = std::string(r.cString());
  }
  if (hasCharacter) {
    r.setField("character id");
    p.characterId = r.u16();
  }
  if (hasMatrix) {
    r.setField("matrix");
    p.matrix = readMatrix(r);
  }
  if (hasColorTransform) {
    r.setField("color transform");
    p.colorTransform = readColorTransform(r, true);
  }
  if (hasRatio) {
    r.setField("ratio");
    p.ratio = r.u16();
  }
  if (hasName) {
    r.setField("name");
    p.name = std::string(r.cString());
  }
  if (hasClipDepth) {
    r.setField("clip depth");
    p.clipDepth = r.u16();
  }
  // Filters, blend mode, cache-as-bitmap, visibility and background colour follow in this order,
  // each only when its flag is set.
  if (hasFilters) p.filters = readFilterList(r);
  if (hasBlendMode) {
    r.setField("blend mode");
    p.blendMode = blendModeFromByte(r.u8());
  }
  if (hasCacheAsBitmap) {
    r.setField("cache as bitmap");
    p.cacheAsBitmap = r.u8();
  }
  if (hasVisible) {
    r.setField("visible");
    p.visible = r.u8() != 0;
  }
  if (hasBackground) {
    r.setField("background color");
    p.backgroundColor = readRgba(r);
  }
  // Clip actions always come last and are read only while the reader is still sound.
  if (hasClipActions && r.ok()) readClipActions(r, tag.version, p);
  return finishTag(tag, r, std::move(p));
}

ParseResult<RemoveObject> readRemoveObject(const Tag& tag) {
  ByteReader r = tag.reader();
  RemoveObject t;
  // RemoveObject carries a character id before the depth. RemoveObject2 has only the depth and
  // leaves characterId at 0.
  if (tag.code == TagCode::RemoveObject) {
    r.setField("character id");
    t.characterId = r.u16();
  }
  r.setField("depth");
  t.depth = r.u16();
  return finishTag(tag, r, std::move(t));
}

}  // namespace engine::format
