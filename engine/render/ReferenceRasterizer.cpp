#include "engine/render/ReferenceRasterizer.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace engine::render {

void ReferenceRasterizer::reset(int width, int height, int styleCount, bool pointSampling) {
  m_width = width;
  m_height = height;
  m_styles = styleCount;
  m_pointSampling = pointSampling;
  m_area.assign(size_t(styleCount + 1) * size_t(width) * size_t(height), 0.0);
  m_unsure.assign(pointSampling ? size_t(width) * size_t(height) : 0, 0);
}

void ReferenceRasterizer::addLine(Point p0, Point p1, uint16_t left, uint16_t right) {
  if (left == right) return;
  if (m_pointSampling) markNear(p0, p1);
  if (right && right <= m_styles) addToStyle(right, 1, p0, p1);
  if (left && left <= m_styles) addToStyle(left, -1, p0, p1);
}

void ReferenceRasterizer::addToStyle(uint16_t style, double sign, Point p0, Point p1) {
  if (p0.y == p1.y) return;
  if (p0.y > p1.y) {
    std::swap(p0, p1);
    sign = -sign;
  }
  if (m_pointSampling) {
    addCentres(style, sign, p0, p1);
    return;
  }
  double* plane = m_area.data() + size_t(style) * size_t(m_width) * size_t(m_height);
  auto xAt = [&](double y) { return p0.x + (p1.x - p0.x) * (y - p0.y) / (p1.y - p0.y); };
  for (int row = 0; row < m_height; ++row) {
    double ya = std::max(p0.y, double(row)), yb = std::min(p1.y, double(row + 1));
    if (ya >= yb) continue;
    // Pixels wholly left of the edge get nothing.
    const int from = int(std::clamp(std::floor(std::min(p0.x, p1.x)), 0.0, double(m_width)));
    for (int px = from; px < m_width; ++px) {
      // The integral over the band of clamp(px + 1 - x(y), 0, 1): linear
      // between the heights where x(y) crosses px and px + 1.
      std::array<double, 4> cuts = {ya, yb, ya, ya};
      int n = 2;
      for (double bx : {double(px), double(px + 1)}) {
        if (p1.x != p0.x) {
          double y = p0.y + (bx - p0.x) * (p1.y - p0.y) / (p1.x - p0.x);
          if (y > ya && y < yb) cuts[n++] = y;
        }
      }
      for (int i = 1; i < n; ++i) {
        for (int j = i; j > 0 && cuts[size_t(j)] < cuts[size_t(j - 1)]; --j) std::swap(cuts[size_t(j)], cuts[size_t(j - 1)]);
      }
      double sum = 0;
      for (int i = 0; i + 1 < n; ++i) {
        double mid = (cuts[size_t(i)] + cuts[size_t(i) + 1]) / 2;
        sum += (cuts[size_t(i) + 1] - cuts[size_t(i)]) * std::clamp(px + 1 - xAt(mid), 0.0, 1.0);
      }
      plane[size_t(row) * size_t(m_width) + size_t(px)] += sign * sum;
    }
  }
}

void ReferenceRasterizer::addCentres(uint16_t style, double sign, Point p0, Point p1) {
  // The edge, going down from p0, crosses a row's centre line when
  // p0.y <= centre < p1.y (so that edges meeting at a point count it
  // once), and winds every centre on or right of the crossing.
  double* plane = m_area.data() + size_t(style) * size_t(m_width) * size_t(m_height);
  for (int row = 0; row < m_height; ++row) {
    const double centre = row + 0.5;
    if (centre < p0.y || centre >= p1.y) continue;
    const double x = p0.x + (p1.x - p0.x) * (centre - p0.y) / (p1.y - p0.y);
    const int from = int(std::clamp(std::floor(x), 0.0, double(m_width)));
    for (int px = from; px < m_width; ++px) {
      if (px + 0.5 >= x) plane[size_t(row) * size_t(m_width) + size_t(px)] += sign;
    }
  }
}

void ReferenceRasterizer::markNear(Point p0, Point p1) {
  // Each row's centres within kNear of the edge, found as those between
  // the edge's leftmost and rightmost points in the band kNear above and
  // below the centre line, widened by kNear: a little more than the
  // nearest ones, which does no harm.
  if (p0.y > p1.y) std::swap(p0, p1);
  for (int row = 0; row < m_height; ++row) {
    const double centre = row + 0.5;
    const double ya = std::max(p0.y, centre - kNear), yb = std::min(p1.y, centre + kNear);
    if (ya > yb) continue;
    double xa = p0.x, xb = p1.x;
    if (p0.y != p1.y) {
      xa = p0.x + (p1.x - p0.x) * (ya - p0.y) / (p1.y - p0.y);
      xb = p0.x + (p1.x - p0.x) * (yb - p0.y) / (p1.y - p0.y);
    }
    const double lo = std::min(xa, xb) - kNear, hi = std::max(xa, xb) + kNear;
    const int from = int(std::clamp(std::floor(lo), 0.0, double(m_width)));
    const int to = int(std::clamp(std::ceil(hi), 0.0, double(m_width)));
    for (int px = from; px < to; ++px) {
      if (px + 0.5 >= lo && px + 0.5 <= hi) m_unsure[size_t(row) * size_t(m_width) + size_t(px)] = 1;
    }
  }
}

uint16_t ReferenceRasterizer::coverage(int style, int x, int y, FillRule rule, bool antiAlias) const {
  double a = m_area[(size_t(style) * size_t(m_height) + size_t(y)) * size_t(m_width) + size_t(x)];
  if (m_pointSampling) {
    const int64_t winding = std::llround(a);
    return (rule == FillRule::NonZero ? winding != 0 : winding % 2 != 0) ? 255 : 0;
  }
  return Rasterizer::coverage(int64_t(std::llround(a * double(1 << 17))), rule, antiAlias);
}

} // namespace engine::render
