#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#include "engine/render/Transform.h"

namespace engine::render {

enum class FillRule : uint8_t { EvenOdd, NonZero };

// The coverage of one style in one pixel or span, 0..255.
struct StyleCoverage {
  uint16_t style;
  uint16_t coverage;
};

// Scanline rasterizer with exact-area coverage for many fill styles at
// once. See Rasterizer.cpp for the method.
//
// Use: reset() with the clip rectangle and the number of styles, add edges
// in device pixels, then sweep() with a sink that receives, row by row and
// left to right, single pixels on edges and spans between them, each with
// the coverage of every style present there.
class Rasterizer {
public:
  // Clip rectangle in pixels, [left, right) x [top, bottom); styles are
  // 1..styleCount (0 means "no style" on an edge side).
  // With point sampling a pixel takes the winding at its centre, all or
  // nothing, instead of its covered area: drawing without anti-aliasing.
  void reset(int left, int top, int right, int bottom, int styleCount, bool pointSampling = false);

  // An edge from p0 to p1: `right` gets +1 winding and `left` -1 (the
  // movie's fill1 and fill0). Either may be 0.
  void addLine(Point p0, Point p1, uint16_t left, uint16_t right);
  // A quadratic curve, flattened so that no chord strays more than
  // `tolerance` pixels from the curve.
  void addQuad(Point p0, Point c, Point p1, double tolerance, uint16_t left, uint16_t right);
  // How many chords of equal parameter steps addQuad() makes of a curve
  // for that tolerance (at most 1024); strokes flatten by the same rule.
  static int curveSteps(Point p0, Point c, Point p1, double tolerance);
  // A closed polygon with one style on its inside (either orientation).
  void addPolygon(const Point* points, size_t count, uint16_t style);

  bool empty() const { return m_rowMin > m_rowMax; }

  struct Cell {
    uint32_t key;  // x << 16 | style, so sorting orders by x then style
    int32_t cover;
    int32_t area;
  };

  // A one-style shape keeps its edges as lines until it is swept, in
  // chunks of kChunkRows rows of the target (chunk k holds rows 16k to
  // 16k + 15): a line from (x0, y0) to (x1, y1) in fixed point, the
  // clip's top left at 0, with the style on its right (an edge with the
  // style on its left is kept the other way round), and the rows
  // [rowFrom, rowTo) of it (counted from the clip's top) that lie in one
  // chunk.
  static constexpr int kChunkShift = 4;
  static constexpr int kChunkRows = 1 << kChunkShift;
  struct Line {
    int32_t x0, y0, x1, y1;
    int32_t rowFrom, rowTo;
  };

  // The edges added since reset() as a sweep reads them. Many styles:
  // cells bucketed by row and in order along each row; rows are counted
  // from `top`, and row r holds cells[rowStart[r - rowMin]] up to
  // cells[rowStart[r - rowMin + 1]]. One style: lines bucketed by chunk;
  // chunk k holds lines[chunkStart[k - chunkMin]] up to the next start.
  // Being plain data, it can be copied aside and swept later, in parts.
  struct Cells {
    const Cell* cells = nullptr;
    const uint32_t* rowStart = nullptr;
    const Line* lines = nullptr;
    const uint32_t* chunkStart = nullptr;
    bool byLines = false;
    int rowMin = 0, rowMax = -1;
    int chunkMin = 0, chunkMax = -1;
    int left = 0, top = 0, right = 0;
    int styleCount = 0;
    // About how many cells the shape touches: the work of sweeping it.
    size_t weight = 0;

    bool empty() const { return rowMin > rowMax; }
    // Cells, or lines, and the entries of rowStart, or chunkStart.
    size_t count() const {
      if (empty()) return 0;
      return byLines ? chunkStart[chunkMax - chunkMin + 1] : rowStart[rowMax - rowMin + 1];
    }
    size_t starts() const { return empty() ? 0 : size_t(byLines ? chunkMax - chunkMin : rowMax - rowMin) + 2; }
    const Cell* row(int r, size_t& n) const {
      const size_t k = size_t(r - rowMin);
      n = rowStart[k + 1] - rowStart[k];
      return cells + rowStart[k];
    }
  };

