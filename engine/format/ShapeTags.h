#pragma once

#include <cstdint>
#include <vector>

#include "engine/format/BasicRecords.h"
#include "engine/format/ParseResult.h"
#include "engine/format/Tag.h"

namespace engine::format {

// Records of the shape tags: DefineShape 1-4, DefineMorphShape 1-2, and the
// outlines shared with font glyphs. Coordinates are twips.

enum class FillKind : uint8_t {
  Solid = 0x00,
  LinearGradient = 0x10,
  RadialGradient = 0x12,
  FocalGradient = 0x13,
  RepeatingBitmap = 0x40,
  ClippedBitmap = 0x41,
  NonSmoothedRepeatingBitmap = 0x42,
  NonSmoothedClippedBitmap = 0x43,
};

inline bool isGradient(FillKind k) {
  return k == FillKind::LinearGradient || k == FillKind::RadialGradient || k == FillKind::FocalGradient;
}
inline bool isBitmap(FillKind k) { return static_cast<uint8_t>(k) >= 0x40; }

// The reserved spread value 3 reads as Pad.
enum class SpreadMode : uint8_t { Pad, Reflect, Repeat };
enum class InterpolationMode : uint8_t { Normal, Linear };

struct GradientRecord {
  uint8_t ratio = 0;
  Rgba color;
  friend bool operator==(const GradientRecord&, const GradientRecord&) = default;
};

struct Gradient {
  SpreadMode spread = SpreadMode::Pad;
  InterpolationMode interpolation = InterpolationMode::Normal;
  std::vector<GradientRecord> records;
  double focalPoint = 0;  // focal gradients, -1..1
  friend bool operator==(const Gradient&, const Gradient&) = default;
};

struct FillStyle {
  FillKind kind = FillKind::Solid;
  Rgba color;          // solid
  Matrix matrix;       // gradient or bitmap
  Gradient gradient;
  uint16_t bitmapId = 0;
  friend bool operator==(const FillStyle&, const FillStyle&) = default;
};

enum class CapStyle : uint8_t { Round, None, Square };
enum class JoinStyle : uint8_t { Round, Bevel, Miter };

// LINESTYLE, and LINESTYLE2 of DefineShape4 with its caps, joins and fill.
struct LineStyle {
  uint16_t width = 0;
  Rgba color;
  CapStyle startCap = CapStyle::Round;
  CapStyle endCap = CapStyle::Round;
  JoinStyle join = JoinStyle::Round;
  double miterLimit = 3;  // with JoinStyle::Miter
  bool noHScale = false, noVScale = false, pixelHinting = false, noClose = false;
  bool hasFill = false;
  FillStyle fill;
  friend bool operator==(const LineStyle&, const LineStyle&) = default;
};

struct StyleSet {
  std::vector<FillStyle> fills;
  std::vector<LineStyle> lines;
  friend bool operator==(const StyleSet&, const StyleSet&) = default;
};

// One shape record. A style change sets the fields its flags say; style
// indices are 1-based into the current StyleSet, 0 meaning none, and are
// not checked against it. Edges are relative: a straight edge moves by
// (dx, dy); a curved edge goes by (controlDx, controlDy) to its control
// point, then by (dx, dy) from there to its anchor.
struct ShapeRecord {
  enum class Kind : uint8_t { StyleChange, StraightEdge, CurvedEdge };
  Kind kind = Kind::StraightEdge;
  bool hasMoveTo = false, hasFillStyle0 = false, hasFillStyle1 = false, hasLineStyle = false;
  bool hasNewStyles = false;
  uint16_t newStyles = 0;  // index into Shape::styles with hasNewStyles
  int32_t moveX = 0, moveY = 0;  // absolute
  uint16_t fillStyle0 = 0, fillStyle1 = 0, lineStyle = 0;
  int32_t controlDx = 0, controlDy = 0;
  int32_t dx = 0, dy = 0;
  friend bool operator==(const ShapeRecord&, const ShapeRecord&) = default;
};

// DefineShape 1-4.
struct Shape {
  uint16_t id = 0;
  uint8_t version = 1;
  Rect bounds;
  Rect edgeBounds;  // version 4; else the bounds
  bool usesFillWindingRule = false, usesNonScalingStrokes = false, usesScalingStrokes = false;
  // styles[0] holds the initial styles; each style change with new styles
  // adds one.
  std::vector<StyleSet> styles;
  std::vector<ShapeRecord> records;
};

struct MorphGradientRecord {
  uint8_t startRatio = 0;
  Rgba startColor;
  uint8_t endRatio = 0;
  Rgba endColor;
  friend bool operator==(const MorphGradientRecord&, const MorphGradientRecord&) = default;
};

struct MorphFillStyle {
  FillKind kind = FillKind::Solid;
  Rgba startColor, endColor;
  Matrix startMatrix, endMatrix;
  SpreadMode spread = SpreadMode::Pad;
  InterpolationMode interpolation = InterpolationMode::Normal;
  std::vector<MorphGradientRecord> gradient;
  double startFocalPoint = 0, endFocalPoint = 0;
  uint16_t bitmapId = 0;
  friend bool operator==(const MorphFillStyle&, const MorphFillStyle&) = default;
};

struct MorphLineStyle {
  uint16_t startWidth = 0, endWidth = 0;
  Rgba startColor, endColor;
  CapStyle startCap = CapStyle::Round;
  CapStyle endCap = CapStyle::Round;
  JoinStyle join = JoinStyle::Round;
  double miterLimit = 3;
  bool noHScale = false, noVScale = false, pixelHinting = false, noClose = false;
  bool hasFill = false;
  MorphFillStyle fill;
  friend bool operator==(const MorphLineStyle&, const MorphLineStyle&) = default;
};

// DefineMorphShape 1-2. The start and end edges pair up one to one once
// style changes are set aside.
struct MorphShape {
  uint16_t id = 0;
  uint8_t version = 1;
  Rect startBounds, endBounds;
  Rect startEdgeBounds, endEdgeBounds;  // version 2; else the bounds
  bool usesNonScalingStrokes = false, usesScalingStrokes = false;
  std::vector<MorphFillStyle> fills;
  std::vector<MorphLineStyle> lines;
  std::vector<ShapeRecord> startRecords;
  std::vector<ShapeRecord> endRecords;
};

// Most records one outline may hold; more fails the tag.
inline constexpr size_t kMaxShapeRecords = 1'000'000;

ParseResult<Shape> readDefineShape(const Tag& tag);
ParseResult<MorphShape> readDefineMorphShape(const Tag& tag);

// The SHAPE structure of glyphs and morph edges: bit widths, then records,
// with no style arrays (a new-styles flag fails). Shared with fonts.
std::vector<ShapeRecord> readOutline(ByteReader& r);

}  // namespace engine::format
