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
//
// With point sampling a pixel takes the winding at its centre instead, as
// drawing without anti-aliasing does. The rasterizer rounds edges to
// 1/256 pixel, which may move a centre lying on an edge to either side:
// pixels whose centre is that close to an edge are noted as unsure.
class ReferenceRasterizer {
public:
  void reset(int width, int height, int styleCount, bool pointSampling = false);
  void addLine(Point p0, Point p1, uint16_t left, uint16_t right);
  // With point sampling, antiAlias must be false.
  uint16_t coverage(int style, int x, int y, FillRule rule, bool antiAlias) const;
  // With point sampling: the centre lies within kNear of an edge.
  bool unsure(int x, int y) const { return !m_unsure.empty() && m_unsure[size_t(y) * size_t(m_width) + size_t(x)]; }

  // Four times the furthest rounding moves an end of an edge.
  static constexpr double kNear = 1.0 / 128;

private:
  void addToStyle(uint16_t style, double sign, Point p0, Point p1);
  void addCentres(uint16_t style, double sign, Point p0, Point p1);
  void markNear(Point p0, Point p1);

  int m_width = 0, m_height = 0, m_styles = 0;
  bool m_pointSampling = false;
  // [style][y][x]: the signed area, or with point sampling the winding.
  std::vector<double> m_area;
  std::vector<uint8_t> m_unsure;  // [y][x], with point sampling
};

} // namespace engine::render