  // Ends adding edges and puts the cells in order; valid until the next
  // reset() or edge.
  Cells finish();

  // Sink needs: void pixel(int x, int y, const StyleCoverage*, int n);
  //             void span(int x0, int x1, int y, const StyleCoverage*, int n);
  // Pixels and spans are inside the clip rectangle; coverage is never 0.
  // Optional: void prefetch(int x, int y), a hint that pixel (x, y) comes
  // soon, given when the sink's bool `prefetching` is set; and
  // void run(int x, int y, const uint8_t* coverage, int n, uint16_t style),
  // neighbouring edge pixels of one style at once (coverage never 0),
  // which a shape of one style then gets instead of pixel() one by one;
  // with the sink's int `joinSpans` above 0, such a run may also hold
  // spans of up to that many pixels and gaps (coverage 0) between its
  // edge pixels. Rows that repeat the row above go to
  // void spans(int x0, int x1, int y0, int y1, const StyleCoverage*, int n)
  // and void runs(int x, int y0, int y1, const uint8_t*, int n, uint16_t
  // style), the same span or run in rows [y0, y1), where the sink has
  // them.
  template <class Sink> void sweep(Sink& sink, FillRule rule, bool antiAlias) {
    const Cells c = finish();
    sweep(c, sink, rule, antiAlias, c.top + c.rowMin, c.top + c.rowMax + 1);
  }
  // Sweeps the pixel rows [yFrom, yTo) of cells finished by this or
  // another rasterizer; this one's sweep state must have room for their
  // styles, which any reset() for as many styles gave it.
  template <class Sink> void sweep(const Cells& cells, Sink& sink, FillRule rule, bool antiAlias, int yFrom, int yTo);

