#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/format/BasicRecords.h"
#include "engine/format/ParseResult.h"
#include "engine/format/Tag.h"

namespace engine::format {

// Records of the display-list tags: PlaceObject 1-3 with their filters,
// blend modes and clip actions, and RemoveObject 1-2.

enum class BlendMode : uint8_t {
  Normal = 1,
  Layer,
  Multiply,
  Screen,
  Lighten,
  Darken,
  Difference,
  Add,
  Subtract,
  Invert,
  Alpha,
  Erase,
  Overlay,
  HardLight,
};

// 0 and values past the last mode mean Normal.
BlendMode blendModeFromByte(uint8_t value);

enum class FilterType : uint8_t {
  DropShadow = 0,
  Blur = 1,
  Glow = 2,
  Bevel = 3,
  GradientGlow = 4,
  Convolution = 5,
  ColorMatrix = 6,
  GradientBevel = 7,
};

// One bitmap filter; the fields its type does not use keep their defaults.
struct Filter {
  FilterType type = FilterType::Blur;
  Rgba color;            // shadow, glow, bevel shadow
  Rgba highlightColor;   // bevel highlight
  double blurX = 0, blurY = 0;
  double angle = 0, distance = 0;  // radians, pixels
  double strength = 0;
  bool inner = false, knockout = false, compositeSource = false, onTop = false;
  uint8_t passes = 0;
  std::vector<Rgba> gradientColors;     // gradient glow and bevel
  std::vector<uint8_t> gradientRatios;
  uint8_t matrixX = 0, matrixY = 0;     // convolution
  float divisor = 1, bias = 0;
  std::vector<float> matrix;
  Rgba defaultColor;
  bool clamp = false, preserveAlpha = false;
  std::array<float, 20> colorMatrix{};  // colour matrix
  friend bool operator==(const Filter&, const Filter&) = default;
};

// Clip events, as bits of ClipAction::events. The bit layout is the file's
// 32-bit event word, so versions 5 and earlier (16-bit words) map directly.
enum class ClipEvent : uint32_t {
  Load = 1u << 0,
  EnterFrame = 1u << 1,
  Unload = 1u << 2,
  MouseMove = 1u << 3,
  MouseDown = 1u << 4,
  MouseUp = 1u << 5,
  KeyDown = 1u << 6,
  KeyUp = 1u << 7,
  Data = 1u << 8,
  Initialize = 1u << 9,
  Press = 1u << 10,
  Release = 1u << 11,
  ReleaseOutside = 1u << 12,
  RollOver = 1u << 13,
  RollOut = 1u << 14,
  DragOver = 1u << 15,
  DragOut = 1u << 16,
  KeyPress = 1u << 17,
  Construct = 1u << 18,
};

// Events a movie of this version can carry; other bits are dropped.
uint32_t clipEventMask(uint8_t swfVersion);

struct ClipAction {
  uint32_t events = 0;
  uint8_t keyCode = 0;  // with ClipEvent::KeyPress
  DataRef actions;

  bool has(ClipEvent e) const { return (events & static_cast<uint32_t>(e)) != 0; }
  friend bool operator==(const ClipAction&, const ClipAction&) = default;
};

// PlaceObject, PlaceObject2 and PlaceObject3. An absent optional means the
// tag did not set that property.
struct PlaceObject {
  uint8_t kind = 2;       // 1, 2 or 3: which tag
  uint16_t depth = 0;
  bool move = false;      // modifies the object already at this depth
  std::optional<uint16_t> characterId;
  std::optional<Matrix> matrix;
  std::optional<ColorTransform> colorTransform;
  std::optional<uint16_t> ratio;
  std::optional<std::string> name;
  std::optional<uint16_t> clipDepth;
  std::optional<std::string> className;
  bool hasImage = false;
  std::optional<std::vector<Filter>> filters;
  std::optional<BlendMode> blendMode;
  std::optional<uint8_t> cacheAsBitmap;
  std::optional<bool> visible;
  std::optional<Rgba> backgroundColor;
  uint32_t allEvents = 0;
  std::vector<ClipAction> clipActions;
  friend bool operator==(const PlaceObject&, const PlaceObject&) = default;
};

// RemoveObject (character id and depth) and RemoveObject2 (depth only).
struct RemoveObject {
  uint16_t characterId = 0;
  uint16_t depth = 0;
  friend bool operator==(const RemoveObject&, const RemoveObject&) = default;
};

ParseResult<PlaceObject> readPlaceObject(const Tag& tag);
ParseResult<RemoveObject> readRemoveObject(const Tag& tag);

// Shared with the button records.
std::vector<Filter> readFilterList(ByteReader& r);

}  // namespace engine::format
