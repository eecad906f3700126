#pragma once

#include <cstdint>
#include <vector>

#include "engine/render/Rasterizer.h"
#include "engine/render/Transform.h"

namespace engine::render {

// The plain version of Rasterizer, for checking it: for every pixel and
// every edge it integrates, in double precision, the part of the pixel to
// the right of the edge. Slow (pixels times edges) and simple enough to
// trust. Takes the same edges and fill rules and gives the same 0..255
// coverage per style.
class ReferenceRasterizer {
public:
  void reset(int width, int height, int styleCount);
  void addLine(Point p0, Point p1, uint16_t left, uint16_t right);
  uint16_t coverage(int style, int x, int y, FillRule rule, bool antiAlias) const;

private:
  void addToStyle(uint16_t style, double sign, Point p0, Point p1);

  int m_width = 0, m_height = 0, m_styles = 0;
  std::vector<double> m_area;  // [style][y][x], signed
};

} // namespace engine::render
