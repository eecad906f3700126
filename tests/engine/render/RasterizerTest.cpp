#include "engine/render/Rasterizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>
#include <vector>

#include "engine/render/ReferenceRasterizer.h"

namespace engine::render {
namespace {

// Collects swept coverage into one plane per style.
struct CoverageGrid {
  int width, height, styles;
  std::vector<uint16_t> cov;
  CoverageGrid(int w, int h, int s) : width(w), height(h), styles(s), cov(size_t(w * h * (s + 1)), 0) {}
  uint16_t& at(int s, int x, int y) { return cov[size_t((s * height + y) * width + x)]; }
  void pixel(int x, int y, const StyleCoverage* list, int n) {
    for (int i = 0; i < n; ++i) at(list[i].style, x, y) += list[i].coverage;
  }
  void span(int x0, int x1, int y, const StyleCoverage* list, int n) {
    for (int x = x0; x < x1; ++x) pixel(x, y, list, n);
  }
};

// A grid that also takes neighbouring edge pixels as runs.
struct RunGrid : CoverageGrid {
  using CoverageGrid::CoverageGrid;
  bool takesRuns = true;
  void run(int x, int y, const uint8_t* coverage, int n, uint16_t style) {
    for (int i = 0; i < n; ++i) at(style, x + i, y) += coverage[i];
  }
};

void addPolygon(Rasterizer& r, const std::vector<Point>& pts, uint16_t style) { r.addPolygon(pts.data(), pts.size(), style); }

CoverageGrid sweepPolygons(int w, int h, const std::vector<std::vector<Point>>& polys, FillRule rule, bool aa = true) {
  Rasterizer r;
  r.reset(0, 0, w, h, 1);
  for (const auto& p : polys) addPolygon(r, p, 1);
  CoverageGrid g(w, h, 1);
  r.sweep(g, rule, aa);
  return g;
}

TEST(Rasterizer, CoverageOfTinyShapes) {
  struct Case {
    const char* name;
    std::vector<Point> poly;
    std::vector<uint16_t> expected;  // 3x3 pixels, row by row
  };
  const Case cases[] = {
      {"unit square on the grid", {{1, 1}, {2, 1}, {2, 2}, {1, 2}}, {0, 0, 0, 0, 255, 0, 0, 0, 0}},
      {"unit square across four pixels", {{0.5, 0.5}, {1.5, 0.5}, {1.5, 1.5}, {0.5, 1.5}},
       {64, 64, 0, 64, 64, 0, 0, 0, 0}},
      {"half pixel wide bar", {{1, 0}, {1.5, 0}, {1.5, 3}, {1, 3}}, {0, 128, 0, 0, 128, 0, 0, 128, 0}},
      {"diagonal halves a pixel", {{0, 0}, {1, 0}, {0, 1}}, {128, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"quarter-pixel sliver", {{2, 2}, {2.25, 2}, {2.25, 3}, {2, 3}}, {0, 0, 0, 0, 0, 0, 0, 0, 64}},
  };
  for (const Case& c : cases) {
    for (FillRule rule : {FillRule::NonZero, FillRule::EvenOdd}) {
      CoverageGrid g = sweepPolygons(3, 3, {c.poly}, rule);
      for (int i = 0; i < 9; ++i) {
        EXPECT_NEAR(g.at(1, i % 3, i / 3), c.expected[size_t(i)], 1) << c.name << " pixel " << i;
      }
    }
  }
}

TEST(Rasterizer, FillRulesDifferOnlyWhereWindingExceedsOne) {
  // Two overlapping squares drawn the same way round: the overlap has
  // winding 2, filled by non-zero and empty under even-odd.
  std::vector<Point> a = {{0, 0}, {6, 0}, {6, 6}, {0, 6}}, b = {{3, 3}, {9, 3}, {9, 9}, {3, 9}};
  CoverageGrid nz = sweepPolygons(10, 10, {a, b}, FillRule::NonZero);
  CoverageGrid eo = sweepPolygons(10, 10, {a, b}, FillRule::EvenOdd);
  EXPECT_EQ(nz.at(1, 4, 4), 255);
  EXPECT_EQ(eo.at(1, 4, 4), 0);
  for (auto [x, y] : {std::pair{1, 1}, {7, 7}, {1, 7}}) {
    uint16_t expected = (x < 6 && y < 6) || (x >= 3 && y >= 3) ? 255 : 0;
    EXPECT_EQ(nz.at(1, x, y), expected) << x << "," << y;
    EXPECT_EQ(eo.at(1, x, y), expected) << x << "," << y;
  }
}

TEST(Rasterizer, WithoutAntiAliasingCoverageIsAllOrNothing) {
  CoverageGrid g = sweepPolygons(3, 3, {{{0.3, 0.3}, {2.4, 0.3}, {2.4, 2.8}, {0.3, 2.8}}}, FillRule::NonZero, false);
  for (uint16_t c : g.cov) EXPECT_TRUE(c == 0 || c == 255);
  EXPECT_EQ(g.at(1, 1, 0), 255);  // 70% covered
  EXPECT_EQ(g.at(1, 0, 0), 0);    // 49% covered
  EXPECT_EQ(g.at(1, 1, 1), 255);
  EXPECT_EQ(g.at(1, 2, 2), 0);    // 32% covered
}

// A sink that takes runs of edge pixels gets, run by run, exactly the
// coverage another gets pixel by pixel: shallow edges make runs longer
// than the run buffer, and runs break at spans and at gaps.
TEST(Rasterizer, RunsOfEdgePixelsCarryTheSameCoverage) {
  struct RunGrid : CoverageGrid {
    using CoverageGrid::CoverageGrid;
    int runs = 0, longest = 0;
    void run(int x, int y, const uint8_t* coverage, int n, uint16_t style) {
      ++runs;
      longest = std::max(longest, n);
      for (int i = 0; i < n; ++i) {
        EXPECT_NE(coverage[i], 0);
        at(style, x + i, y) += coverage[i];
      }
    }
  };
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> u(0, 1);
  const int w = 300, h = 40;
  for (int trial = 0; trial < 20; ++trial) {
    Rasterizer r;
    r.reset(0, 0, w, h, 1);
    for (int poly = 0; poly < 3; ++poly) {
      // Long and flat, then anything.
      std::vector<Point> pts = {{u(rng) * 20, u(rng) * h}, {w - u(rng) * 20, u(rng) * h}, {u(rng) * w, u(rng) * h}};
      r.addPolygon(pts.data(), pts.size(), 1);
    }
    for (FillRule rule : {FillRule::NonZero, FillRule::EvenOdd}) {
      CoverageGrid byPixel(w, h, 1);
      RunGrid byRun(w, h, 1);
      Rasterizer a = r, b = r;
      a.sweep(byPixel, rule, true);
      b.sweep(byRun, rule, true);
      EXPECT_EQ(byRun.cov, byPixel.cov) << "trial " << trial;
      EXPECT_GT(byRun.runs, 0);
      if (trial == 0) {
        EXPECT_GT(byRun.longest, 63);
      }
    }
  }
}

// A one-style shape keeps its lines and sweeps them chunk by chunk into
// dense rows; the same edges with a second, unused style go through
// sorted cells. Every pixel must come out the same, whatever rows a sweep
// is asked for: a clip whose top is not on a chunk, rows swept in pieces
// that cut chunks, lines spanning many chunks, crossing the clip's sides
// and ending on its right edge, rows wider than one word of marks and
// wider than one word of such words.
TEST(Rasterizer, KeptLinesGiveTheCellsCoverage) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> u(0, 1);
  struct Size {
    int w, h, trials;
  };
  for (const Size size : {Size{150, 90, 30}, Size{4300, 40, 4}}) {
    const int left = 5, top = 7, w = size.w, h = size.h;
    for (int trial = 0; trial < size.trials; ++trial) {
      Rasterizer lines, cells;
      lines.reset(left, top, left + w, top + h, 1);
      cells.reset(left, top, left + w, top + h, 2);
      auto point = [&] {
        // Mostly inside, some beyond every side, some on the right edge.
        const double x = u(rng) < 0.1 ? left + w : left - 20 + u(rng) * (w + 40);
        return Point{x, top - 20 + u(rng) * (h + 40)};
      };
      // Whole or quarter pixels, so that upright sides start and end on
      // row boundaries and inside rows.
      auto snap = [&](double v) { return u(rng) < 0.5 ? std::round(v) : std::round(v * 4) / 4; };
      // A third of the trials have upright and level sides only.
      for (int poly = trial % 3 == 0 ? 4 : 0; poly < 6; ++poly) {
        std::vector<Point> pts;
        if (poly < 4) {
          const int n = 3 + int(rng() % 5);
          for (int i = 0; i < n; ++i) pts.push_back(point());
        } else {
          // Rectangles and L shapes: the rows that only upright sides
          // cross, which the sweep gives again from the row above.
          const Point a = point(), b = point();
          const double x0 = snap(std::min(a.x, b.x)), x1 = snap(std::max(a.x, b.x));
          const double y0 = snap(std::min(a.y, b.y)), y1 = snap(std::max(a.y, b.y));
          const double xm = snap((x0 + x1) / 2), ym = snap((y0 + y1) / 2);
          if (poly == 4) pts = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
          else pts = {{x0, y0}, {xm, y0}, {xm, ym}, {x1, ym}, {x1, y1}, {x0, y1}};
          if (trial % 2) std::reverse(pts.begin(), pts.end());
        }
        const int n = int(pts.size());
        for (int i = 0; i < n; ++i) {
          const Point a = pts[size_t(i)], b = pts[size_t((i + 1) % n)];
          if (poly < 4 && i % 3 == 2) {
            const Point c = point();
            lines.addQuad(a, c, b, 0.1, 0, 1);
            cells.addQuad(a, c, b, 0.1, 0, 1);
          } else {
            lines.addLine(a, b, 0, 1);
            cells.addLine(a, b, 0, 1);
          }
        }
      }
      const Rasterizer::Cells kept = lines.finish(), sorted = cells.finish();
      ASSERT_TRUE(kept.byLines);
      ASSERT_FALSE(sorted.byLines);
      for (FillRule rule : {FillRule::NonZero, FillRule::EvenOdd}) {
        CoverageGrid want(left + w, top + h, 2);
        RunGrid got(left + w, top + h, 1);
        // Half the time the edge pixels come pixel by pixel, as a sink
        // without runs takes them.
        got.takesRuns = trial % 4 < 2;
        cells.sweep(sorted, want, rule, true, 0, top + h);
        // Pieces of 1 to 40 rows, from above the clip to below it.
        for (int y = 0; y < top + h + 5;) {
          const int next = y + 1 + int(rng() % 40);
          if (got.takesRuns) lines.sweep(kept, got, rule, true, y, next);
          else lines.sweep(kept, static_cast<CoverageGrid&>(got), rule, true, y, next);
          y = next;
        }
        for (int y = 0; y < top + h; ++y) {
          for (int x = 0; x < left + w; ++x) {
            ASSERT_EQ(got.at(1, x, y), want.at(1, x, y)) << "trial " << trial << " rule " << int(rule) << " at " << x << "," << y;
          }
        }
      }
    }
  }
}

// Without anti-aliasing a pixel takes the winding at its centre: a thin
// strip through the centres fills its row, one beside them fills nothing,
// and edges through centres follow the top-left rule.
TEST(Rasterizer, PointSamplingTakesTheWindingAtPixelCentres) {
  struct Case {
    const char* what;
    std::vector<Point> polygon;
    std::vector<int> filled;  // y * 4 + x
  };
  const Case cases[] = {
      {"strip through the centres", {{0, 0.45}, {4, 0.45}, {4, 0.55}, {0, 0.55}}, {0, 1, 2, 3}},
      {"strip missing them, 45% of each pixel", {{0, 1.0}, {4, 1.0}, {4, 1.45}, {0, 1.45}}, {}},
      {"edges on centres", {{0.5, 0.5}, {2.5, 0.5}, {2.5, 1.5}, {0.5, 1.5}}, {0, 1}},
      {"triangle round one centre", {{1.45, 2.45}, {1.6, 2.45}, {1.5, 2.6}}, {9}},
  };
  for (const Case& c : cases) {
    Rasterizer r;
    r.reset(0, 0, 4, 4, 1, true);
    r.addPolygon(c.polygon.data(), c.polygon.size(), 1);
    CoverageGrid g(4, 4, 1);
    r.sweep(g, FillRule::NonZero, false);
    std::vector<int> filled;
    for (int i = 0; i < 16; ++i) {
      EXPECT_TRUE(g.at(1, i % 4, i / 4) == 0 || g.at(1, i % 4, i / 4) == 255) << c.what;
      if (g.at(1, i % 4, i / 4)) filled.push_back(i);
    }
    EXPECT_EQ(filled, c.filled) << c.what;
  }
}

// On random polygons, single and many styles, both fill rules: each pixel
// gets exactly the winding at its centre, worked out here edge by edge
// from the same 1/256-pixel coordinates.
TEST(Rasterizer, PointSamplingMatchesCentreWindingOnRandomShapes) {
  std::mt19937 rng(99);
  std::uniform_real_distribution<double> inside(0, 24);
  const int w = 24, h = 24;
  for (int styles : {1, 3}) {
    for (int trial = 0; trial < 30; ++trial) {
      struct Line { int64_t x0, y0, x1, y1; uint16_t left, right; };
      std::vector<Line> lines;
      Rasterizer r;
      r.reset(0, 0, w, h, styles, true);
      for (int poly = 0; poly < 3; ++poly) {
        const int n = 3 + int(rng() % 6);
        std::vector<Point> pts;
        for (int i = 0; i < n; ++i) pts.push_back({inside(rng), inside(rng)});
        const uint16_t left = styles == 1 ? 0 : uint16_t(rng() % (styles + 1));
        const uint16_t right = styles == 1 ? 1 : uint16_t(rng() % (styles + 1));
        auto fixed = [](double v) { return int64_t(v * 256 + 0.5); };
        for (int i = 0; i < n; ++i) {
          const Point& a = pts[size_t(i)];
          const Point& b = pts[size_t((i + 1) % n)];
          if (styles == 1) {
            if (a.y != b.y) lines.push_back({fixed(a.x), fixed(a.y), fixed(b.x), fixed(b.y), left, right});
          } else if (left != right) {
            r.addLine(a, b, left, right);
            if (a.y != b.y) lines.push_back({fixed(a.x), fixed(a.y), fixed(b.x), fixed(b.y), left, right});
          }
        }
        if (styles == 1) r.addPolygon(pts.data(), pts.size(), 1);
      }
      for (FillRule rule : {FillRule::NonZero, FillRule::EvenOdd}) {
        CoverageGrid g(w, h, styles);
        Rasterizer copy = r;
        copy.sweep(g, rule, false);
        int wrong = 0;
        for (int y = 0; y < h; ++y) {
          for (int x = 0; x < w; ++x) {
            const int64_t cx = x * 256 + 128, cy = y * 256 + 128;
            std::vector<int> winding(size_t(styles) + 1, 0);
            for (const Line& l : lines) {
              int64_t x0 = l.x0, y0 = l.y0, x1 = l.x1, y1 = l.y1;
              int dir = 1;
              if (y0 > y1) {
                std::swap(x0, x1);
                std::swap(y0, y1);
                dir = -1;
              }
              if (cy < y0 || cy >= y1 || (cx - x0) * (y1 - y0) < (x1 - x0) * (cy - y0)) continue;
              winding[l.right] += dir;
              winding[l.left] -= dir;
            }
            for (int s = 1; s <= styles; ++s) {
              const bool in = rule == FillRule::NonZero ? winding[size_t(s)] != 0 : winding[size_t(s)] % 2 != 0;
              wrong += g.at(s, x, y) != (in ? 255 : 0);
            }
          }
        }
        EXPECT_EQ(wrong, 0) << "styles " << styles << " trial " << trial << " rule " << int(rule);
      }
    }
  }
}

TEST(Rasterizer, SharedEdgeCoveragesAddUpToOne) {
  // A square split by a diagonal into fill 1 (right of travel) and fill 2:
  // one edge carries both styles, as in the movie's shapes.
  Rasterizer r;
  r.reset(0, 0, 8, 8, 2);
  r.addLine({1, 1}, {7, 1}, 0, 1);
  r.addLine({7, 1}, {7, 7}, 0, 1);
  r.addLine({7, 7}, {1, 1}, 2, 1);  // the shared diagonal
  r.addLine({7, 7}, {1, 7}, 0, 2);
  r.addLine({1, 7}, {1, 1}, 0, 2);
  CoverageGrid g(8, 8, 2);
  r.sweep(g, FillRule::EvenOdd, true);
  for (int y = 1; y < 7; ++y) {
    for (int x = 1; x < 7; ++x) {
      EXPECT_NEAR(g.at(1, x, y) + g.at(2, x, y), 255, 1) << x << "," << y;
    }
  }
  EXPECT_NEAR(g.at(1, 3, 3), 128, 1);  // on the diagonal
  EXPECT_EQ(g.at(1, 5, 2), 255);
  EXPECT_EQ(g.at(2, 2, 5), 255);
}

TEST(Rasterizer, ClippingKeepsWhatIsInsideAndWindingFromTheLeft) {
  // A square much larger than the clip, whose left and top sides are far
  // outside: everything inside the clip is covered.
  Rasterizer r;
  r.reset(10, 20, 30, 40, 1);
  std::vector<Point> big = {{-1e6, -1e6}, {25.5, -1e6}, {25.5, 1e6}, {-1e6, 1e6}};
  addPolygon(r, big, 1);
  struct Sink {
    int count = 0, partial = 0, minX = 1 << 30, maxX = -1, minY = 1 << 30, maxY = -1;
    void pixel(int x, int y, const StyleCoverage* l, int n) { span(x, x + 1, y, l, n); }
    void span(int x0, int x1, int y, const StyleCoverage* l, int) {
      count += x1 - x0;
      if (l[0].coverage != 255) partial += x1 - x0;
      minX = std::min(minX, x0); maxX = std::max(maxX, x1);
      minY = std::min(minY, y); maxY = std::max(maxY, y + 1);
    }
  } sink;
  r.sweep(sink, FillRule::NonZero, true);
  EXPECT_EQ(sink.minX, 10);
  EXPECT_EQ(sink.maxX, 26);
  EXPECT_EQ(sink.minY, 20);
  EXPECT_EQ(sink.maxY, 40);
  EXPECT_EQ(sink.count, 16 * 20);
  EXPECT_EQ(sink.partial, 20);  // the half-covered column at x = 25
}

TEST(Rasterizer, MatchesReferenceOnRandomShapes) {
  // Three styles go through the many-style sweep; one style through its
  // own sweep, with whole polygons (inside the clip or not) as strokes add
  // them, and one whose edges name the style on either side. Cells are
  // put in order by counting sorts, except with so many styles (400) that
  // there are far more (x, style) pairs than cells, where each row is
  // sorted on its own.
  std::mt19937 rng(1234);
  std::uniform_real_distribution<double> coord(-4, 36), inside(0, 24);
  for (int styles : {3, 1, 400}) {
    for (int trial = 0; trial < 40; ++trial) {
      const int w = 32, h = 24;
      Rasterizer fast;
      ReferenceRasterizer ref;
      fast.reset(0, 0, w, h, styles);
      ref.reset(w, h, styles);
      // Random closed polygons, each edge with random styles either side:
      // not a sensible shape, which is the point.
      for (int poly = 0; poly < 3; ++poly) {
        int n = 3 + int(rng() % 6);
        const bool within = styles == 1 && poly % 2 == 0;
        std::vector<Point> pts;
        for (int i = 0; i < n; ++i) {
          pts.push_back(within ? Point{inside(rng), inside(rng)} : Point{coord(rng), coord(rng) * 0.75});
        }
        if (styles == 1 && poly == 2) {
          // Edge by edge, each naming the style on a side of its own
          // (turned round when on its left), as a movie's outlines do.
          for (int i = 0; i < n; ++i) {
            Point a = pts[size_t(i)], b = pts[size_t((i + 1) % n)];
            uint16_t left = 0, right = 1;
            if (rng() % 2) {
              std::swap(a, b);
              std::swap(left, right);
            }
            fast.addLine(a, b, left, right);
            ref.addLine(a, b, left, right);
          }
          continue;
        }
        if (styles == 1) {
          fast.addPolygon(pts.data(), pts.size(), 1);
          for (int i = 0; i < n; ++i) ref.addLine(pts[size_t(i)], pts[size_t((i + 1) % n)], 0, 1);
          continue;
        }
        uint16_t left = uint16_t(rng() % (styles + 1)), right = uint16_t(rng() % (styles + 1));
        for (int i = 0; i < n; ++i) {
          fast.addLine(pts[size_t(i)], pts[size_t((i + 1) % n)], left, right);
          ref.addLine(pts[size_t(i)], pts[size_t((i + 1) % n)], left, right);
        }
      }
      for (FillRule rule : {FillRule::NonZero, FillRule::EvenOdd}) {
        CoverageGrid g(w, h, styles);
        Rasterizer copy = fast;
        copy.sweep(g, rule, true);
        int worst = 0;
        for (int s = 1; s <= styles; ++s) {
          for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) worst = std::max(worst, std::abs(int(g.at(s, x, y)) - int(ref.coverage(s, x, y, rule, true))));
          }
        }
        // Edges are snapped to 1/256 pixel; a pixel crossed by a few edges
        // may differ by a couple of levels.
        EXPECT_LE(worst, 3) << "styles " << styles << " trial " << trial << " rule " << int(rule);
      }
    }
  }
}

