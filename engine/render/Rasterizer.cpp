#include "engine/render/Rasterizer.h"

#include <cmath>

// Method: exact-area scanline coverage with sparse cells, the "signed area
// accumulation" technique of the FreeType gray rasterizer and of libart
// (see R. Levien, "Inside the fastest font renderer in the world", 2016,
// for a clear account of the accumulation form). Each edge is cut at pixel
// row and column boundaries; every piece adds to its pixel cell a cover
// (its signed height) and an area (cover times the sum of its x offsets in
// the cell, which is twice the piece's signed trapezoid area to the cell's
// left edge). Sweeping a row from left to right, a pixel's signed coverage
// is the cover of all cells to its left plus its own cover minus its own
// area share, so the interior between two cells is one constant and costs
// nothing per pixel. The fill rule (non-zero or even-odd) folds the signed
// value into 0..1.
//
// What is our own is that a cell belongs to a fill style, and an edge adds
// +cover to the style on its right and -cover to the one on its left, the
// way the movie's shapes describe fills. All styles of a shape sweep
// together: where two styles share an edge their coverages in that pixel
// add up to one, so a shared edge mixes the two paints in proportion and
// leaves no seam (drawing one style after the other would let the
// background show through the edge pixels).
//
// Coordinates are 24.8 fixed point relative to the clip rectangle's top
// left. Edges are clipped while they are added: parts above, below or to
// the right of the rectangle are dropped (they cover nothing visible), and
// parts to the left are moved onto its left side, which keeps their
// winding for everything to the right.

