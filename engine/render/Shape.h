#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/Bitmap.h"
#include "engine/render/ColorTransform.h"
#include "engine/render/Transform.h"

namespace engine::render {

// The renderer's own description of a shape, in twips, independent of how
// a movie encodes it. Edges carry the fill on each side, as the movie's
// shapes do, so a shape is drawn from its edges directly: no closed paths
// are rebuilt, and an edge shared by two fills is one edge in both.

enum class SpreadMode : uint8_t { Pad, Reflect, Repeat };
enum class Interpolation : uint8_t { Rgb, LinearRgb };

struct GradientStop {
  uint8_t ratio = 0;
  Rgba color;
};

struct FillStyle {
  enum class Kind : uint8_t { Solid, LinearGradient, RadialGradient, FocalGradient, Bitmap };
  Kind kind = Kind::Solid;
  Rgba color;
  // Gradients: the matrix maps the gradient square (-16384..16384 twips on
  // each axis) into shape space.
  Transform matrix;
  SpreadMode spread = SpreadMode::Pad;
  Interpolation interpolation = Interpolation::Rgb;
  std::vector<GradientStop> stops;
  // Focal gradients: the focal point on the x axis, -1..1 of the radius.
  double focal = 0;
  // Bitmaps: the matrix maps bitmap pixels into shape space. A missing
  // bitmap draws nothing.
  std::shared_ptr<const Bitmap> bitmap;
  bool repeat = true;
  bool smooth = true;

  static FillStyle solid(Rgba c) {
    FillStyle f;
    f.color = c;
    return f;
  }
};

enum class CapStyle : uint8_t { Round, None, Square };
enum class JoinStyle : uint8_t { Round, Bevel, Miter };

struct LineStyle {
  // Width in twips; 0 is a hairline (one pixel at any scale).
  uint32_t width = 20;
  Rgba color;
  CapStyle startCap = CapStyle::Round;
  CapStyle endCap = CapStyle::Round;
  JoinStyle join = JoinStyle::Round;
  // Miter limit as a multiple of half the width.
  double miterLimit = 3;
  // The width does not follow the horizontal or vertical scale.
  bool noHScale = false;
  bool noVScale = false;
  // An open path whose ends meet is not closed with a join.
  bool noClose = false;
  // A stroke may be painted with a fill instead of a colour.
  bool hasFill = false;
  FillStyle fill;
};

// One edge: a line (curve == false) or a quadratic curve through control
// point (cx, cy). Style indices are 1-based into the layer's arrays; 0 is
// none. fill0 is the fill on the left of the direction of travel, fill1
// on the right.
struct Edge {
  int32_t x0 = 0, y0 = 0, cx = 0, cy = 0, x1 = 0, y1 = 0;
  bool curve = false;
  uint16_t fill0 = 0, fill1 = 0, line = 0;
};

// Styles and edges drawn together: the fills of a layer first, then its
// lines in style order. A movie's shape starts a new layer each time it
// brings in new styles.
struct ShapeLayer {
  std::vector<FillStyle> fills;
  std::vector<LineStyle> lines;
  std::vector<Edge> edges;
};

struct Shape {
  std::vector<ShapeLayer> layers;
  // Non-zero winding instead of even-odd for the fills.
  bool nonZero = false;
  // Bounds in twips, for culling; empty bounds mean "compute from edges".
  int32_t xMin = 0, yMin = 0, xMax = 0, yMax = 0;

  void computeBounds();
};

} // namespace engine::render