TEST(Rasterizer, ExtremeCoordinatesAreHarmless) {
  const double inf = std::numeric_limits<double>::infinity(), nan = std::nan("");
  const double big = 1e300;
  Rasterizer r;
  r.reset(0, 0, 64, 64, 2);
  auto start = std::chrono::steady_clock::now();
  r.addLine({-big, -big}, {big, big}, 1, 2);
  r.addLine({nan, 0}, {10, 10}, 0, 1);
  r.addLine({0, -inf}, {10, inf}, 0, 1);
  r.addLine({2e9, 5}, {-2e9, 60}, 2, 0);
  r.addQuad({-1e12, 0}, {1e12, 1e12}, {5, 63}, 0.1, 0, 1);
  r.addQuad({0, 0}, {nan, 1}, {5, 63}, 0.1, 0, 1);
  r.addQuad({3, 3}, {1e15, -1e15}, {4, 60}, 0.1, 1, 2);
  CoverageGrid g(64, 64, 2);
  r.sweep(g, FillRule::NonZero, true);
  for (uint16_t c : g.cov) EXPECT_LE(c, 255 * 8);  // sane, whatever the shape
  // Flattening is capped, so even absurd curves stay cheap.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

TEST(Rasterizer, CurvesFollowTheCurveAtAnyScale) {
  // A disc of radius 100 from four quadratic arcs, viewed at 1x and 50x:
  // the fraction of covered area in a window near the rim matches the true
  // circle within a tolerance set by the 0.1-pixel flattening.
  for (double scale : {1.0, 50.0}) {
    Rasterizer r;
    const int w = 64;
    // Window of w x w device pixels at the right end of the circle.
    double cx = -100 * scale + w / 2.0, cy = w / 2.0;
    r.reset(0, 0, w, w, 1);
    const double k = std::tan(M_PI / 8);  // control offset for 45-degree arcs
    for (int i = 0; i < 8; ++i) {
      double a0 = i * M_PI / 4, a1 = (i + 1) * M_PI / 4, am = (a0 + a1) / 2;
      double rr = 100 * scale, rc = rr / std::cos(M_PI / 8);
      (void)k;
      r.addQuad({cx + rr * std::cos(a0), cy + rr * std::sin(a0)}, {cx + rc * std::cos(am), cy + rc * std::sin(am)},
                {cx + rr * std::cos(a1), cy + rr * std::sin(a1)}, 0.1, 0, 1);
    }
    CoverageGrid g(w, w, 1);
    r.sweep(g, FillRule::NonZero, true);
    int worst = 0;
    for (int y = 0; y < w; ++y) {
      for (int x = 0; x < w; ++x) {
        double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy) - 100 * scale;
        // Well inside or outside the rim (beyond the flattening error and
        // the quadratic approximation of the arc), coverage is exact.
        double slack = 1.0 + 0.0003 * 100 * scale;
        if (d < -slack) worst = std::max(worst, 255 - g.at(1, x, y));
        if (d > slack) worst = std::max(worst, int(g.at(1, x, y)));
      }
    }
    EXPECT_LE(worst, 2) << "scale " << scale;
  }
}

} // namespace
} // namespace engine::render