namespace engine::render {

namespace {

constexpr int kShift = 8;
constexpr int32_t kOne = 1 << kShift;

Point lerpAtY(Point a, Point b, double y) {
  double t = (y - a.y) / (b.y - a.y);
  return {a.x + (b.x - a.x) * t, y};
}

Point lerpAtX(Point a, Point b, double x) {
  double t = (x - a.x) / (b.x - a.x);
  return {x, a.y + (b.y - a.y) * t};
}

} // namespace

void Rasterizer::reset(int left, int top, int right, int bottom, int styleCount) {
  m_made.clear();
  m_left = left;
  m_top = top;
  m_right = std::max(right, left);
  m_bottom = std::max(bottom, top);
  // Cell keys hold x in 16 bits.
  m_right = std::min(m_right, m_left + 0xFFFF);
  size_t rows = size_t(m_bottom - m_top);
  m_rowMin = int(rows);
  m_rowMax = -1;
  m_curRow = -1;
  m_curCover = m_curArea = 0;
  m_styleCount = std::clamp(styleCount, 0, 0xFFFF);
  size_t styles = size_t(m_styleCount) + 1;
  if (m_acc.size() < styles) {
    m_acc.resize(styles, 0);
    m_stamp.resize(styles, 0);
  }
}

void Rasterizer::addLine(Point p0, Point p1, uint16_t left, uint16_t right) {
  if (left > m_styleCount) left = 0;
  if (right > m_styleCount) right = 0;
  if (left == right) return;  // the same fill on both sides: no boundary
  if (!std::isfinite(p0.x) || !std::isfinite(p0.y) || !std::isfinite(p1.x) || !std::isfinite(p1.y)) return;
  const double top = m_top, bottom = m_bottom, l = m_left, r = m_right;
  if ((p0.y <= top && p1.y <= top) || (p0.y >= bottom && p1.y >= bottom) || p0.y == p1.y) return;
  if (p0.x >= r && p1.x >= r) return;
  // Cut to the rows of the rectangle.
  if (p0.y < top) p0 = lerpAtY(p0, p1, top);
  else if (p0.y > bottom) p0 = lerpAtY(p0, p1, bottom);
  if (p1.y < top) p1 = lerpAtY(p0, p1, top);
  else if (p1.y > bottom) p1 = lerpAtY(p0, p1, bottom);

  if (m_left0 != left || m_right1 != right) {
    flush();
    m_left0 = left;
    m_right1 = right;
  }
  // Values are clamped to the rectangle, so rounding is adding a half.
  auto fx = [&](double x) { return int32_t((std::clamp(x, l, r) - l) * kOne + 0.5); };
  auto fy = [&](double y) { return int32_t((std::clamp(y, top, bottom) - top) * kOne + 0.5); };
  auto emit = [&](Point a, Point b) { lineFixed(fx(a.x), fy(a.y), fx(b.x), fy(b.y)); };

  // Split where the line crosses the left and right sides; pieces left of
  // the rectangle run along its left side, pieces right of it vanish.
  Point pts[4] = {p0};
  int n = 1;
  Point a = p0, b = p1;
  double xs[2] = {l, r};
  if (a.x > b.x) std::swap(xs[0], xs[1]);
  for (double x : xs) {
    if ((a.x < x && b.x > x) || (a.x > x && b.x < x)) pts[n++] = lerpAtX(a, b, x);
  }
  pts[n++] = b;
  for (int i = 0; i + 1 < n; ++i) {
    Point s = pts[i], e = pts[i + 1];
    if ((s.x + e.x) * 0.5 >= r) continue;
    emit(s, e);
  }
}

void Rasterizer::addQuad(Point p0, Point c, Point p1, double tolerance, uint16_t left, uint16_t right) {
  if (left == right) return;
  double minY = std::min({p0.y, c.y, p1.y}), maxY = std::max({p0.y, c.y, p1.y});
  double minX = std::min({p0.x, c.x, p1.x}), maxX = std::max({p0.x, c.x, p1.x});
  if (!(maxY > m_top) || !(minY < m_bottom) || !(minX < m_right)) return;
  // Wholly left of the rectangle: only its rise matters.
  if (maxX <= m_left) {
    addLine({double(m_left), p0.y}, {double(m_left), p1.y}, left, right);
    return;
  }
  double ddx = p0.x - 2 * c.x + p1.x, ddy = p0.y - 2 * c.y + p1.y;
  double dd = std::sqrt(ddx * ddx + ddy * ddy);
  // A chord over a parameter step h strays at most dd * h^2 / 4.
  double segs = std::ceil(std::sqrt(dd / (4 * std::max(tolerance, 0.01))));
  int n = !std::isfinite(segs) ? 1 : int(std::clamp(segs, 1.0, 1024.0));
  Point prev = p0;
  for (int i = 1; i <= n; ++i) {
    double t = double(i) / n, u = 1 - t;
    Point q = i == n ? p1
                     : Point{u * u * p0.x + 2 * u * t * c.x + t * t * p1.x,
                             u * u * p0.y + 2 * u * t * c.y + t * t * p1.y};
    addLine(prev, q, left, right);
    prev = q;
  }
}

void Rasterizer::addPolygon(const Point* points, size_t count, uint16_t style) {
  if (count < 3) return;
  for (size_t i = 0; i < count; ++i) addLine(points[i], points[(i + 1) % count], 0, style);
}

namespace {

// floor(a * t / b) for t = t0, t0 + kOne, t0 + 2 kOne, ... without a
// division per step: the quotient and remainder advance by those of
// a * kOne / b. a, t0 >= 0, b > 0.
class StepDivider {
public:
  StepDivider(int64_t a, int64_t t0, int64_t b)
      : m_b(b), m_q(a * t0 / b), m_r(a * t0 % b), m_qs(a * kOne / b), m_rs(a * kOne % b) {}
  int64_t value() const { return m_q; }
  void step() {
    m_q += m_qs;
    m_r += m_rs;
    if (m_r >= m_b) {
      ++m_q;
      m_r -= m_b;
    }
  }

private:
  int64_t m_b, m_q, m_r, m_qs, m_rs;
};

} // namespace

void Rasterizer::lineFixed(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  if (y0 == y1) return;
  // Walk downwards; a line that goes up adds negative cover.
  int sign = 1;
  if (y0 > y1) {
    std::swap(x0, x1);
    std::swap(y0, y1);
    sign = -1;
  }
  const int rowFirst = y0 >> kShift, rowLast = (y1 - 1) >> kShift;
  if (rowFirst == rowLast) {
    if (sign > 0) rowSegment(rowFirst, x0, y0 - (rowFirst << kShift), x1, y1 - (rowFirst << kShift));
    else rowSegment(rowFirst, x1, y1 - (rowFirst << kShift), x0, y0 - (rowFirst << kShift));
    return;
  }
  // x where the line leaves each row, x0 + dx * (yb - y0) / dy rounded
  // towards zero, computed from the line's ends so that neighbouring rows
  // agree exactly.
  const int64_t dx = x1 - x0, dy = y1 - y0;
  const int32_t sx = dx < 0 ? -1 : 1;
  StepDivider along(dx < 0 ? -dx : dx, ((rowFirst + 1) << kShift) - y0, dy);
  int32_t xa = x0;
  for (int row = rowFirst; row <= rowLast; ++row) {
    const int32_t rowTop = row << kShift;
    const int32_t yb = std::min(y1, rowTop + kOne);
    const int32_t ya = std::max(y0, rowTop);
    int32_t xb = x1;
    if (yb != y1) {
      xb = x0 + sx * int32_t(along.value());
      along.step();
    }
    if (sign > 0) rowSegment(row, xa, ya - rowTop, xb, yb - rowTop);
    else rowSegment(row, xb, yb - rowTop, xa, ya - rowTop);
    xa = xb;
  }
}

// A piece of an edge inside one row, from (xa, ya) to (xb, yb) with y in
// 0..kOne within the row; it goes up when ya > yb.
void Rasterizer::rowSegment(int row, int32_t xa, int32_t ya, int32_t xb, int32_t yb) {
  if (ya == yb) return;
  int ex0 = xa >> kShift, ex1 = xb >> kShift;
  if (ex0 == ex1) {
    int32_t cover = yb - ya;
    addPiece(row, ex0, cover, cover * ((xa & (kOne - 1)) + (xb & (kOne - 1))));
    return;
  }
  // y where the piece crosses each column boundary bx,
  // ya + dy * (bx - xa) / dx rounded towards zero.
  const int64_t dx = int64_t(xb) - xa, dy = int64_t(yb) - ya;
  const int32_t sy = dy < 0 ? -1 : 1;
  const int64_t ady = dy < 0 ? -dy : dy;
  int32_t x = xa, y = ya;
  if (xb > xa) {
    StepDivider down(ady, ((ex0 + 1) << kShift) - xa, dx);
    for (int ex = ex0; ex < ex1; ++ex) {
      const int32_t bx = (ex + 1) << kShift;
      const int32_t by = ya + sy * int32_t(down.value());
      down.step();
      const int32_t cover = by - y;
      addPiece(row, ex, cover, cover * ((x - (ex << kShift)) + kOne));
      x = bx;
      y = by;
    }
  } else {
    StepDivider down(ady, xa - (ex0 << kShift), -dx);
    for (int ex = ex0; ex > ex1; --ex) {
      const int32_t bx = ex << kShift;
      const int32_t by = ya + sy * int32_t(down.value());
      down.step();
      const int32_t cover = by - y;
      addPiece(row, ex, cover, cover * (x - bx));
      x = bx;
      y = by;
    }
  }
  const int32_t cover = yb - y;
  const int32_t base = ex1 << kShift;
  addPiece(row, ex1, cover, cover * ((x - base) + (xb - base)));
}

void Rasterizer::addPiece(int row, int x, int32_t cover, int32_t area) {
  if (row != m_curRow || x != m_curX) {
    flush();
    m_curRow = row;
    m_curX = x;
  }
  m_curCover += cover;
  m_curArea += area;
}

void Rasterizer::flush() {
  if (m_curRow < 0) return;
  if ((m_curCover != 0 || m_curArea != 0) && m_curX < m_right - m_left) {
    const uint32_t x = uint32_t(m_curX) << 16;
    if (m_right1) m_made.push_back({m_curRow, {x | m_right1, m_curCover, m_curArea}});
    if (m_left0) m_made.push_back({m_curRow, {x | m_left0, -m_curCover, -m_curArea}});
    m_rowMin = std::min(m_rowMin, m_curRow);
    m_rowMax = std::max(m_rowMax, m_curRow);
  }
  m_curRow = -1;
  m_curCover = m_curArea = 0;
}

void Rasterizer::bucketRows() {
  // A counting sort on the row, which keeps each row's cells in the order
  // they were made.
  const size_t rows = size_t(m_rowMax - m_rowMin + 1);
  m_rowStart.assign(rows + 1, 0);
  for (const RowCell& c : m_made) ++m_rowStart[size_t(c.row - m_rowMin) + 1];
  for (size_t r = 1; r <= rows; ++r) m_rowStart[r] += m_rowStart[r - 1];
  m_cells.resize(m_made.size());
  // Fill by advancing each row's start, then step the starts back.
  for (const RowCell& c : m_made) m_cells[m_rowStart[size_t(c.row - m_rowMin)]++] = c.cell;
  for (size_t r = rows; r > 0; --r) m_rowStart[r] = m_rowStart[r - 1];
  m_rowStart[0] = 0;
}

} // namespace engine::render
