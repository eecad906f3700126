/*
 * Builds the shape a morph shows at a given ratio by blending each start fill, line style and edge
 * with the one of the same index in the end state, into a single layer of `out`. A start style
 * with no end partner is copied unchanged, end styles beyond the start's count are ignored, and
 * edges beyond the shorter of the two lists are dropped. The vectors of `out` are resized and
 * refilled rather than rebuilt, and its bounds are recomputed last.
 */
#include "engine/render/MorphShape.h"

#include <algorithm>
#include <cmath>

namespace engine::render {

namespace {

double lerp(double a, double b, double t) { return a + (b - a) * t; }
int32_t lerpI(int32_t a, int32_t b, double t) { return int32_t(std::lround(lerp(a, b, t))); }
// Rounds, then clamps to a byte: a = 10, b = 20, t = 0.25 gives 12.5, stored as 13.
uint8_t lerp8(uint8_t a, uint8_t b, double t) { return uint8_t(std::clamp<long>(std::lround(lerp(a, b, t)), 0, 255)); }

Rgba lerpColor(Rgba a, Rgba b, double t) { return {lerp8(a.r, b.r, t), lerp8(a.g, b.g, t), lerp8(a.b, b.b, t), lerp8(a.a, b.a, t)}; }

Transform lerpMatrix(const Transform& a, const Transform& b, double t) {
  return {lerp(a.a, b.a, t), lerp(a.b, b.b, t), lerp(a.c, b.c, t), lerp(a.d, b.d, t), lerp(a.tx, b.tx, t), lerp(a.ty, b.ty, t)};
}

// Writes into `f` in place, so that a shape interpolated every frame keeps
// its vectors' storage.
void lerpFill(FillStyle& f, const FillStyle& a, const FillStyle& b, double t) {
  f = a;
  f.color = lerpColor(a.color, b.color, t);
  f.matrix = lerpMatrix(a.matrix, b.matrix, t);
  f.focal = lerp(a.focal, b.focal, t);
  // Stops pair by index; when the start has more stops, the extra ones keep their start values
  // from the copy above, and extra end stops are ignored.
  for (size_t i = 0; i < f.stops.size() && i < b.stops.size(); ++i) {
    f.stops[i].ratio = lerp8(a.stops[i].ratio, b.stops[i].ratio, t);
    f.stops[i].color = lerpColor(a.stops[i].color, b.stops[i].color, t);
  }
}

// A line as a curve, so it can pair with a curve.
Edge asCurve(Edge e) {
  if (!e.curve) {
    // With the control point at the midpoint, the quadratic traces the same straight line, to
    // within integer truncation of the halving.
    e.cx = e.x0 + (e.x1 - e.x0) / 2;
    e.cy = e.y0 + (e.y1 - e.y0) / 2;
    e.curve = true;
  }
  return e;
}

} // namespace

void MorphShape::interpolate(double ratio, Shape& out) const {
  // A NaN or infinite ratio yields the start shape, and ratios outside 0..1 are pinned, so 1.5
  // draws the end shape.
  const double t = std::clamp(std::isfinite(ratio) ? ratio : 0.0, 0.0, 1.0);
  out.nonZero = nonZero;
  out.layers.resize(1);
  ShapeLayer& layer = out.layers[0];
  layer.fills.resize(startFills.size());
  for (size_t i = 0; i < startFills.size(); ++i) {
    if (i < endFills.size()) lerpFill(layer.fills[i], startFills[i], endFills[i], t);
    else layer.fills[i] = startFills[i];
  }
  layer.lines.resize(startLines.size());
  for (size_t i = 0; i < startLines.size(); ++i) {
    LineStyle& l = layer.lines[i];
    l = startLines[i];
    if (i < endLines.size()) {
      const LineStyle& e = endLines[i];
      l.width = uint32_t(std::lround(lerp(l.width, e.width, t)));
      l.color = lerpColor(l.color, e.color, t);
      // Whether a line has a fill comes from the start style only.
      if (l.hasFill) lerpFill(l.fill, startLines[i].fill, e.fill, t);
    }
  }
  // Clearing keeps the vector's capacity, so a morph redrawn each frame reuses it.
  layer.edges.clear();
  const size_t n = std::min(start.size(), end.size());
  for (size_t i = 0; i < n; ++i) {
    Edge a = start[i], b = end[i];
    // A line is turned into a curve only when its partner is a curve, so each pair blends like for
    // like.
    if (a.curve != b.curve) {
      a = asCurve(a);
      b = asCurve(b);
    }
    Edge e = a;
    e.x0 = lerpI(a.x0, b.x0, t); e.y0 = lerpI(a.y0, b.y0, t);
    e.x1 = lerpI(a.x1, b.x1, t); e.y1 = lerpI(a.y1, b.y1, t);
    e.cx = lerpI(a.cx, b.cx, t); e.cy = lerpI(a.cy, b.cy, t);
    layer.edges.push_back(e);
  }
  out.computeBounds();
}

} // namespace engine::render
