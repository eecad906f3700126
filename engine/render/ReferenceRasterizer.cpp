#include "engine/render/ReferenceRasterizer.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace engine::render {

void ReferenceRasterizer::reset(int width, int height, int styleCount) {
  m_width = width;
  m_height = height;
  m_styles = styleCount;
  m_area.assign(size_t(styleCount + 1) * size_t(width) * size_t(height), 0.0);
}

void ReferenceRasterizer::addLine(Point p0, Point p1, uint16_t left, uint16_t right) {
  if (left == right) return;
  if (right && right <= m_styles) addToStyle(right, 1, p0, p1);
  if (left && left <= m_styles) addToStyle(left, -1, p0, p1);
}

void ReferenceRasterizer::addToStyle(uint16_t style, double sign, Point p0, Point p1) {
  if (p0.y == p1.y) return;
  if (p0.y > p1.y) {
    std::swap(p0, p1);
    sign = -sign;
  }
  double* plane = m_area.data() + size_t(style) * size_t(m_width) * size_t(m_height);
  auto xAt = [&](double y) { return p0.x + (p1.x - p0.x) * (y - p0.y) / (p1.y - p0.y); };
  for (int row = 0; row < m_height; ++row) {
    double ya = std::max(p0.y, double(row)), yb = std::min(p1.y, double(row + 1));
    if (ya >= yb) continue;
    for (int px = 0; px < m_width; ++px) {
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

uint16_t ReferenceRasterizer::coverage(int style, int x, int y, FillRule rule, bool antiAlias) const {
  double a = m_area[(size_t(style) * size_t(m_height) + size_t(y)) * size_t(m_width) + size_t(x)];
  return Rasterizer::coverage(int64_t(std::llround(a * double(1 << 17))), rule, antiAlias);
}

} // namespace engine::render
