/*
 * Computes a shape's bounding box in twips from each edge's end points and, for curves, its
 * control point, widening edges that carry a line style by twice the layer's widest line.
 */
#include "engine/render/Shape.h"

#include <algorithm>
#include <limits>

namespace engine::render {

void Shape::computeBounds() {
  // The box starts inverted so the first point sets every side, and 64-bit values keep x - p and x
  // + p from overflowing.
  int64_t x0 = std::numeric_limits<int32_t>::max(), y0 = x0;
  int64_t x1 = std::numeric_limits<int32_t>::min(), y1 = x1;
  for (const ShapeLayer& layer : layers) {
    uint32_t maxWidth = 0;
    for (const LineStyle& l : layer.lines) maxWidth = std::max(maxWidth, l.width);
    // Miter joins can reach further than half the width.
    const int64_t pad = int64_t(maxWidth) * 2;
    for (const Edge& e : layer.edges) {
      const int64_t p = e.line ? pad : 0;
      auto grow = [&](int32_t x, int32_t y) {
        x0 = std::min(x0, x - p); x1 = std::max(x1, x + p);
        y0 = std::min(y0, y - p); y1 = std::max(y1, y + p);
      };
      grow(e.x0, e.y0);
      grow(e.x1, e.y1);
      if (e.curve) grow(e.cx, e.cy);
    }
  }
  // A shape with no edges leaves the box inverted, and its bounds stay empty.
  if (x0 > x1) {
    xMin = yMin = xMax = yMax = 0;
    return;
  }
  auto clamp = [](int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN / 2, INT32_MAX / 2)); };
  xMin = clamp(x0); yMin = clamp(y0); xMax = clamp(x1); yMax = clamp(y1);
  // A degenerate box still has to be told from "unknown".
  if (xMin == xMax && yMin == yMax) ++xMax;
}

} // namespace engine::render