  // Coverage 0..255 of an accumulated winding value (see Rasterizer.cpp).
  static uint16_t coverage(int64_t value, FillRule rule, bool antiAlias);

private:
  static void sortCells(Cell* cells, size_t n);
  template <class Sink>
  void sweepLines(const Cells& c, Sink& sink, FillRule rule, bool antiAlias, int rowFrom, int rowTo);
  // Adds the pieces of chunk `chunk`'s lines in rows [rowFrom, rowTo) to
  // the dense rows (row chunkTop at m_dense[0]); returns the words of
  // marks per row. Rows covered as the row above them is are left out
  // and set in `repeats`, bit r - chunkTop for row r.
  size_t accumulate(const Cells& c, int chunk, int chunkTop, int rowFrom, int rowTo, uint32_t& repeats);
  template <class Sink> void prefetchRow(const Cells& c, Sink& sink, int row);
  template <class Sink> void sweepSingle(const Cells& c, Sink& sink, FillRule rule, bool antiAlias, int rowFrom, int rowTo);
  // Lines in fixed point go to the cells through a writer, which holds
  // the rasterizer's cell state in locals from openCells() to closeCells().
  struct CellWriter;
  // The styles of the edges that follow; the cell being made is finished
  // when they change.
  void useStyles(uint16_t left, uint16_t right);
  // A point inside the clip rectangle in fixed point, rounded.
  std::pair<int32_t, int32_t> fixed(Point p) const;
  CellWriter openCells();
  void closeCells(const CellWriter& w);
  bool roomFor(CellWriter& w, size_t entries);
  void lineFixed(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
  void line(CellWriter& w, int32_t x0, int32_t y0, int32_t x1, int32_t y1);
  void lineSamples(CellWriter& w, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int sign);
  void keepLine(CellWriter& w, int32_t x0, int32_t y0, int32_t x1, int32_t y1);
  void flush();
  void bucketRows();
  // Puts the lines in order of chunk, and returns where they are.
  const Line* bucketChunks();

  int m_left = 0, m_top = 0, m_right = 0, m_bottom = 0;
  int m_styleCount = 0;
  bool m_pointSampling = false;
  bool m_keepLines = false;
  int m_rowMin = 0, m_rowMax = -1;
  // Cells as they are made, each with its row, then bucketed by row for
  // the sweep: one buffer written and read in order, instead of a buffer
  // per row scattered over the heap.
  struct RowCell {
    int32_t row;
    Cell cell;
  };
  std::vector<RowCell> m_made;
  size_t m_madeCount = 0;
  // The counting sorts' scratch: the cells in (x, style) order, and where
  // each pair's cells start.
  std::vector<RowCell> m_byPair;
  std::vector<uint32_t> m_pairStart;
  std::vector<Cell> m_cells;
  std::vector<uint32_t> m_rowStart;  // row r's cells: [m_rowStart[r - m_rowMin], ...[+1])
  // A one-style shape's lines, listed by chunk (counted from the one
  // holding the clip's top row) as they are made, then put in one array.
  std::vector<std::vector<Line>> m_chunkLines;
  static constexpr size_t kChunkLinesKept = 4096;
  int m_chunkBase = 0;
  std::vector<Line> m_lines;
  std::vector<uint32_t> m_chunkStart;
  size_t m_weight = 0;

  // The cell being accumulated and the styles of the edge being added.
  int m_curRow = -1, m_curX = 0;
  int32_t m_curCover = 0, m_curArea = 0;
  uint16_t m_left0 = 0, m_right1 = 0;

  // A chunk of a one-style shape while it is swept: per row, every
  // pixel's share of the running coverage value and a mark for each
  // pixel given one. The sweep leaves both zero again.
  std::vector<uint32_t> m_dense;
  std::vector<uint64_t> m_marks;
  // What the row read last gave the sink, to give again for the rows
  // covered as it is: runs (coverage 0, their bytes from `at` in
  // m_rowBytes) and spans.
  struct RowOp {
    int x, n;
    uint16_t coverage;
    uint32_t at;
  };
  std::vector<RowOp> m_rowOps;
  std::vector<uint8_t> m_rowBytes;

  // Sweep state, indexed by style; kept between sweeps to avoid allocation.
  std::vector<int32_t> m_acc;
  std::vector<uint32_t> m_stamp;
  uint32_t m_stampNow = 0;
  std::vector<uint16_t> m_active;
  std::vector<StyleCoverage> m_list;
  uint32_t m_hints = 0;
};

inline uint16_t Rasterizer::coverage(int64_t value, FillRule rule, bool antiAlias) {
  // value is in 1/(256 * 512) of a pixel: 1 << 17 is full coverage.
  constexpr int64_t kFull = int64_t(1) << 17;
  int64_t v = value < 0 ? -value : value;
  if (rule == FillRule::EvenOdd) {
    v &= 2 * kFull - 1;
    if (v > kFull) v = 2 * kFull - v;
  } else if (v > kFull) {
    v = kFull;
  }
  if (!antiAlias) return v >= kFull / 2 ? 255 : 0;
  return uint16_t((v * 255 + kFull / 2) >> 17);
}

inline void Rasterizer::sortCells(Cell* cells, size_t n) {
  // A row holds a few cells, mostly in runs already in order: insertion
  // sort is the quickest there.
  if (n > 24) {
    std::sort(cells, cells + n, [](const Cell& a, const Cell& b) { return a.key < b.key; });
    return;
  }
  for (size_t i = 1; i < n; ++i) {
    const Cell c = cells[i];
    size_t j = i;
    for (; j > 0 && cells[j - 1].key > c.key; --j) cells[j] = cells[j - 1];
    cells[j] = c;
  }
}

template <class Sink> void Rasterizer::prefetchRow(const Cells& c, Sink& sink, int row) {
  if constexpr (requires(Sink& s) { s.prefetch(0, 0); }) {
    // A thin outline touches a few pixels per row, each row in other
    // cache lines than the last; asking for a later row's pixels ahead of
    // time overlaps those misses with this row's work. A small target
    // stays in the cache and needs none of it.
    constexpr int kAhead = 1;
    if (!sink.prefetching || row + kAhead > c.rowMax) return;
    int lastBlock = -1;
    uint32_t hints = 0;
    size_t n = 0;
    const Cell* cells = c.row(row + kAhead, n);
    for (size_t i = 0; i < n; ++i) {
      const int x = int(cells[i].key >> 16);
      if ((x >> 3) == lastBlock) continue;
      lastBlock = x >> 3;
      sink.prefetch(c.left + x, c.top + row + kAhead);
      ++hints;
    }
    // Kept: a loop whose only effect is a hint may otherwise be dropped
    // as having no effect at all.
    m_hints += hints;
  }
}

template <class Sink>
void Rasterizer::sweepSingle(const Cells& c, Sink& sink, FillRule rule, bool antiAlias, int rowFrom, int rowTo) {
  // One style: the running cover is one number, and no style list needs
  // keeping. Edge pixels next to each other (a shallow edge crosses many
  // in a row) go to the sink together when it takes runs.
  constexpr bool kRuns = requires(Sink& s, const uint8_t* cov) { s.run(0, 0, cov, 1, uint16_t(1)); };
  constexpr int kRunMax = 64;
  uint8_t run[kRunMax];
  int runX = 0, runN = 0, y = 0;
  uint16_t runStyle = 0;
  auto endRun = [&] {
    if constexpr (kRuns) {
      if (runN > 0) sink.run(runX, y, run, runN, runStyle);
      runN = 0;
    }
  };
  for (int row = rowFrom; row < rowTo; ++row) {
    prefetchRow(c, sink, row);
    size_t n = 0;
    const Cell* cells = c.row(row, n);
    if (n == 0) continue;
    y = c.top + row;
    int32_t acc = 0;
    size_t i = 0;
    while (i < n) {
      const uint32_t key = cells[i].key;
      int32_t cover = 0, area = 0;
      for (; i < n && cells[i].key == key; ++i) {
        cover += cells[i].cover;
        area += cells[i].area;
      }
      const int x = c.left + int(key >> 16);
      acc += cover;
      if (uint16_t cov = coverage(int64_t(acc) * 512 - area, rule, antiAlias)) {
        if constexpr (kRuns) {
          if (runN == 0 || x != runX + runN || runN == kRunMax) {
            endRun();
            runX = x;
            runStyle = uint16_t(key & 0xFFFF);
          }
          run[runN++] = uint8_t(cov);
        } else {
          StyleCoverage sc{uint16_t(key & 0xFFFF), cov};
          sink.pixel(x, y, &sc, 1);
        }
      }
      if (acc == 0) continue;
      const int next = i < n ? c.left + int(cells[i].key >> 16) : c.right;
      if (next > x + 1) {
        if (uint16_t cov = coverage(int64_t(acc) * 512, rule, antiAlias)) {
          StyleCoverage sc{uint16_t(key & 0xFFFF), cov};
          sink.span(x + 1, next, y, &sc, 1);
        }
      }
    }
    endRun();
  }
}

template <class Sink>
void Rasterizer::sweepLines(const Cells& c, Sink& sink, FillRule rule, bool antiAlias, int rowFrom, int rowTo) {
  // Chunk by chunk: the lines add every pixel's share of the coverage
  // value to dense rows and mark the pixels they touch; a row is then
  // read from mark to mark with a running sum, which is the value the
  // cells of a sorted row would give, without sorting anything. What a
  // row gives the sink is kept when the next row is covered the same, and
  // given again for it.
  constexpr bool kRuns = requires(Sink& s, const uint8_t* cov) { s.run(0, 0, cov, 1, uint16_t(1)); };
  constexpr int kRunMax = 64;
  const int width = c.right - c.left;
  const size_t stride = size_t(width) + 2;
  // A row gives at most a run or a span per pixel and a span at its end.
  if (m_rowOps.size() < size_t(width) + 1) m_rowOps.resize(size_t(width) + 1);
  if (m_rowBytes.size() < size_t(width)) m_rowBytes.resize(size_t(width));
  RowOp* ops = m_rowOps.data();
  uint8_t* bytes = m_rowBytes.data();
  size_t opCount = 0, byteCount = 0;
  bool keeping = false;
  uint8_t run[kRunMax];
  int runX = 0, runN = 0, y = 0;
  auto giveRun = [&](int x, int row, const uint8_t* cov, int n) {
    if constexpr (kRuns) {
      sink.run(x, row, cov, n, uint16_t(1));
    } else {
      for (int i = 0; i < n; ++i) {
        StyleCoverage sc{1, cov[i]};
        sink.pixel(x + i, row, &sc, 1);
      }
    }
  };
  auto giveSpan = [&](int x0, int x1, uint16_t cov) {
    StyleCoverage sc{1, cov};
    sink.span(x0, x1, y, &sc, 1);
  };
  auto endRun = [&] {
    while (runN > 0 && run[runN - 1] == 0) --runN;
    if (runN > 0) {
      giveRun(runX, y, run, runN);
      if (keeping) {
        ops[opCount++] = {runX, runN, 0, uint32_t(byteCount)};
        std::copy(run, run + runN, bytes + byteCount);
        byteCount += size_t(runN);
      }
      runN = 0;
    }
  };
  // A sink that blends a run about as fast as a span may take short
  // spans, and short gaps, inside the run they cut.
  int joins = 0;
  if constexpr (requires(Sink& s) { int(s.joinSpans); }) joins = kRuns ? sink.joinSpans : 0;
  auto span = [&](int x0, int x1, uint16_t cov) {
    const int n = x1 - x0;
    if (n <= joins && runN > 0 && x0 == runX + runN && runN + n <= kRunMax) {
      std::fill(run + runN, run + runN + n, uint8_t(cov));
      runN += n;
      return;
    }
    endRun();
    if (cov == 0) return;
    giveSpan(x0, x1, cov);
    if (keeping) ops[opCount++] = {x0, n, cov, 0};
  };
  auto value = [](uint32_t v) { return int64_t(int32_t(v)); };
  const int chunkFrom = (c.top + rowFrom) >> kChunkShift, chunkTo = (c.top + rowTo - 1) >> kChunkShift;
  for (int chunk = chunkFrom; chunk <= chunkTo; ++chunk) {
    const int chunkTop = (chunk << kChunkShift) - c.top;
    const int ra = std::max(rowFrom, chunkTop), rb = std::min(rowTo, chunkTop + kChunkRows);
    uint32_t repeats = 0;
    const size_t words = accumulate(c, chunk, chunkTop, ra, rb, repeats);
    if (words == 0) continue;
    // A row's marks, a bit per pixel, then a bit per word of marks that
    // has any, so that a wide row with a few marks is read quickly.
    const size_t groups = (words + 63) / 64, markStride = words + groups;
    for (int row = ra; row < rb; ++row) {
      y = c.top + row;
      if ((repeats >> (row - chunkTop)) & 1) {
        // This row and the next `rows` - 1 are covered as the row kept.
        const int rows = __builtin_ctz(~(repeats >> (row - chunkTop)));
        for (size_t i = 0; i < opCount; ++i) {
          const RowOp& op = ops[i];
          if (op.coverage) {
            const StyleCoverage sc{1, op.coverage};
            if constexpr (requires { sink.spans(0, 1, 0, 1, &sc, 1); }) {
              sink.spans(op.x, op.x + op.n, y, y + rows, &sc, 1);
            } else {
              for (int k = 0; k < rows; ++k) sink.span(op.x, op.x + op.n, y + k, &sc, 1);
            }
          } else if constexpr (requires(const uint8_t* cov) { sink.runs(0, 0, 1, cov, 1, uint16_t(1)); }) {
            sink.runs(op.x, y, y + rows, bytes + op.at, op.n, uint16_t(1));
          } else {
            for (int k = 0; k < rows; ++k) giveRun(op.x, y + k, bytes + op.at, op.n);
          }
        }
        row += rows - 1;
        continue;
      }
      keeping = (repeats >> (row + 1 - chunkTop)) & 1;
      opCount = byteCount = 0;
      uint32_t* d = m_dense.data() + size_t(row - chunkTop) * stride;
      uint64_t* marks = m_marks.data() + size_t(row - chunkTop) * markStride;
      uint32_t sum = 0;
      int from = 0;  // pixels [from, x) before the next mark share `sum`
      for (size_t g = 0; g < groups; ++g) {
        uint64_t any = marks[words + g];
        marks[words + g] = 0;
        for (; any; any &= any - 1) {
          const size_t k = g * 64 + size_t(__builtin_ctzll(any));
          uint64_t bits = marks[k];
          marks[k] = 0;
          do {
            const int x = int(k * 64) + __builtin_ctzll(bits);
            bits &= bits - 1;
            if (x > from) span(c.left + from, c.left + x, sum != 0 ? coverage(value(sum), rule, antiAlias) : 0);
            sum += d[x];
            d[x] = 0;
            const uint16_t cov = coverage(value(sum), rule, antiAlias);
            if (cov != 0 || (runN > 0 && joins > 0)) {
              if (runN == kRunMax || (runN > 0 && c.left + x != runX + runN)) endRun();
              if (runN == 0) runX = c.left + x;
              run[runN++] = uint8_t(cov);
            }
            // The pixel's area share ends here; from the next one on the
            // edge covers it whole.
            sum += d[x + 1];
            d[x + 1] = 0;
            from = x + 1;
          } while (bits);
        }
      }
      // Paths cut by the right edge of the clip leave cover behind.
      if (sum != 0 && from < width) {
        if (uint16_t cov = coverage(value(sum), rule, antiAlias)) span(c.left + from, c.right, cov);
      }
      endRun();
    }
  }
}

template <class Sink>
void Rasterizer::sweep(const Cells& c, Sink& sink, FillRule rule, bool antiAlias, int yFrom, int yTo) {
  const int rowFrom = std::max(c.rowMin, yFrom - c.top), rowTo = std::min(c.rowMax + 1, yTo - c.top);
  if (rowFrom >= rowTo) return;
  if (m_acc.size() <= size_t(c.styleCount)) {
    m_acc.resize(size_t(c.styleCount) + 1, 0);
    m_stamp.resize(size_t(c.styleCount) + 1, 0);
  }
  if (c.byLines) {
    sweepLines(c, sink, rule, antiAlias, rowFrom, rowTo);
    return;
  }
  if (c.styleCount == 1) {
    sweepSingle(c, sink, rule, antiAlias, rowFrom, rowTo);
    return;
  }
  for (int row = rowFrom; row < rowTo; ++row) {
    prefetchRow(c, sink, row);
    size_t n = 0;
    const Cell* cells = c.row(row, n);
    if (n == 0) continue;
    const int y = c.top + row;
    m_active.clear();
    size_t i = 0;
    while (i < n) {
      const uint32_t cx = cells[i].key >> 16;
      const int x = c.left + int(cx);
      ++m_stampNow;
      m_list.clear();
      size_t j = i;
      // Each style present at x: its own cells finish the pixel, then its
      // total cover carries on to the right.
      while (j < n && (cells[j].key >> 16) == cx) {
        const uint32_t key = cells[j].key;
        const uint16_t s = uint16_t(key & 0xFFFF);
        int32_t cover = 0, area = 0;
        for (; j < n && cells[j].key == key; ++j) {
          cover += cells[j].cover;
          area += cells[j].area;
        }
        const int32_t before = m_acc[s];
        const int32_t after = before + cover;
        m_acc[s] = after;
        m_stamp[s] = m_stampNow;
        if (uint16_t cov = coverage(int64_t(after) * 512 - area, rule, antiAlias)) m_list.push_back({s, cov});
        if (before == 0 && after != 0) {
          m_active.push_back(s);
        } else if (before != 0 && after == 0) {
          m_active.erase(std::find(m_active.begin(), m_active.end(), s));
        }
      }
      // Styles already inside at x without an edge there cover it fully.
      for (uint16_t s : m_active) {
        if (m_stamp[s] == m_stampNow) continue;
        if (uint16_t cov = coverage(int64_t(m_acc[s]) * 512, rule, antiAlias)) m_list.push_back({s, cov});
      }
      if (!m_list.empty()) sink.pixel(x, y, m_list.data(), int(m_list.size()));
      const int next = j < n ? c.left + int(cells[j].key >> 16) : c.right;
      if (next > x + 1 && !m_active.empty()) {
        m_list.clear();
        for (uint16_t s : m_active) {
          if (uint16_t cov = coverage(int64_t(m_acc[s]) * 512, rule, antiAlias)) m_list.push_back({s, cov});
        }
        if (!m_list.empty()) sink.span(x + 1, next, y, m_list.data(), int(m_list.size()));
      }
      i = j;
    }
    // Paths cut by the right edge of the clip leave cover behind.
    for (uint16_t s : m_active) m_acc[s] = 0;
    for (size_t k = 0; k < n; ++k) m_acc[cells[k].key & 0xFFFF] = 0;
  }
}

} // namespace engine::render
