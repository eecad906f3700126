#include "engine/render/Renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <sstream>
#include <vector>

#include "engine/render/Blend.h"
#include "engine/render/Pixel.h"
#include "engine/render/ReferenceRasterizer.h"
#include "engine/render/Stroker.h"

// The whole drawing path against a plain one, on scenes made the way
// movies are: dozens of large overlapping curved shapes, solid and
// translucent, outlined by strokes of several widths, some reaching past
// the target's sides. The renderer batches them, sweeps one-style shapes
// as kept lines into dense rows, gives repeated rows again, joins short
// spans into runs of a plain colour and blends them a few pixels at a
// time; the plain drawing takes each shape's coverage from the reference
// rasterizer and blends it pixel by pixel, shape after shape.

namespace engine::render {
namespace {

// ---- scenes ------------------------------------------------------------

// A movie names a fill on whichever side of an edge suits its drawing
// tool: an outline's edges often alternate between having the fill on
// their right and, running the other way, on their left.
void addEdge(ShapeLayer& layer, std::mt19937& rng, Point a, const Point* c, Point b, uint16_t fill, uint16_t line) {
  Edge e;
  auto twips = [](double v) { return int32_t(std::lround(v)); };
  e.x0 = twips(a.x); e.y0 = twips(a.y);
  e.x1 = twips(b.x); e.y1 = twips(b.y);
  if (c) {
    e.curve = true;
    e.cx = twips(c->x); e.cy = twips(c->y);
  }
  e.fill1 = fill;
  e.line = line;
  if (rng() % 3 == 0) {
    std::swap(e.x0, e.x1);
    std::swap(e.y0, e.y1);
    e.fill0 = fill;
    e.fill1 = 0;
  }
  layer.edges.push_back(e);
}

// A closed outline of `arcs` quadratic arcs round a centre: a circle
// (as drawing tools make them, eight arcs from the right), an ellipse
// turned by some angle, or a blob whose anchors lie at random radii.
void addBlob(ShapeLayer& layer, std::mt19937& rng, Point centre, double rx, double ry, double turn, int arcs,
             double wobble, uint16_t fill, uint16_t line) {
  std::uniform_real_distribution<double> u(0, 1);
  std::vector<double> radius(size_t(arcs), 1.0);
  for (double& r : radius) r += wobble * (u(rng) - 0.5);
  const double start = turn == 0 ? 0 : u(rng) * 2 * M_PI, half = M_PI / arcs;
  auto at = [&](double angle, double r) {
    const double x = rx * r * std::cos(angle), y = ry * r * std::sin(angle);
    return Point{centre.x + x * std::cos(turn) - y * std::sin(turn), centre.y + x * std::sin(turn) + y * std::cos(turn)};
  };
  const bool backwards = rng() % 2;
  for (int i = 0; i < arcs; ++i) {
    const int k = backwards ? arcs - 1 - i : i;
    const double a = start + 2 * half * k;
    const Point p0 = at(a, radius[size_t(k)]);
    const Point c = at(a + half, (radius[size_t(k)] + radius[size_t((k + 1) % arcs)]) / 2 / std::cos(half));
    const Point p1 = at(a + 2 * half, radius[size_t((k + 1) % arcs)]);
    if (backwards) addEdge(layer, rng, p1, &c, p0, fill, line);
    else addEdge(layer, rng, p0, &c, p1, fill, line);
  }
}

// A rectangle with rounded corners: upright sides, whose rows the
// renderer gives again from the row above.
void addRoundedRect(ShapeLayer& layer, std::mt19937& rng, Point centre, double w, double h, double r, uint16_t fill,
                    uint16_t line) {
  const double x0 = centre.x - w / 2, x1 = centre.x + w / 2, y0 = centre.y - h / 2, y1 = centre.y + h / 2;
  const Point c0{x1, y0}, c1{x1, y1}, c2{x0, y1}, c3{x0, y0};
  addEdge(layer, rng, {x0 + r, y0}, nullptr, {x1 - r, y0}, fill, line);
  addEdge(layer, rng, {x1 - r, y0}, &c0, {x1, y0 + r}, fill, line);
  addEdge(layer, rng, {x1, y0 + r}, nullptr, {x1, y1 - r}, fill, line);
  addEdge(layer, rng, {x1, y1 - r}, &c1, {x1 - r, y1}, fill, line);
  addEdge(layer, rng, {x1 - r, y1}, nullptr, {x0 + r, y1}, fill, line);
  addEdge(layer, rng, {x0 + r, y1}, &c2, {x0, y1 - r}, fill, line);
  addEdge(layer, rng, {x0, y1 - r}, nullptr, {x0, y0 + r}, fill, line);
  addEdge(layer, rng, {x0, y0 + r}, &c3, {x0 + r, y0}, fill, line);
}

// A disc of eight arcs, fill 1 inside the four from its anchor 2 to its
// anchor 6, fill 2 inside the others, and the diameter between those
// anchors with fill 1 on the one side and fill 2 on the other.
void addSplitDisc(ShapeLayer& layer, std::mt19937& rng, Point centre, double r, double turn, uint16_t line) {
  auto at = [&](int k, double radius) {
    const double angle = turn + k * M_PI / 4;
    return Point{centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)};
  };
  const double control = r / std::cos(M_PI / 8);
  for (int k = 0; k < 8; ++k) {
    const Point p0 = at(k, r), p1 = at(k + 1, r);
    const Point c = {centre.x + control * std::cos(turn + (k + 0.5) * M_PI / 4),
                     centre.y + control * std::sin(turn + (k + 0.5) * M_PI / 4)};
    addEdge(layer, rng, p0, &c, p1, k >= 2 && k < 6 ? 1 : 2, line);
  }
  // Anchor 6 to anchor 2 with fill 1 on its right; addEdge may turn it.
  addEdge(layer, rng, at(6, r), nullptr, at(2, r), 1, line);
  Edge& diameter = layer.edges.back();
  if (diameter.fill1 == 1) diameter.fill0 = 2;
  else diameter.fill1 = 2;
}

struct Drawn {
  Shape shape;
  ColorTransform cx;
};

// `count` shapes over a target of `width` x `height` twips (and a little
// past its sides), about a tenth to a half of its side across.
std::vector<Drawn> movieScene(std::mt19937& rng, int count, double width, double height) {
  std::uniform_real_distribution<double> u(0, 1);
  std::vector<Drawn> scene;
  for (int i = 0; i < count; ++i) {
    ShapeLayer layer;
    const bool white = rng() % 2;
    auto colour = [&](bool opaque) {
      const uint8_t a = opaque ? 255 : uint8_t(30 + rng() % 200);
      return white ? Rgba{255, 255, 255, a} : Rgba{uint8_t(rng()), uint8_t(rng()), uint8_t(rng()), a};
    };
    layer.fills.push_back(FillStyle::solid(colour(rng() % 2)));
    uint16_t line = 0;
    if (rng() % 10 < 7) {
      LineStyle ls;
      // Hairlines, and one to eight pixels at the movie's own size.
      ls.width = rng() % 6 == 0 ? 0 : uint32_t(20 + rng() % 140);
      ls.color = colour(rng() % 3 != 0);
      ls.join = JoinStyle(rng() % 3);
      layer.lines.push_back(ls);
      line = 1;
    }
    const Point centre{(u(rng) * 1.3 - 0.15) * width, (u(rng) * 1.3 - 0.15) * height};
    const double r = std::sqrt(width * height) * (0.05 + u(rng) * 0.2);
    switch (rng() % 4) {
      case 0:
        addBlob(layer, rng, centre, r, r, 0, 8, 0, 1, line);
        break;
      case 1:
        addBlob(layer, rng, centre, r, r * (0.3 + u(rng) * 0.6), u(rng) * M_PI, 4 + int(rng() % 6), 0, 1, line);
        break;
      case 2:
        addBlob(layer, rng, centre, r, r * (0.5 + u(rng) * 0.5), u(rng) * M_PI, 3 + int(rng() % 9), 0.7, 1, line);
        break;
      default:
        addRoundedRect(layer, rng, centre, r * (1 + u(rng)), r * (0.5 + u(rng)), r * 0.3 * u(rng), 1, line);
        break;
    }
    Shape shape;
    if (rng() % 6 == 0) {
      // A second outline of the same fill: a hole or an overlap, as the
      // shape's fill rule makes it.
      addBlob(layer, rng, {centre.x + r * (u(rng) - 0.5), centre.y + r * (u(rng) - 0.5)}, r * 0.6, r * 0.4,
              u(rng) * M_PI, 8, 0.3, 1, line);
      shape.nonZero = rng() % 2;
    } else if (rng() % 6 == 0) {
      // Another shape: a disc cut in two fills by a diameter, which both
      // halves share (swept as cells of two styles).
      layer.edges.clear();
      layer.fills.push_back(FillStyle::solid(colour(rng() % 2)));
      addSplitDisc(layer, rng, centre, r, u(rng) * M_PI, line);
    }
    shape.layers.push_back(std::move(layer));
    shape.computeBounds();
    ColorTransform cx;
    if (rng() % 5 == 0) cx.mulA = int32_t(64 + rng() % 160);  // a fade
    if (rng() % 10 == 0) cx.addR = int32_t(rng() % 120);      // a tint
    scene.push_back({std::move(shape), cx});
  }
  return scene;
}

// ---- plain drawing -----------------------------------------------------

// The reference rasterizer over the part of the target a shape can reach,
// its bounds and the renderer's margin of two pixels: the plain way visits
// every pixel of its rectangle for every edge.
struct PlainCoverage {
  ReferenceRasterizer ref;
  int left = 0, top = 0, width = 0, height = 0;

