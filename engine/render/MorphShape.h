#pragma once

#include <vector>

#include "engine/render/Shape.h"

namespace engine::render {

// A shape that changes between two states. Edge i of `end` pairs with edge
// i of `start` (which carries the styles); style i of the end arrays pairs
// with style i of the start arrays. interpolate() makes the shape at any
// ratio from 0 (start) to 1 (end).
struct MorphShape {
  std::vector<FillStyle> startFills, endFills;
  std::vector<LineStyle> startLines, endLines;
  std::vector<Edge> start, end;
  bool nonZero = false;

  void interpolate(double ratio, Shape& out) const;
};

} // namespace engine::render
