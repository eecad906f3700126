#include "engine/render/Stroker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "engine/render/Rasterizer.h"

namespace engine::render {
namespace {

constexpr int kSize = 48;

// Coverage 0..1 per pixel of what the stroker made, filled non-zero.
struct Picture {
  std::vector<double> cov = std::vector<double>(size_t(kSize * kSize), 0.0);
  void pixel(int x, int y, const StyleCoverage* list, int n) {
    for (int i = 0; i < n; ++i) cov[size_t(y * kSize + x)] += list[i].coverage / 255.0;
  }
  void span(int x0, int x1, int y, const StyleCoverage* list, int n) {
    for (int x = x0; x < x1; ++x) pixel(x, y, list, n);
  }
};

Picture fill(const Stroker& stroker) {
  Rasterizer r;
  r.reset(0, 0, kSize, kSize, 1);
  for (size_t i = 0; i < stroker.polygonCount(); ++i) {
    size_t count = 0;
    const Point* p = stroker.polygon(i, count);
    r.addPolygon(p, count, 1);
  }
  Picture picture;
  r.sweep(picture, FillRule::NonZero, true);
  return picture;
}

double distanceToSegment(Point q, Point a, Point b) {
  const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
  double t = len2 > 0 ? ((q.x - a.x) * dx + (q.y - a.y) * dy) / len2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(q.x - a.x - t * dx, q.y - a.y - t * dy);
}

double distanceToPolyline(Point q, const std::vector<Point>& points) {
  double best = std::hypot(q.x - points[0].x, q.y - points[0].y);
  for (size_t i = 1; i < points.size(); ++i) best = std::min(best, distanceToSegment(q, points[i - 1], points[i]));
  return best;
}

// How much of pixel (x, y) lies within r of the polyline, 16 x 16 samples
// where its edge may pass.
double truth(const std::vector<Point>& points, double r, int x, int y) {
  const double centre = distanceToPolyline({x + 0.5, y + 0.5}, points);
  if (centre + 0.71 < r) return 1;
  if (centre - 0.71 > r) return 0;
  int inside = 0;
  for (int j = 0; j < 16; ++j) {
    for (int i = 0; i < 16; ++i) {
      if (distanceToPolyline({x + (i + 0.5) / 16, y + (j + 0.5) / 16}, points) <= r) ++inside;
    }
  }
  return inside / 256.0;
}

std::vector<Point> randomPolyline(std::mt19937& rng, bool& closed) {
  std::uniform_real_distribution<double> pos(10, 38);
  std::uniform_int_distribution<int> pick(0, 9);
  const int n = 1 + pick(rng) % 6;
  std::vector<Point> points;
  for (int i = 0; i < n; ++i) {
    const int kind = pick(rng);
    if (i >= 2 && kind == 0) {
      points.push_back(points[size_t(i) - 2]);  // straight back the way it came
    } else if (i >= 1 && kind == 1) {
      points.push_back(points.back());  // a repeated point
    } else if (i >= 1 && kind == 2) {
      points.push_back({points.back().x + 0.3, points.back().y - 0.2});  // a very short segment
    } else {
      points.push_back({pos(rng), pos(rng)});
    }
  }
  closed = n >= 3 && pick(rng) < 4;
  if (closed) points.push_back(points.front());
  return points;
}

// Strokes the polyline and compares the fill with what lies within half
// the width of it: no pixel may be short of that by more than sampling
// misses along an edge (a sixteenth of a pixel), and a pixel wholly
// further out than `reach` must stay empty. (Where the outline passes
// a pixel twice, as where the stroke crosses itself, the pixel takes both
// passes' coverage and may come out darker than the area; that is how
// non-zero filling of overlaps adds up.)
::testing::AssertionResult coversWithinHalfTheWidth(const std::vector<Point>& points, const std::vector<uint8_t>& corners,
                                                   bool closed, const Stroker::Style& style, double reach) {
  Stroker stroker;
  stroker.addPolyline(style, points.data(), corners.data(), points.size(), closed);
  const Picture picture = fill(stroker);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const double cov = picture.cov[size_t(y * kSize + x)];
      const double want = truth(points, style.halfWidth, x, y);
      if (cov < want - 0.07) {
        return ::testing::AssertionFailure() << "pixel " << x << "," << y << " covered " << cov << " of " << want;
      }
      if (cov > 0 && distanceToPolyline({x + 0.5, y + 0.5}, points) > reach + 0.71) {
        return ::testing::AssertionFailure() << "pixel " << x << "," << y << " covered " << cov << ", out of reach";
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// Round joins and round caps make a stroke exactly the points within half
// its width of the polyline, whatever the turns: sharp ones, going straight
// back, segments shorter than the width, loops, a lone point.
TEST(Stroker, RoundStrokesCoverWhatLiesWithinHalfTheWidth) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> halfWidth(0.3, 7);
  for (int trial = 0; trial < 60; ++trial) {
    bool closed = false;
    const std::vector<Point> points = randomPolyline(rng, closed);
    Stroker::Style style;
    style.halfWidth = halfWidth(rng);
    style.tolerance = 0.01;
    const std::vector<uint8_t> corners(points.size(), 1);
    EXPECT_TRUE(coversWithinHalfTheWidth(points, corners, closed, style, style.halfWidth))
        << "trial " << trial << ": " << points.size() << " points, closed " << closed << ", half width " << style.halfWidth;
  }
}

// A curve tighter than the stroke is wide must not fold the outline into
// holes; where the curve bends gently its outer side goes out along the
// mean of the normals, at most r / 0.7 away.
TEST(Stroker, TightCurvesLeaveNoHoles) {
  struct Case {
    const char* name;
    double radius, halfWidth, turns;
    bool closed;
  };
  const Case cases[] = {
      {"gentle arc", 14, 3, 0.4, false},
      {"arc tighter than the width", 2, 5, 0.7, false},
      {"small closed circle under a thick stroke", 3, 6, 1, true},
      {"spiral", 0, 4, 2.5, false},
  };
  for (const Case& c : cases) {
    std::vector<Point> points;
    const int n = 48;
    for (int i = 0; i <= n; ++i) {
      const double a = 2 * M_PI * c.turns * i / n;
      const double rr = c.radius > 0 ? c.radius : 1 + 7.0 * i / n;
      points.push_back({24 + rr * std::cos(a), 24 + rr * std::sin(a)});
    }
    if (c.closed) points.back() = points.front();
    // Only the ends are corners: the rest flatten the curve.
    std::vector<uint8_t> corners(points.size(), 0);
    corners.front() = corners.back() = 1;
    Stroker::Style style;
    style.halfWidth = c.halfWidth;
    style.tolerance = 0.01;
    EXPECT_TRUE(coversWithinHalfTheWidth(points, corners, c.closed, style, c.halfWidth / 0.7)) << c.name;
  }
}

} // namespace
} // namespace engine::render
