#include "engine/render/Rasterizer.h"

#include <atomic>
#include <cmath>
#include <utility>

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
// A shape of one style (every stroke, most fills) needs no cells in
// order: it keeps its lines, each running with the style on its right
// (the winding a cell would get from its side), cut into chunks of 16
// rows, and the sweep cuts a chunk's lines into pieces that add straight
// into dense rows, a pixel's own cover minus area share to it and that
// share to the pixel after it, marking the pixel. Reading a row from mark
// to mark with a running sum then gives every pixel the value the sorted
// cells would have, exactly. A row that only upright lines cross, each
// from its top to its bottom, is covered as the row above it when the
// same holds there: such rows are neither cut nor read, the sink is given
// the row above again (for the sides of rectangles, frames and their
// strokes, most rows).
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
constexpr size_t kMaxCells = 0xFFFFFFF0u;

Point lerpAtY(Point a, Point b, double y) {
  double t = (y - a.y) / (b.y - a.y);
  return {a.x + (b.x - a.x) * t, y};
}

Point lerpAtX(Point a, Point b, double x) {
  double t = (x - a.x) / (b.x - a.x);
  return {x, a.y + (b.y - a.y) * t};
}

} // namespace

void Rasterizer::reset(int left, int top, int right, int bottom, int styleCount, bool pointSampling) {
  m_pointSampling = pointSampling;
  m_madeCount = 0;
  if (m_keepLines && !empty()) {
    // The last shape's chunks, emptied for the next. A list keeps its room
    // unless it grew past what ordinary shapes need: each chunk holding on
    // to the most lines it ever had would add up to far more than one
    // list of all the lines.
    const int first = ((m_top + m_rowMin) >> kChunkShift) - m_chunkBase, last = ((m_top + m_rowMax) >> kChunkShift) - m_chunkBase;
    for (int k = first; k <= last; ++k) {
      std::vector<Line>& list = m_chunkLines[size_t(k)];
      if (list.capacity() > kChunkLinesKept) std::vector<Line>().swap(list);
      else list.clear();
    }
  }
  m_weight = 0;
  m_left = left;
  m_top = top;
  m_right = std::max(right, left);
  m_bottom = std::max(bottom, top);
  m_chunkBase = m_top >> kChunkShift;
  const size_t chunks = size_t(((m_bottom + kChunkRows - 1) >> kChunkShift) - m_chunkBase) + 1;
  if (m_chunkLines.size() < chunks) m_chunkLines.resize(chunks);
  // Cell keys hold x in 16 bits.
  m_right = std::min(m_right, m_left + 0xFFFF);
  size_t rows = size_t(m_bottom - m_top);
  m_rowMin = int(rows);
  m_rowMax = -1;
  m_curRow = -1;
  m_curCover = m_curArea = 0;
  m_styleCount = std::clamp(styleCount, 0, 0xFFFF);
  // One style needs no cells sorted: its lines are kept and swept whole.
  m_keepLines = m_styleCount == 1 && !pointSampling;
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

  useStyles(left, right);
  // Values are clamped to the rectangle, so rounding is adding a half.
  auto fx = [&](double x) { return int32_t((std::clamp(x, l, r) - l) * kOne + 0.5); };
  auto fy = [&](double y) { return int32_t((std::clamp(y, top, bottom) - top) * kOne + 0.5); };
  auto emit = [&](Point a, Point b) { lineFixed(fx(a.x), fy(a.y), fx(b.x), fy(b.y)); };
  if (p0.x >= l && p0.x <= r && p1.x >= l && p1.x <= r) {
    // Inside the rectangle: nothing to split (the usual case).
    emit(p0, p1);
    return;
  }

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

namespace {

// floor(a * t / b) for t = t0, t0 + kOne, t0 + 2 kOne, ... without a
// division per step: the quotient and remainder advance by those of
// a * kOne / b, worked out only when there is more than one step.
// a, t0 >= 0, b > 0; Int is wide enough for a * max(t0, kOne).
template <class Int> class StepDivider {
public:
  StepDivider(Int a, Int t0, Int b, int steps) : m_b(b), m_q(a * t0 / b), m_r(a * t0 % b) {
    if (steps > 1) {
      m_qs = a * kOne / b;
      m_rs = a * kOne % b;
    }
  }
  Int value() const { return m_q; }
  void step() {
    m_q += m_qs;
    m_r += m_rs;
    if (m_r >= m_b) {
      ++m_q;
      m_r -= m_b;
    }
  }

private:
  Int m_b, m_q, m_r, m_qs = 0, m_rs = 0;
};

// Cuts a piece of an edge inside one row, from (xa, ya) to (xb, yb) with
// y in 0..kOne within the row (it goes up when ya > yb), at the column
// boundaries, and hands each column's cover and area to put(column,
// cover, area).
template <class Put> inline void cutRow(int32_t xa, int32_t ya, int32_t xb, int32_t yb, Put&& put) {
  if (ya == yb) return;
  const int ex0 = xa >> kShift, ex1 = xb >> kShift;
  if (ex0 == ex1) {
    const int32_t c = yb - ya;
    put(ex0, c, c * ((xa & (kOne - 1)) + (xb & (kOne - 1))));
    return;
  }
  // y where the piece crosses each column boundary bx,
  // ya + dy * (bx - xa) / dx rounded towards zero. Within a row
  // |dy| <= kOne and the offsets are below kOne, so the products fit
  // 32 bits.
  const int32_t dx = xb - xa, dy = yb - ya;
  const int32_t sy = dy < 0 ? -1 : 1;
  const uint32_t ady = uint32_t(dy < 0 ? -dy : dy);
  int32_t px = xa, py = ya;
  if (xb > xa) {
    StepDivider<uint32_t> down(ady, uint32_t(((ex0 + 1) << kShift) - xa), uint32_t(dx), ex1 - ex0);
    for (int ex = ex0; ex < ex1; ++ex) {
      const int32_t bx = (ex + 1) << kShift;
      const int32_t by = ya + sy * int32_t(down.value());
      down.step();
      const int32_t c = by - py;
      put(ex, c, c * ((px - (ex << kShift)) + kOne));
      px = bx;
      py = by;
    }
  } else {
    StepDivider<uint32_t> down(ady, uint32_t(xa - (ex0 << kShift)), uint32_t(-dx), ex0 - ex1);
    for (int ex = ex0; ex > ex1; --ex) {
      const int32_t bx = ex << kShift;
      const int32_t by = ya + sy * int32_t(down.value());
      down.step();
      const int32_t c = by - py;
      put(ex, c, c * (px - bx));
      px = bx;
      py = by;
    }
  }
  const int32_t c = yb - py;
  const int32_t base = ex1 << kShift;
  put(ex1, c, c * ((px - base) + (xb - base)));
}

// Cuts the line from (x0, y0) down to (x1, y1), y0 < y1, at the row
// boundaries and hands the pieces in rows [rowFrom, rowTo) to
// row(r, xa, ya, xb, yb), y within the row, going up when sign < 0.
// Where the line leaves a row, x0 + dx * (yb - y0) / dy rounded towards
// zero, is worked out from the line's ends, so that neighbouring rows
// agree exactly and a walk may start at any row.
template <class Row>
inline void cutRows(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int sign, int rowFrom, int rowTo, Row&& row) {
  const int rowFirst = y0 >> kShift, rowLast = (y1 - 1) >> kShift;
  const int first = std::max(rowFrom, rowFirst), last = std::min(rowTo - 1, rowLast);
  if (first > last) return;
  if (rowFirst == rowLast) {
    const int32_t top = rowFirst << kShift;
    if (sign > 0) row(rowFirst, x0, y0 - top, x1, y1 - top);
    else row(rowFirst, x1, y1 - top, x0, y0 - top);
    return;
  }
  const int64_t dx = x1 - x0, dy = y1 - y0, adx = dx < 0 ? -dx : dx;
  const int32_t sx = dx < 0 ? -1 : 1;
  int32_t xa = x0;
  if (first > rowFirst) xa = x0 + sx * int32_t(adx * ((int64_t(first) << kShift) - y0) / dy);
  StepDivider<int64_t> along(adx, (int64_t(first + 1) << kShift) - y0, dy, last - first + 1);
  for (int r = first; r <= last; ++r) {
    const int32_t rowTop = r << kShift;
    const int32_t yb = std::min(y1, rowTop + kOne);
    const int32_t ya = std::max(y0, rowTop);
    int32_t xb = x1;
    if (yb != y1) {
      xb = x0 + sx * int32_t(along.value());
      along.step();
    }
    if (sign > 0) row(r, xa, ya - rowTop, xb, yb - rowTop);
    else row(r, xb, yb - rowTop, xa, ya - rowTop);
    xa = xb;
  }
}

} // namespace

// The cell being accumulated and where finished cells go, held in locals
// while one line is cut up: kept in members, every cell written through
// the output pointer would make the compiler reload them.
struct Rasterizer::CellWriter {
  RowCell* out;
  int row, x;
  int32_t cover, area;
  uint32_t right, left;
  int width;
  int rowMin, rowMax;

  void store() {
    if ((cover == 0 && area == 0) || x >= width || row < 0) return;
    const uint32_t key = uint32_t(x) << 16;
    if (right) *out++ = {row, {key | right, cover, area}};
    if (left) *out++ = {row, {key | left, -cover, -area}};
    rowMin = std::min(rowMin, row);
    rowMax = std::max(rowMax, row);
  }

  void piece(int r, int cx, int32_t c, int32_t a) {
    if (r != row || cx != x) {
      store();
      row = r;
      x = cx;
      cover = area = 0;
    }
    cover += c;
    area += a;
  }

  void rowSegment(int r, int32_t xa, int32_t ya, int32_t xb, int32_t yb) {
    cutRow(xa, ya, xb, yb, [&](int ex, int32_t c, int32_t a) { piece(r, ex, c, a); });
  }
};

int Rasterizer::curveSteps(Point p0, Point c, Point p1, double tolerance) {
  // A chord over a parameter step h strays at most |dd| h^2 / 4 from the
  // curve, so n steps are enough when n^4 >= |dd|^2 / (16 tolerance^2);
  // small curves, the most common, need no root for that.
  const double ddx = p0.x - 2 * c.x + p1.x, ddy = p0.y - 2 * c.y + p1.y;
  // (Compared as |dd|^2 against multiples of 16 tolerance^2: a division
  // would hold up every curve.)
  const double bend2 = ddx * ddx + ddy * ddy, unit = 16 * tolerance * tolerance;
  if (bend2 > 256 * unit) {
    const double segs = std::ceil(std::sqrt(std::sqrt(bend2 / unit)));
    return std::isfinite(segs) ? int(std::min(segs, 1024.0)) : 1;
  }
  if (bend2 > unit) return bend2 > 81 * unit ? 4 : bend2 > 16 * unit ? 3 : 2;
  return 1;
}

void Rasterizer::addQuad(Point p0, Point c, Point p1, double tolerance, uint16_t left, uint16_t right) {
  if (left > m_styleCount) left = 0;
  if (right > m_styleCount) right = 0;
  if (left == right) return;
  double minY = std::min({p0.y, c.y, p1.y}), maxY = std::max({p0.y, c.y, p1.y});
  double minX = std::min({p0.x, c.x, p1.x}), maxX = std::max({p0.x, c.x, p1.x});
  if (!(maxY > m_top) || !(minY < m_bottom) || !(minX < m_right)) return;
  // Wholly left of the rectangle: only its rise matters.
  if (maxX <= m_left) {
    addLine({double(m_left), p0.y}, {double(m_left), p1.y}, left, right);
    return;
  }
  const int n = curveSteps(p0, c, p1, std::max(tolerance, 0.01));
  const double step = 1.0 / n;
  auto at = [&](int i) {
    const double t = i * step, u = 1 - t;
    return Point{u * u * p0.x + 2 * u * t * c.x + t * t * p1.x, u * u * p0.y + 2 * u * t * c.y + t * t * p1.y};
  };
  if (minX >= m_left && maxX <= m_right && minY >= m_top && maxY <= m_bottom) {
    // Inside the rectangle (the hull holds the curve): every point turns
    // into fixed point once and every chord goes straight to the cells,
    // as addLine would send it.
    useStyles(left, right);
    Point prev = p0;
    auto a = fixed(p0);
    CellWriter w = openCells();
    for (int i = 1; i <= n; ++i) {
      const Point q = i == n ? p1 : at(i);
      const auto b = fixed(q);
      if (q.y != prev.y) line(w, a.first, a.second, b.first, b.second);
      prev = q;
      a = b;
    }
    closeCells(w);
    return;
  }
  Point prev = p0;
  for (int i = 1; i <= n; ++i) {
    const Point q = i == n ? p1 : at(i);
    addLine(prev, q, left, right);
    prev = q;
  }
}

void Rasterizer::addPolygon(const Point* points, size_t count, uint16_t style) {
  if (count < 3) return;
  double x0 = points[0].x, x1 = x0, y0 = points[0].y, y1 = y0;
  for (size_t i = 1; i < count; ++i) {
    x0 = std::min(x0, points[i].x);
    x1 = std::max(x1, points[i].x);
    y0 = std::min(y0, points[i].y);
    y1 = std::max(y1, points[i].y);
  }
  // Wholly inside the rectangle (and finite, which the comparisons also
  // check): every point turns into fixed point once and every edge goes
  // straight to the cells, as addLine would send it.
  if (style == 0 || style > m_styleCount || !(x0 >= m_left && x1 <= m_right && y0 >= m_top && y1 <= m_bottom)) {
    for (size_t i = 0; i < count; ++i) addLine(points[i], points[(i + 1) % count], 0, style);
    return;
  }
  useStyles(0, style);
  const auto first = fixed(points[0]);
  auto prev = first;
  CellWriter w = openCells();
  for (size_t i = 1; i <= count; ++i) {
    const auto cur = i == count ? first : fixed(points[i]);
    // addLine drops horizontal edges before rounding.
    if (points[i - 1].y != points[i % count].y) line(w, prev.first, prev.second, cur.first, cur.second);
    prev = cur;
  }
  closeCells(w);
}

void Rasterizer::useStyles(uint16_t left, uint16_t right) {
  if (m_left0 == left && m_right1 == right) return;
  flush();
  m_left0 = left;
  m_right1 = right;
}

std::pair<int32_t, int32_t> Rasterizer::fixed(Point p) const {
  return {int32_t((p.x - m_left) * kOne + 0.5), int32_t((p.y - m_top) * kOne + 0.5)};
}

Rasterizer::CellWriter Rasterizer::openCells() {
  return {m_made.data() + m_madeCount, m_curRow, m_curX, m_curCover, m_curArea, m_right1, m_left0, m_right - m_left,
          m_rowMin, m_rowMax};
}

void Rasterizer::closeCells(const CellWriter& w) {
  // Field by field: the writer's fields were just stored one by one, and
  // a wider load of two of them at once (which the compiler would make of
  // neighbouring copies) waits until those stores have landed.
  auto apart = [] { std::atomic_signal_fence(std::memory_order_seq_cst); };
  m_madeCount = size_t(w.out - m_made.data());
  m_curRow = w.row;
  apart();
  m_curX = w.x;
  apart();
  m_curCover = w.cover;
  apart();
  m_curArea = w.area;
  apart();
  m_rowMin = w.rowMin;
  apart();
  m_rowMax = w.rowMax;
}

bool Rasterizer::roomFor(CellWriter& w, size_t entries) {
  const size_t used = size_t(w.out - m_made.data());
  // Rows index their cells in 32 bits; a shape needing more (hundreds of
  // gigabytes of cells) loses the rest of its edges.
  if (used + entries > kMaxCells) return false;
  if (used + entries > m_made.size()) {
    m_made.resize(std::max({size_t(1024), m_made.size() * 2, used + entries}));
    w.out = m_made.data() + used;
  }
  return true;
}

void Rasterizer::lineFixed(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  CellWriter w = openCells();
  line(w, x0, y0, x1, y1);
  closeCells(w);
}

void Rasterizer::line(CellWriter& w, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  if (y0 == y1) return;
  if (m_keepLines) {
    keepLine(w, x0, y0, x1, y1);
    return;
  }
  // Walk downwards; a line that goes up adds negative cover.
  int sign = 1;
  if (y0 > y1) {
    std::swap(x0, x1);
    std::swap(y0, y1);
    sign = -1;
  }
  if (m_pointSampling) {
    lineSamples(w, x0, y0, x1, y1, sign);
    return;
  }
  const int rowFirst = y0 >> kShift, rowLast = (y1 - 1) >> kShift;
  // Room for every cell the line can finish: one per row and column it
  // enters, and the one pending from before, two entries each.
  const size_t columns = size_t(std::abs((x1 >> kShift) - (x0 >> kShift)));
  if (!roomFor(w, 2 * (size_t(rowLast - rowFirst + 1) + columns + 2))) return;
  cutRows(x0, y0, x1, y1, sign, rowFirst, rowLast + 1,
          [&](int r, int32_t xa, int32_t ya, int32_t xb, int32_t yb) { w.rowSegment(r, xa, ya, xb, yb); });
}

void Rasterizer::keepLine(CellWriter& w, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  // A kept line winds its one style on its right. A movie's outline often
  // names its fill on the left of some edges and on the right of others,
  // so an edge with the fill on its left is kept the other way round.
  if (w.left != 0) {
    std::swap(x0, x1);
    std::swap(y0, y1);
  }
  const int rowFirst = std::min(y0, y1) >> kShift, rowLast = (std::max(y0, y1) - 1) >> kShift;
  // Lines right of the clip were dropped and those left of it moved onto
  // its left side, so every row of the line shows.
  for (int r = rowFirst; r <= rowLast;) {
    const int chunk = (m_top + r) >> kChunkShift;
    const int next = std::min(rowLast + 1, ((chunk + 1) << kChunkShift) - m_top);
    m_chunkLines[size_t(chunk - m_chunkBase)].push_back({x0, y0, x1, y1, r, next});
    r = next;
  }
  m_weight += size_t(rowLast - rowFirst + 1) + size_t(std::abs((x1 >> kShift) - (x0 >> kShift)));
  w.rowMin = std::min(w.rowMin, rowFirst);
  w.rowMax = std::max(w.rowMax, rowLast);
}

void Rasterizer::lineSamples(CellWriter& w, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int sign) {
  // Rows whose centre line y = row + 1/2 the line crosses, y0 <= centre
  // < y1 (so that lines meeting at a vertex count it once), and in each
  // the first pixel whose centre is on or right of the crossing: a whole
  // cover there and no area gives every pixel from it on the line's
  // winding. Coordinates are not negative here.
  constexpr int32_t kHalf = kOne / 2;
  const int rowFirst = (y0 - kHalf + kOne - 1 + kOne) / kOne - 1;
  const int rowLast = (y1 - kHalf + kOne - 1 + kOne) / kOne - 2;
  if (rowFirst > rowLast) return;
  if (!roomFor(w, 2 * (size_t(rowLast - rowFirst + 1) + 2))) return;
  const int64_t dx = x1 - x0, dy = y1 - y0;
  for (int row = rowFirst; row <= rowLast; ++row) {
    const int64_t t = int64_t(row) * kOne + kHalf - y0;  // 0 <= t < dy
    // x at the centre line, rounded up (a centre is on a whole 1/256);
    // then the first centre at or right of it, ceil(x - 1/2) in pixels.
    const int64_t num = dx * t;
    int64_t q = num / dy;
    if (num % dy != 0 && num > 0) ++q;
    const int64_t x = x0 + q;
    const int64_t column = (x - kHalf + kOne - 1 + kOne) / kOne - 1;
    w.piece(row, int(std::clamp<int64_t>(column, 0, m_right - m_left)), sign * kOne, 0);
  }
}

void Rasterizer::flush() {
  if (m_curRow >= 0) {
    if (m_madeCount + 2 > m_made.size()) m_made.resize(std::max<size_t>(1024, m_made.size() * 2));
    CellWriter w = openCells();
    w.store();
    closeCells(w);
  }
  m_curRow = -1;
  m_curCover = m_curArea = 0;
}

void Rasterizer::bucketRows() {
  const size_t rows = size_t(m_rowMax - m_rowMin + 1);
  m_rowStart.assign(rows + 1, 0);
  const RowCell* made = m_made.data();
  // Cells sort by x, then style. With one style, or few enough that
  // there are not many more (x, style) pairs than cells, two counting
  // sorts, by that pair and then, keeping its order, by row, put every
  // row in order. That beats sorting each row after the fact: a row's
  // cells come from every edge crossing it, in the order the outline runs.
  const size_t width = size_t(m_right - m_left);
  const size_t stride = m_styleCount == 1 ? 1 : size_t(m_styleCount) + 1;
  const size_t pairs = width * stride;
  if (pairs <= 2 * m_madeCount + 4096) {
    auto pair = [&](const Cell& c) { return size_t(c.key >> 16) * stride + (stride == 1 ? 0 : (c.key & 0xFFFF)); };
    m_pairStart.assign(pairs + 1, 0);
    for (size_t i = 0; i < m_madeCount; ++i) {
      ++m_pairStart[pair(made[i].cell) + 1];
      ++m_rowStart[size_t(made[i].row - m_rowMin) + 1];
    }
    for (size_t k = 1; k <= pairs; ++k) m_pairStart[k] += m_pairStart[k - 1];
    for (size_t r = 1; r <= rows; ++r) m_rowStart[r] += m_rowStart[r - 1];
    if (m_byPair.size() < m_madeCount) m_byPair.resize(m_madeCount);
    for (size_t i = 0; i < m_madeCount; ++i) m_byPair[m_pairStart[pair(made[i].cell)]++] = made[i];
    if (m_cells.size() < m_madeCount) m_cells.resize(m_madeCount);
    for (size_t i = 0; i < m_madeCount; ++i) m_cells[m_rowStart[size_t(m_byPair[i].row - m_rowMin)]++] = m_byPair[i].cell;
    for (size_t r = rows; r > 0; --r) m_rowStart[r] = m_rowStart[r - 1];
    m_rowStart[0] = 0;
    return;
  }
  // Otherwise a counting sort on the row, which keeps each row's cells in
  // the order they were made; then each row on its own.
  for (size_t i = 0; i < m_madeCount; ++i) ++m_rowStart[size_t(made[i].row - m_rowMin) + 1];
  for (size_t r = 1; r <= rows; ++r) m_rowStart[r] += m_rowStart[r - 1];
  if (m_cells.size() < m_madeCount) m_cells.resize(m_madeCount);
  // Fill by advancing each row's start, then step the starts back.
  for (size_t i = 0; i < m_madeCount; ++i) m_cells[m_rowStart[size_t(made[i].row - m_rowMin)]++] = made[i].cell;
  for (size_t r = rows; r > 0; --r) m_rowStart[r] = m_rowStart[r - 1];
  m_rowStart[0] = 0;
  for (size_t r = 0; r < rows; ++r) sortCells(m_cells.data() + m_rowStart[r], m_rowStart[r + 1] - m_rowStart[r]);
}

const Rasterizer::Line* Rasterizer::bucketChunks() {
  // The chunks' lists one after the other; a small shape, in one chunk,
  // is swept from its list.
  const int first = (m_top + m_rowMin) >> kChunkShift, last = (m_top + m_rowMax) >> kChunkShift;
  const size_t chunks = size_t(last - first + 1);
  const std::vector<Line>* lists = m_chunkLines.data() + (first - m_chunkBase);
  if (chunks == 1) {
    m_chunkStart.assign({0, uint32_t(lists[0].size())});
    return lists[0].data();
  }
  m_chunkStart.resize(chunks + 1);
  size_t total = 0;
  for (size_t k = 0; k < chunks; ++k) {
    m_chunkStart[k] = uint32_t(total);
    total += lists[k].size();
  }
  m_chunkStart[chunks] = uint32_t(total);
  if (m_lines.size() < total) m_lines.resize(total);
  for (size_t k = 0; k < chunks; ++k) std::copy(lists[k].begin(), lists[k].end(), m_lines.begin() + m_chunkStart[k]);
  return m_lines.data();
}

Rasterizer::Cells Rasterizer::finish() {
  flush();
  Cells c;
  c.left = m_left;
  c.top = m_top;
  c.right = m_right;
  c.styleCount = m_styleCount;
  c.byLines = m_keepLines;
  if (empty()) return c;
  c.rowMin = m_rowMin;
  c.rowMax = m_rowMax;
  if (m_keepLines) {
    c.lines = bucketChunks();
    c.chunkStart = m_chunkStart.data();
    c.chunkMin = (m_top + m_rowMin) >> kChunkShift;
    c.chunkMax = (m_top + m_rowMax) >> kChunkShift;
    c.weight = m_weight;
    return c;
  }
  bucketRows();
  c.cells = m_cells.data();
  c.rowStart = m_rowStart.data();
  c.weight = m_madeCount;
  return c;
}

size_t Rasterizer::accumulate(const Cells& c, int chunk, int chunkTop, int rowFrom, int rowTo, uint32_t& repeats) {
  repeats = 0;
  if (chunk < c.chunkMin || chunk > c.chunkMax) return 0;
  const size_t k = size_t(chunk - c.chunkMin);
  const Line* begin = c.lines + c.chunkStart[k];
  const Line* end = c.lines + c.chunkStart[k + 1];
  if (begin == end) return 0;
  // A row that only upright lines cross, none of them starting or ending
  // in it, is covered as the row above it is when the same holds there
  // (the same lines cross both, each from top to bottom): the sweep
  // shows that row again instead of cutting and reading it. Rectangles,
  // the sides of frames and of their strokes are mostly such rows.
  uint32_t special = 0;
  for (const Line* line = begin; line != end; ++line) {
    const int first = std::max(rowFrom, line->rowFrom) - chunkTop, last = std::min(rowTo, line->rowTo) - 1 - chunkTop;
    if (first > last) continue;
    if (line->x0 != line->x1) {
      special |= ((2u << last) - 1) & ~((1u << first) - 1);
      continue;
    }
    const int top = (std::min(line->y0, line->y1) >> kShift) - chunkTop;
    const int bottom = ((std::max(line->y0, line->y1) - 1) >> kShift) - chunkTop;
    if (top >= first) special |= 1u << top;
    if (bottom <= last) special |= 1u << bottom;
  }
  const uint32_t range = ((1u << (rowTo - chunkTop)) - 1) & ~((1u << (rowFrom - chunkTop)) - 1);
  const uint32_t plain = range & ~special;
  repeats = plain & (plain << 1);
  const int width = c.right - c.left;
  const size_t stride = size_t(width) + 2;
  // Per row: a bit per pixel, then a bit per word of those (see
  // sweepLines).
  const size_t words = (size_t(width) + 63) / 64, markStride = words + (words + 63) / 64;
  if (m_dense.size() < kChunkRows * stride) m_dense.resize(kChunkRows * stride, 0);
  if (m_marks.size() < kChunkRows * markStride) m_marks.resize(kChunkRows * markStride, 0);
  uint32_t* dense = m_dense.data();
  uint64_t* marks = m_marks.data();
  // Adds a piece's cover and area in column ex of a row (d, m).
  auto add = [words](uint32_t* d, uint64_t* m, int ex, int32_t cover, int32_t area) {
    // The pixel takes cover minus its area share, the pixels right of it
    // the whole cover: the rest goes one on.
    d[ex] += uint32_t(cover * 512 - area);
    d[ex + 1] += uint32_t(area);
    m[size_t(ex) >> 6] |= uint64_t(1) << (ex & 63);
    m[words + (size_t(ex) >> 12)] |= uint64_t(1) << ((ex >> 6) & 63);
  };
  for (const Line* line = begin; line != end; ++line) {
    int32_t x0 = line->x0, y0 = line->y0, x1 = line->x1, y1 = line->y1;
    int sign = 1;
    if (y0 > y1) {
      std::swap(x0, x1);
      std::swap(y0, y1);
      sign = -1;
    }
    const int first = std::max(rowFrom, line->rowFrom), last = std::min(rowTo, line->rowTo) - 1;
    if (first > last) continue;
    if (x0 == x1) {
      // Upright: a piece in each row that is read, in one column. Right
      // of the clip covers nothing that shows.
      const int ex = x0 >> kShift;
      if (ex >= width) continue;
      const int32_t twice = 2 * (x0 & (kOne - 1));
      uint32_t rows = ((2u << (last - chunkTop)) - 1) & ~((1u << (first - chunkTop)) - 1) & ~repeats;
      for (; rows; rows &= rows - 1) {
        const int k = __builtin_ctz(rows);
        const int32_t top = (chunkTop + k) << kShift;
        const int32_t cover = sign * (std::min(y1, top + kOne) - std::max(y0, top));
        add(dense + size_t(k) * stride, marks + size_t(k) * markStride, ex, cover, cover * twice);
      }
      continue;
    }
    // A slanted line's rows are never left out. Only a line that reaches
    // the clip's right side has pieces to drop there.
    const bool reachesRight = std::max(x0, x1) >= (width << kShift);
    cutRows(x0, y0, x1, y1, sign, first, last + 1, [&](int r, int32_t xa, int32_t ya, int32_t xb, int32_t yb) {
      uint32_t* d = dense + size_t(r - chunkTop) * stride;
      uint64_t* m = marks + size_t(r - chunkTop) * markStride;
      if (reachesRight) {
        cutRow(xa, ya, xb, yb, [&](int ex, int32_t cover, int32_t area) {
          if (ex < width) add(d, m, ex, cover, area);
        });
      } else {
        cutRow(xa, ya, xb, yb, [&](int ex, int32_t cover, int32_t area) { add(d, m, ex, cover, area); });
      }
    });
  }
  return words;
}

} // namespace engine::render