  void reset(const FrameBuffer& target, const Shape& shape, const Transform& m, int styles, bool pointSampling) {
    double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
    for (const Point& p : {m.apply(shape.xMin, shape.yMin), m.apply(shape.xMax, shape.yMin), m.apply(shape.xMin, shape.yMax),
                           m.apply(shape.xMax, shape.yMax)}) {
      x0 = std::min(x0, p.x); x1 = std::max(x1, p.x);
      y0 = std::min(y0, p.y); y1 = std::max(y1, p.y);
    }
    left = std::clamp(int(std::floor(x0)) - 2, 0, target.width());
    top = std::clamp(int(std::floor(y0)) - 2, 0, target.height());
    width = std::clamp(int(std::ceil(x1)) + 2, 0, target.width()) - left;
    height = std::clamp(int(std::ceil(y1)) + 2, 0, target.height()) - top;
    ref.reset(std::max(width, 0), std::max(height, 0), styles, pointSampling);
  }
  void addLine(Point a, Point b, uint16_t fillLeft, uint16_t fillRight) {
    ref.addLine({a.x - left, a.y - top}, {b.x - left, b.y - top}, fillLeft, fillRight);
  }
};

// Blends each pixel's coverage of the styles 1..colors.size() - 1 over
// the target as the renderer's pixel() does, styles meeting in one pixel
// sharing it in proportion to coverage.
void blendPlain(FrameBuffer& target, const PlainCoverage& plain, const std::vector<uint32_t>& colors, FillRule rule,
                bool antiAlias, std::vector<uint8_t>& unsure) {
  for (int y = 0; y < plain.height; ++y) {
    for (int x = 0; x < plain.width; ++x) {
      const int tx = plain.left + x, ty = plain.top + y;
      if (!antiAlias && plain.ref.unsure(x, y)) unsure[size_t(ty) * size_t(target.width()) + size_t(tx)] = 1;
      uint32_t a = 0, r = 0, g = 0, b = 0, src = 0;
      int n = 0;
      for (size_t s = 1; s < colors.size(); ++s) {
        const uint16_t cov = plain.ref.coverage(int(s), x, y, rule, antiAlias);
        if (cov == 0) continue;
        src = pixel::scale(colors[s], cov);
        ++n;
        a += src >> 24;
        r += (src >> 16) & 255;
        g += (src >> 8) & 255;
        b += src & 255;
      }
      if (n == 0) continue;
      if (n > 1) {
        a = std::min(a, 255u);
        src = pixel::pack(a, std::min(r, a), std::min(g, a), std::min(b, a));
      }
      uint32_t& d = target.row(ty)[tx];
      d = pixel::over(src, d);
    }
  }
}

// Draws a shape the plain way: each layer's fills, then each of its line
// styles, its curves cut into the chords the renderer cuts them into
// (flattening has tests of its own), its strokes outlined by the stroker
// as the renderer asks for them. Without anti-aliasing, pixels whose
// centre lies on an edge are marked in `unsure`.
void drawPlain(FrameBuffer& target, const Shape& shape, const Transform& m, const ColorTransform& cx, bool antiAlias,
               std::vector<uint8_t>& unsure) {
  auto chords = [](Point p0, Point c, Point p1, int n, auto&& out) {
    Point prev = p0;
    for (int i = 1; i <= n; ++i) {
      const double t = i * (1.0 / n), s = 1 - t;
      const Point q = i == n ? p1 : Point{s * s * p0.x + 2 * s * t * c.x + t * t * p1.x, s * s * p0.y + 2 * s * t * c.y + t * t * p1.y};
      out(prev, q);
      prev = q;
    }
  };
  PlainCoverage plain;
  for (const ShapeLayer& layer : shape.layers) {
    std::vector<uint32_t> colors = {0};
    for (const FillStyle& f : layer.fills) colors.push_back(pixel::premultiply(cx.apply(f.color)));
    plain.reset(target, shape, m, int(layer.fills.size()), !antiAlias);
    for (const Edge& e : layer.edges) {
      const Point p0 = m.apply(e.x0, e.y0), p1 = m.apply(e.x1, e.y1);
      if (!e.curve) {
        plain.addLine(p0, p1, e.fill0, e.fill1);
        continue;
      }
      const Point c = m.apply(e.cx, e.cy);
      chords(p0, c, p1, Rasterizer::curveSteps(p0, c, p1, Renderer::kTolerance),
             [&](Point a, Point b) { plain.addLine(a, b, e.fill0, e.fill1); });
    }
    blendPlain(target, plain, colors, shape.nonZero ? FillRule::NonZero : FillRule::EvenOdd, antiAlias, unsure);

    const double mean = m.meanScale(), tolerance = Renderer::kTolerance / m.maxScale();
    for (size_t l = 1; l <= layer.lines.size(); ++l) {
      const LineStyle& ls = layer.lines[l - 1];
      Stroker::Style style;
      style.halfWidth = std::max(ls.width == 0 ? 1.0 : ls.width * mean, 1.0) / 2 / mean;
      style.join = ls.join;
      style.tolerance = tolerance;
      Stroker stroker;
      std::vector<Point> points;
      std::vector<uint8_t> corners;
      auto polyline = [&] {
        const bool closed = points.size() > 2 && points.front().x == points.back().x && points.front().y == points.back().y;
        if (!points.empty()) stroker.addPolyline(style, points.data(), corners.data(), points.size(), closed);
        points.clear();
        corners.clear();
      };
      for (const Edge& e : layer.edges) {
        if (e.line != l) continue;
        const Point p0{double(e.x0), double(e.y0)}, p1{double(e.x1), double(e.y1)};
        if (!points.empty() && (points.back().x != p0.x || points.back().y != p0.y)) polyline();
        if (points.empty()) {
          points.push_back(p0);
          corners.push_back(1);
        }
        if (e.curve) {
          const Point c{double(e.cx), double(e.cy)};
          const int n = std::min(Rasterizer::curveSteps(p0, c, p1, tolerance), 256);
          for (int i = 1; i < n; ++i) {
            const double t = double(i) / n, s = 1 - t;
            points.push_back({s * s * p0.x + 2 * s * t * c.x + t * t * p1.x, s * s * p0.y + 2 * s * t * c.y + t * t * p1.y});
            corners.push_back(0);
          }
        }
        points.push_back(p1);
        corners.push_back(1);
      }
      polyline();
      plain.reset(target, shape, m, 1, !antiAlias);
      for (size_t i = 0; i < stroker.polygonCount(); ++i) {
        size_t count = 0;
        const Point* p = stroker.polygon(i, count);
        for (size_t j = 0; j < count; ++j) plain.addLine(m.apply(p[j]), m.apply(p[(j + 1) % count]), 0, 1);
      }
      blendPlain(target, plain, {0, pixel::premultiply(cx.apply(ls.color))}, FillRule::NonZero, antiAlias, unsure);
    }
  }
}

// ---- the comparison ----------------------------------------------------

// Every quality with every width of blend loops, on targets of odd sizes
// and of sizes past a band of the renderer's rows, at whole and sub-pixel
// offsets, several scales and a turn. Tolerance: each channel within 4 of
// the plain picture, as edges rounded to 1/256 pixel move a pixel's
// coverage by a level or two and blending rounds on top; without
// anti-aliasing, pixels whose centre lies on an edge may go either way and
// are left out (a small share, checked).
TEST(Renderer, MatchesPlainDrawingOnMovieLikeScenes) {
  struct Case {
    int width, height, shapes;
    double scaleX, scaleY, turn, dx, dy;
  };
  const Case cases[] = {
      {550, 400, 40, 1, 1, 0, 0, 0},              // a movie's stage at its own size
      {257, 203, 30, 1.37, 1.37, 0, 0.37, 0.71},  // odd, past a band of 176 rows
      {61, 37, 24, 0.61, 0.61, 0, 13, -7},        // small and odd, whole offsets
      {1023, 97, 30, 0.83, 1.1, 0, -0.5, 0.25},   // wide, bands of 48 rows
      {300, 161, 20, 3.1, 3.1, 0.3, 40.25, -30},  // zoomed in and turned
  };
  constexpr uint32_t kStage = 0xFF99CCFF;
  constexpr int kTolerance = 4;
  const blend::Loops saved = blend::loops();
  std::mt19937 rng(20240611);
  for (const Case& k : cases) {
    const double sx = 0.05 * k.scaleX, sy = 0.05 * k.scaleY, cs = std::cos(k.turn), sn = std::sin(k.turn);
    const Transform m{sx * cs, sx * sn, -sy * sn, sy * cs, k.dx, k.dy};
    const std::vector<Drawn> scene = movieScene(rng, k.shapes, k.width / sx, k.height / sy);
    // The plain pictures: one with anti-aliasing, one without.
    FrameBuffer plain[2] = {FrameBuffer(k.width, k.height), FrameBuffer(k.width, k.height)};
    std::vector<uint8_t> unsure(size_t(k.width) * size_t(k.height), 0);
    for (int aa = 0; aa < 2; ++aa) {
      plain[aa].clear(kStage);
      for (const Drawn& d : scene) drawPlain(plain[aa], d.shape, m, d.cx, aa == 1, unsure);
    }
    struct Run {
      Quality quality;
      blend::Loops loops;
    };
    std::vector<Run> runs;
    for (Quality q : {Quality::Low, Quality::Medium, Quality::High, Quality::Best}) {
      for (blend::Loops l : {blend::Loops::Plain, blend::Loops::Sse2, blend::Loops::Avx2}) {
        if (l <= blend::widest()) runs.push_back({q, l});
      }
    }
    for (const Run run : runs) {
      blend::useLoops(run.loops);
      FrameBuffer frame(k.width, k.height);
      Renderer renderer;
      renderer.begin(frame, run.quality);
      renderer.fillRect(0, 0, k.width, k.height, kStage);
      for (const Drawn& d : scene) renderer.drawShape(d.shape, m, d.cx);
      renderer.end();

      const bool aa = run.quality != Quality::Low;
      const FrameBuffer& want = plain[aa ? 1 : 0];
      int wrong = 0, skipped = 0, drawn = 0;
      std::ostringstream where;
      for (int y = 0; y < k.height; ++y) {
        for (int x = 0; x < k.width; ++x) {
          const uint32_t a = frame.pixel(x, y), b = want.pixel(x, y);
          drawn += b != kStage;
          if (!aa && unsure[size_t(y) * size_t(k.width) + size_t(x)]) {
            ++skipped;
            continue;
          }
          int worst = 0;
          for (int shift = 0; shift < 32; shift += 8) worst = std::max(worst, std::abs(int((a >> shift) & 255) - int((b >> shift) & 255)));
          if (worst > kTolerance && ++wrong <= 5) where << " (" << x << "," << y << ") " << std::hex << a << " not " << b << std::dec;
        }
      }
      const int pixels = k.width * k.height;
      EXPECT_EQ(wrong, 0) << k.width << "x" << k.height << " quality " << int(run.quality) << " loops " << int(run.loops) << ":"
                          << where.str();
      EXPECT_LT(skipped, pixels / 20) << k.width << "x" << k.height;
      EXPECT_GT(drawn, pixels / 3) << k.width << "x" << k.height;
    }
  }
  blend::useLoops(saved);
}

} // namespace
} // namespace engine::render
