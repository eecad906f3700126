#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <random>

#include "GoldenImage.h"
#include "engine/render/MorphShape.h"
#include "engine/render/Paint.h"
#include "engine/render/Pixel.h"
#include "engine/render/Renderer.h"

// One small image per drawing behaviour. Goldens were made by this code
// with LUMORA_UPDATE_GOLDEN=1 and checked by eye; they hold within 2
// levels per channel (platform maths libraries differ in the last bit).

namespace engine::render {
namespace {

using testing::matchesGolden;

constexpr uint32_t kWhite = 0xFFFFFFFF;

Edge line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint16_t fill0, uint16_t fill1, uint16_t ls = 0) {
  Edge e;
  e.x0 = x0; e.y0 = y0; e.x1 = x1; e.y1 = y1;
  e.fill0 = fill0; e.fill1 = fill1; e.line = ls;
  return e;
}

Edge curve(int32_t x0, int32_t y0, int32_t cx, int32_t cy, int32_t x1, int32_t y1, uint16_t fill0, uint16_t fill1,
           uint16_t ls = 0) {
  Edge e = line(x0, y0, x1, y1, fill0, fill1, ls);
  e.cx = cx; e.cy = cy; e.curve = true;
  return e;
}

// A closed polygon in pixels (converted to twips) with fill1 = fill.
void addPolygon(ShapeLayer& layer, std::initializer_list<Point> px, uint16_t fill, uint16_t ls = 0) {
  std::vector<Point> p(px);
  for (size_t i = 0; i < p.size(); ++i) {
    const Point& a = p[i];
    const Point& b = p[(i + 1) % p.size()];
    layer.edges.push_back(line(int32_t(a.x * 20), int32_t(a.y * 20), int32_t(b.x * 20), int32_t(b.y * 20), 0, fill, ls));
  }
}

void addRect(ShapeLayer& layer, double x0, double y0, double x1, double y1, uint16_t fill) {
  addPolygon(layer, {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, fill);
}

// A circle of four quadratic arcs... eight, for roundness, in pixels.
void addCircle(ShapeLayer& layer, double cx, double cy, double r, uint16_t fill, uint16_t ls = 0) {
  for (int i = 0; i < 8; ++i) {
    double a0 = i * M_PI / 4, a1 = (i + 1) * M_PI / 4, am = (a0 + a1) / 2, rc = r / std::cos(M_PI / 8);
    layer.edges.push_back(curve(int32_t((cx + r * std::cos(a0)) * 20), int32_t((cy + r * std::sin(a0)) * 20),
                                int32_t((cx + rc * std::cos(am)) * 20), int32_t((cy + rc * std::sin(am)) * 20),
                                int32_t((cx + r * std::cos(a1)) * 20), int32_t((cy + r * std::sin(a1)) * 20), 0, fill, ls));
  }
}

const Transform kTwipsToPixels = Transform::scale(0.05, 0.05);

struct Canvas {
  FrameBuffer frame;
  Renderer renderer;
  Canvas(int w, int h, uint32_t background = kWhite, Quality q = Quality::High) : frame(w, h) {
    frame.clear(background);
    renderer.begin(frame, q);
  }
  void draw(Shape s, const Transform& m = kTwipsToPixels, const ColorTransform& cx = {}) {
    s.computeBounds();
    renderer.drawShape(s, m, cx);
  }
  // The finished picture: the renderer writes what it has batched.
  const FrameBuffer& picture() {
    renderer.end();
    return frame;
  }
};

Shape oneLayer(ShapeLayer layer, bool nonZero = false) {
  Shape s;
  s.layers.push_back(std::move(layer));
  s.nonZero = nonZero;
  return s;
}

TEST(RenderGolden, FillRules) {
  Canvas c(96, 48);
  for (int panel = 0; panel < 2; ++panel) {
    ShapeLayer l;
    l.fills.push_back(FillStyle::solid({30, 60, 200, 255}));
    std::vector<Point> star;
    for (int i = 0; i < 5; ++i) {
      double a = -M_PI / 2 + i * 4 * M_PI / 5;
      star.push_back({48.0 * panel + 24 + 20 * std::cos(a), 25 + 20 * std::sin(a)});
    }
    addPolygon(l, {star[0], star[1], star[2], star[3], star[4]}, 1);
    c.draw(oneLayer(l, panel == 1));
  }
  EXPECT_TRUE(matchesGolden(c.picture(), "fill_rules"));
}

TEST(RenderGolden, TinyShapeCoverage) {
  // Shapes of a few pixels, where every level of coverage shows.
  Canvas c(16, 16);
  ShapeLayer l;
  l.fills.push_back(FillStyle::solid({0, 0, 0, 255}));
  addPolygon(l, {{1.3, 1.2}, {6.7, 2.1}, {2.4, 6.6}}, 1);
  addCircle(l, 11, 11, 3.3, 1);
  addRect(l, 2.25, 10.5, 5.75, 11.25, 1);
  c.draw(oneLayer(l));
  EXPECT_TRUE(matchesGolden(c.picture(), "tiny_shape"));
}

TEST(RenderGolden, NoSeamWhereTwoFillsShareAnEdge) {
  // Fills meeting along a slanted edge over a white background: no pixel
  // on the edge lets the white through (red + blue add up to one).
  Canvas c(32, 32);
  ShapeLayer l;
  l.fills.push_back(FillStyle::solid({255, 0, 0, 255}));
  l.fills.push_back(FillStyle::solid({0, 0, 255, 255}));
  auto T = [](double v) { return int32_t(v * 20); };
  l.edges.push_back(line(T(2), T(2), T(30), T(2), 0, 1));
  l.edges.push_back(line(T(30), T(2), T(30), T(30), 0, 1));
  l.edges.push_back(line(T(30), T(30), T(2.3), T(2), 2, 1));  // shared
  l.edges.push_back(line(T(30), T(30), T(2), T(30), 0, 2));
  l.edges.push_back(line(T(2), T(30), T(2), T(2), 0, 2));
  c.draw(oneLayer(l));
  for (int y = 3; y < 29; ++y) {
    for (int x = 3; x < 29; ++x) {
      Rgba p = pixel::unpremultiply(c.picture().pixel(x, y));
      EXPECT_LE(p.g, 1) << x << "," << y;
      EXPECT_NEAR(p.r + p.b, 255, 2) << x << "," << y;
    }
  }
}

FillStyle gradient(FillStyle::Kind kind, SpreadMode spread, double px, double cx, double cy) {
  FillStyle f;
  f.kind = kind;
  f.spread = spread;
  // The gradient square scaled to `px` pixels across, centred at (cx, cy).
  double k = px * 20 / 32768.0;
  f.matrix = {k, 0, 0, k, cx * 20, cy * 20};
  f.stops = {{0, {255, 0, 0, 255}}, {128, {255, 255, 0, 255}}, {255, {0, 0, 255, 255}}};
  return f;
}

TEST(RenderGolden, GradientSpreads) {
  // Top row linear, bottom row radial; columns pad, reflect, repeat. The
  // gradient covers half of each panel, so the spread shows outside.
  Canvas c(144, 96);
  const SpreadMode modes[] = {SpreadMode::Pad, SpreadMode::Reflect, SpreadMode::Repeat};
  for (int row = 0; row < 2; ++row) {
    for (int col = 0; col < 3; ++col) {
      ShapeLayer l;
      double x0 = col * 48, y0 = row * 48;
      l.fills.push_back(gradient(row == 0 ? FillStyle::Kind::LinearGradient : FillStyle::Kind::RadialGradient,
                                 modes[col], 24, x0 + 24, y0 + 24));
      addRect(l, x0 + 1, y0 + 1, x0 + 47, y0 + 47, 1);
      c.draw(oneLayer(l));
    }
  }
  EXPECT_TRUE(matchesGolden(c.picture(), "gradient_spreads"));
}

TEST(RenderGolden, FocalAndLinearRgbGradients) {
  Canvas c(144, 48);
  FillStyle focal = gradient(FillStyle::Kind::FocalGradient, SpreadMode::Pad, 44, 24, 24);
  focal.focal = 0.75;
  FillStyle rgb = gradient(FillStyle::Kind::LinearGradient, SpreadMode::Pad, 44, 72, 24);
  FillStyle linear = gradient(FillStyle::Kind::LinearGradient, SpreadMode::Pad, 44, 120, 24);
  linear.interpolation = Interpolation::LinearRgb;
  for (int i = 0; i < 3; ++i) {
    ShapeLayer l;
    l.fills.push_back(i == 0 ? focal : i == 1 ? rgb : linear);
    addRect(l, i * 48 + 2, 2, i * 48 + 46, 46, 1);
    c.draw(oneLayer(l));
  }
  EXPECT_TRUE(matchesGolden(c.picture(), "gradient_focal_linear_rgb"));
}

// Stops sharing a ratio, as Flash draws them: the ramp comes into the
// first and leaves from the last, and the entries from the ratio on show
// the others but the last, one entry each; at the end of the ramp they
// stop at its last entry.
TEST(RenderGolden, StopsSharingARatioTakeOneEntryEachFromIt) {
  const Rgba black{0, 0, 0, 255}, red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255},
      white{255, 255, 255, 255};
  FillStyle style;
  style.kind = FillStyle::Kind::LinearGradient;
  style.stops = {{0, black}, {100, red}, {100, green}, {100, blue}, {200, white}, {254, red}, {254, green}, {254, blue}};
  std::array<uint32_t, 256> ramp{};
  Paint::buildRamp(style, ColorTransform{}, ramp);
  auto at = [&](int i) { return pixel::unpremultiply(ramp[size_t(i)]); };
  EXPECT_EQ(at(50), (Rgba{127, 0, 0, 255}));  // black into the first stop, red
  EXPECT_EQ(at(100), red);
  EXPECT_EQ(at(101), green);
  EXPECT_EQ(at(102), (Rgba{5, 5, 255, 255}));  // from the last, blue, 2 of 100 towards white
  EXPECT_EQ(at(199), (Rgba{252, 252, 255, 255}));
  EXPECT_EQ(at(254), red);
  EXPECT_EQ(at(255), green);
}

std::shared_ptr<Bitmap> checker() {
  // 4x4 pixels: a red/green check with a translucent blue corner.
  auto b = std::make_shared<Bitmap>();
  b->width = b->height = 4;
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) {
      Rgba c = (x + y) % 2 ? Rgba{220, 30, 30, 255} : Rgba{30, 160, 30, 255};
      if (x == 3 && y == 3) c = {0, 0, 255, 128};
      b->pixels.push_back(pixel::premultiply(c));
    }
  }
  b->opaque = false;
  return b;
}

TEST(RenderGolden, BitmapRepeatClampAndSmoothing) {
  // Columns: repeating, clipped (edges extend); rows: smoothed, not.
  Canvas c(96, 96);
  auto bmp = checker();
  for (int row = 0; row < 2; ++row) {
    for (int col = 0; col < 2; ++col) {
      FillStyle f;
      f.kind = FillStyle::Kind::Bitmap;
      f.bitmap = bmp;
      f.repeat = col == 0;
      f.smooth = row == 0;
      // 4 bitmap pixels over 16 device pixels, starting inside the panel.
      f.matrix = {4 * 20.0, 0, 0, 4 * 20.0, (col * 48 + 12) * 20.0, (row * 48 + 12) * 20.0};
      ShapeLayer l;
      l.fills.push_back(f);
      addRect(l, col * 48 + 2, row * 48 + 2, col * 48 + 46, row * 48 + 46, 1);
      c.draw(oneLayer(l));
    }
  }
  EXPECT_TRUE(matchesGolden(c.picture(), "bitmap_fills"));
}

TEST(RenderGolden, StrokeJoinsAndCaps) {
  // Rows: round, bevel, miter joins; columns: round, none, square caps.
  Canvas c(150, 120);
  const JoinStyle joins[] = {JoinStyle::Round, JoinStyle::Bevel, JoinStyle::Miter};
  const CapStyle caps[] = {CapStyle::Round, CapStyle::None, CapStyle::Square};
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      ShapeLayer l;
      LineStyle ls;
      ls.width = 6 * 20;
      ls.color = {20, 20, 120, 200};
      ls.join = joins[row];
      ls.startCap = ls.endCap = caps[col];
      ls.miterLimit = 3;
      l.lines.push_back(ls);
      double x = col * 50 + 10, y = row * 40 + 10;
      auto T = [](double v) { return int32_t(v * 20); };
      l.edges.push_back(line(T(x), T(y + 20), T(x + 12), T(y), 0, 0, 1));
      l.edges.push_back(line(T(x + 12), T(y), T(x + 22), T(y + 20), 0, 0, 1));
      l.edges.push_back(line(T(x + 22), T(y + 20), T(x + 32), T(y + 12), 0, 0, 1));
      c.draw(oneLayer(l));
    }
  }
  EXPECT_TRUE(matchesGolden(c.picture(), "stroke_joins_caps"));
}

TEST(RenderGolden, HairlinesMinimumWidthMiterLimitAndScaling) {
  // A shape scaled down 8x: a hairline, a 2-twip line (below one pixel,
  // drawn at one), a normal 40-twip line (5 px -> 0.6 px, drawn at one),
  // a line that does not scale (40 twips stay 2 px); then sharp miters
  // under two limits, and a curved stroke.
  Canvas c(96, 64);
  ShapeLayer l;
  const uint32_t widths[] = {0, 2, 40, 40};
  for (int i = 0; i < 4; ++i) {
    LineStyle ls;
    ls.width = widths[i];
    ls.color = {0, 0, 0, 255};
    ls.noHScale = ls.noVScale = i == 3;
    l.lines.push_back(ls);
    int32_t y = (6 + i * 8) * 20 * 8;
    l.edges.push_back(line(4 * 20 * 8, y, 40 * 20 * 8, y + 3 * 20 * 8, 0, 0, uint16_t(i + 1)));
  }
  Canvas* cc = &c;
  Shape s = oneLayer(l);
  s.computeBounds();
  cc->renderer.setStageScale(1);
  cc->renderer.drawShape(s, Transform::scale(0.05 / 8, 0.05 / 8), {});

  ShapeLayer m;
  auto T = [](double v) { return int32_t(v * 20); };
  for (int i = 0; i < 2; ++i) {
    LineStyle ls;
    ls.width = 4 * 20;
    ls.color = {200, 0, 0, 255};
    ls.join = JoinStyle::Miter;
    ls.miterLimit = i == 0 ? 10 : 1.5;
    m.lines.push_back(ls);
    double x = 50 + i * 22;
    m.edges.push_back(line(T(x), T(30), T(x + 8), T(6), 0, 0, uint16_t(i + 1)));
    m.edges.push_back(line(T(x + 8), T(6), T(x + 16), T(30), 0, 0, uint16_t(i + 1)));
  }
  LineStyle curved;
  curved.width = 3 * 20;
  curved.color = {0, 120, 0, 255};
  m.lines.push_back(curved);
  m.edges.push_back(curve(T(50), T(58), T(70), T(20), T(90), T(58), 0, 0, 3));
  c.draw(oneLayer(m));
  EXPECT_TRUE(matchesGolden(c.picture(), "stroke_widths"));
}

TEST(RenderGolden, Masks) {
  // A striped square under a circular mask, and inside it a second mask (a
  // bar) that narrows a green rectangle to the intersection of both.
  Canvas c(64, 64);
  ShapeLayer stripes;
  stripes.fills.push_back(FillStyle::solid({40, 40, 220, 255}));
  for (int i = 0; i < 8; ++i) addRect(stripes, 0, i * 8, 64, i * 8 + 4, 1);
  ShapeLayer disc;
  disc.fills.push_back(FillStyle::solid({0, 0, 0, 255}));
  addCircle(disc, 32, 32, 24, 1);
  ShapeLayer bar;
  bar.fills.push_back(FillStyle::solid({255, 0, 0, 30}));  // mask colour is ignored
  addRect(bar, 20, 0, 44, 64, 1);
  ShapeLayer green;
  green.fills.push_back(FillStyle::solid({0, 180, 0, 200}));
  addRect(green, 0, 26, 64, 38, 1);

  c.renderer.beginMask();
  c.draw(oneLayer(disc));
  c.renderer.endMask();
  c.draw(oneLayer(stripes));
  c.renderer.beginMask();
  c.draw(oneLayer(bar));
  c.renderer.endMask();
  c.draw(oneLayer(green));
  c.renderer.popMask();
  c.renderer.popMask();
  EXPECT_EQ(c.renderer.maskDepth(), 0);
  // Outside both masks nothing was drawn.
  EXPECT_EQ(c.frame.pixel(2, 2), kWhite);
  EXPECT_EQ(c.frame.pixel(2, 32), kWhite);
  EXPECT_TRUE(matchesGolden(c.picture(), "masks"));
}

TEST(RenderGolden, NestedMasksThatDoNotMeetHideEverything) {
  // Found by mutating movies: an inner mask outside its outer one.
  Canvas c(32, 32);
  ShapeLayer left, right, all;
  left.fills.push_back(FillStyle::solid({0, 0, 0, 255}));
  right.fills = all.fills = left.fills;
  all.fills[0] = FillStyle::solid({255, 0, 0, 255});
  addRect(left, 0, 0, 10, 32, 1);
  addRect(right, 20, 0, 32, 32, 1);
  addRect(all, 0, 0, 32, 32, 1);
  c.renderer.beginMask();
  c.draw(oneLayer(left));
  c.renderer.endMask();
  c.renderer.beginMask();
  c.draw(oneLayer(right));
  c.renderer.endMask();
  c.draw(oneLayer(all));
  c.renderer.popMask();
  c.renderer.popMask();
  for (int x = 0; x < 32; ++x) EXPECT_EQ(c.frame.pixel(x, 16), kWhite) << x;
  // The masks are gone and cleared: a later mask starts empty.
  c.renderer.beginMask();
  c.draw(oneLayer(right));
  c.renderer.endMask();
  c.draw(oneLayer(all));
  c.renderer.popMask();
  EXPECT_EQ(c.frame.pixel(5, 16), kWhite);
  EXPECT_EQ(c.frame.pixel(25, 16), 0xFFFF0000u);
}

TEST(RenderGolden, ColorTransforms) {
  // The same gradient and bitmap: as they are, multiplied and offset, and
  // faded to half alpha.
  Canvas c(144, 96, 0xFF808080);
  const ColorTransform transforms[] = {
      {},
      {128, 256, 64, 256, 100, 0, -50, 0},
      {256, 256, 256, 128, 0, 0, 0, 0},
  };
  auto bmp = checker();
  for (int col = 0; col < 3; ++col) {
    ShapeLayer g;
    g.fills.push_back(gradient(FillStyle::Kind::LinearGradient, SpreadMode::Pad, 40, col * 48 + 24, 24));
    addRect(g, col * 48 + 4, 4, col * 48 + 44, 44, 1);
    c.draw(oneLayer(g), kTwipsToPixels, transforms[col]);
    FillStyle f;
    f.kind = FillStyle::Kind::Bitmap;
    f.bitmap = bmp;
    f.smooth = false;
    f.matrix = {10 * 20.0, 0, 0, 10 * 20.0, (col * 48 + 4) * 20.0, 52 * 20.0};
    ShapeLayer b;
    b.fills.push_back(f);
    addRect(b, col * 48 + 4, 52, col * 48 + 44, 92, 1);
    c.draw(oneLayer(b), kTwipsToPixels, transforms[col]);
  }
  EXPECT_TRUE(matchesGolden(c.picture(), "color_transforms"));
}

TEST(RenderGolden, MorphMidpoints) {
  // A red square with a thin outline becoming a blue diamond with a thick
  // one, at ratios 0, 0.25, 0.5, 1; the straight edges of the start pair
  // with curves at the end.
  MorphShape m;
  m.startFills = {FillStyle::solid({220, 0, 0, 255})};
  m.endFills = {FillStyle::solid({0, 0, 220, 128})};
  LineStyle a, b;
  a.width = 20;
  a.color = {0, 0, 0, 255};
  b.width = 80;
  b.color = {0, 120, 0, 255};
  m.startLines = {a};
  m.endLines = {b};
  auto T = [](double v) { return int32_t(v * 20); };
  m.start = {line(T(6), T(6), T(30), T(6), 0, 1, 1), line(T(30), T(6), T(30), T(30), 0, 1, 1),
             line(T(30), T(30), T(6), T(30), 0, 1, 1), line(T(6), T(30), T(6), T(6), 0, 1, 1)};
  m.end = {curve(T(18), T(2), T(30), T(6), T(34), T(18), 0, 0), curve(T(34), T(18), T(30), T(30), T(18), T(34), 0, 0),
           curve(T(18), T(34), T(6), T(30), T(2), T(18), 0, 0), curve(T(2), T(18), T(6), T(6), T(18), T(2), 0, 0)};
  Canvas c(144, 36);
  const double ratios[] = {0, 0.25, 0.5, 1};
  for (int i = 0; i < 4; ++i) {
    Shape s;
    m.interpolate(ratios[i], s);
    c.renderer.drawShape(s, Transform::translate(i * 36, 0) * kTwipsToPixels, {});
  }
  EXPECT_TRUE(matchesGolden(c.picture(), "morph_midpoints"));
}

TEST(RenderGolden, LowQualityHasNoPartialPixels) {
  Canvas c(32, 32, kWhite, Quality::Low);
  ShapeLayer l;
  l.fills.push_back(FillStyle::solid({0, 0, 0, 255}));
  addCircle(l, 16, 16, 11.3, 1);
  c.draw(oneLayer(l));
  int black = 0;
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      uint32_t p = c.picture().pixel(x, y);
      EXPECT_TRUE(p == kWhite || p == 0xFF000000) << x << "," << y;
      black += p == 0xFF000000;
    }
  }
  EXPECT_NEAR(black, M_PI * 11.3 * 11.3, 12);
}

// Plain colours take shortcuts: the rows that repeat the row above are
// blended all at once, short spans and gaps go inside the runs of edge
// pixels around them, opaque spans are stored. Under a mask that lets
// everything through, every pixel goes the plain way, one at a time; the
// two pictures must be the same.
TEST(RenderGolden, PlainColourShortcutsEqualDrawingPixelByPixel) {
  constexpr int kW = 260, kH = 200;
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> u(0, 1);
  std::vector<Shape> scene;
  for (int i = 0; i < 80; ++i) {
    ShapeLayer l;
    const uint8_t alpha = i % 3 == 0 ? 255 : uint8_t(40 + rng() % 200);
    l.fills.push_back(FillStyle::solid({uint8_t(rng()), uint8_t(rng()), uint8_t(rng()), alpha}));
    // On whole pixels, on quarters, or anywhere.
    auto at = [&](double v) { return i % 3 == 1 ? std::round(v) : i % 3 == 2 ? std::round(v * 4) / 4 : v; };
    const double x = at(u(rng) * kW), y = at(u(rng) * kH), w = at(1 + u(rng) * 70), h = at(1 + u(rng) * 70);
    uint16_t ls = 0;
    if (i % 2 == 0) {
      LineStyle line;
      line.width = i % 4 == 0 ? 0 : uint32_t(20 + rng() % 80);  // hairlines and up to 5 px
      line.color = {uint8_t(rng()), 0, uint8_t(rng()), uint8_t(i % 8 == 0 ? 255 : 150)};
      line.join = i % 8 == 2 ? JoinStyle::Miter : JoinStyle::Round;
      l.lines.push_back(line);
      ls = 1;
    }
    switch (i % 5) {
      case 0:
        addCircle(l, x, y, w / 2, 1, ls);
        break;
      case 1:
        // A comb: narrow teeth and gaps, as the rows of text have.
        for (int k = 0; k < 8; ++k) {
          const double tx = x + k * (2 + u(rng) * 8);
          addPolygon(l, {{tx, y}, {tx + 0.5 + u(rng) * 3, y}, {tx + 1, y + h}, {tx, y + h}}, 1, ls);
        }
        break;
      default:
        addPolygon(l, {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}}, 1, ls);
        break;
    }
    scene.push_back(oneLayer(std::move(l)));
  }
  Canvas plain(kW, kH, 0xFF336699), masked(kW, kH, 0xFF336699);
  ShapeLayer everything;
  everything.fills.push_back(FillStyle::solid({0, 0, 0, 255}));
  addRect(everything, 0, 0, kW, kH, 1);
  masked.renderer.beginMask();
  masked.draw(oneLayer(everything));
  masked.renderer.endMask();
  for (const Shape& s : scene) {
    plain.draw(s);
    masked.draw(s);
  }
  masked.renderer.popMask();
  const FrameBuffer& a = plain.picture();
  const FrameBuffer& b = masked.picture();
  int differing = 0, drawn = 0;
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      differing += a.pixel(x, y) != b.pixel(x, y);
      drawn += a.pixel(x, y) != 0xFF336699;
    }
  }
  EXPECT_EQ(differing, 0);
  EXPECT_GT(drawn, kW * kH / 2);
}

// Drawing is batched and written in bands of rows. A picture drawn in one
// batch equals the same calls written shape by shape (setTarget writes the
// batch): overlapping translucent shapes across many bands, a shape with
// two fills, gradients, a stroke, a bitmap whose shape is gone before the
// picture is finished, a mask in the middle, and a shape with more cells
// than a batch holds, which is drawn at once.
TEST(RenderGolden, BatchedDrawingEqualsDrawingShapeByShape) {
  constexpr int kW = 300, kH = 1200;  // several bands of rows
  auto scene = [&](Renderer& r, FrameBuffer& fb, const std::function<void()>& after) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> u(0, 1);
    auto draw = [&](ShapeLayer l, bool nonZero = false) {
      Shape s = oneLayer(std::move(l), nonZero);
      s.computeBounds();
      r.drawShape(s, kTwipsToPixels, {});
      after();
    };
    for (int i = 0; i < 40; ++i) {
      ShapeLayer l;
      l.fills.push_back(FillStyle::solid({uint8_t(rng()), uint8_t(rng()), uint8_t(rng()), uint8_t(60 + rng() % 160)}));
      if (i % 5 == 0) {
        FillStyle g;
        g.kind = i % 10 ? FillStyle::Kind::RadialGradient : FillStyle::Kind::LinearGradient;
        g.matrix = {0.01 * 20, 0, 0, 0.03 * 20, 150 * 20.0, (i * 30) * 20.0};
        g.stops = {{0, {255, 0, 0, 255}}, {255, {0, 0, 255, 90}}};
        l.fills[0] = g;
      }
      addCircle(l, u(rng) * kW, u(rng) * kH, 20 + u(rng) * 300, 1);
      draw(std::move(l));
    }
    {
      // Two fills sharing an edge, and a stroke around them.
      ShapeLayer l;
      l.fills.push_back(FillStyle::solid({200, 40, 40, 180}));
      l.fills.push_back(FillStyle::solid({40, 40, 200, 180}));
      LineStyle ls;
      ls.width = 5 * 20;
      ls.color = {0, 90, 0, 200};
      l.lines.push_back(ls);
      auto T = [](double v) { return int32_t(v * 20); };
      l.edges.push_back(line(T(10), T(100), T(290), T(100), 0, 1, 1));
      l.edges.push_back(line(T(290), T(100), T(290), T(1100), 0, 1, 1));
      l.edges.push_back(line(T(290), T(1100), T(10), T(100), 2, 1));
      l.edges.push_back(line(T(290), T(1100), T(10), T(1100), 0, 2, 1));
      l.edges.push_back(line(T(10), T(1100), T(10), T(100), 0, 2, 1));
      draw(std::move(l));
    }
    {
      // The bitmap is held only by this shape, which goes before the end.
      FillStyle f;
      f.kind = FillStyle::Kind::Bitmap;
      f.bitmap = checker();
      f.repeat = true;
      f.matrix = {3 * 20.0, 0, 0, 3 * 20.0, 0, 0};
      ShapeLayer l;
      l.fills.push_back(f);
      addRect(l, 40, 300, 260, 900, 1);
      draw(std::move(l));
    }
    ShapeLayer mask;
    mask.fills.push_back(FillStyle::solid({0, 0, 0, 255}));
    addCircle(mask, 150, 600, 250, 1);
    r.beginMask();
    draw(std::move(mask));
    r.endMask();
    {
      // 150 bars the whole height in two styles (so as cells, not kept
      // lines): more cells than a batch holds.
      ShapeLayer bars;
      bars.fills.push_back(FillStyle::solid({250, 200, 0, 120}));
      bars.fills.push_back(FillStyle::solid({0, 90, 250, 160}));
      for (int i = 0; i < 150; ++i) addRect(bars, i * 2 + 0.3, 0, i * 2 + 1.1, kH, uint16_t(1 + i % 2));
      draw(std::move(bars));
    }
    ShapeLayer inside;
    inside.fills.push_back(FillStyle::solid({0, 160, 160, 140}));
    addRect(inside, 0, 500, kW, 700, 1);
    draw(std::move(inside));
    r.popMask();
    ShapeLayer last;
    last.fills.push_back(FillStyle::solid({90, 0, 90, 100}));
    addRect(last, 100, 0, 120, kH, 1);
    draw(std::move(last));
    (void)fb;
  };

  FrameBuffer batched(kW, kH), oneByOne(kW, kH);
  batched.clear(kWhite);
  oneByOne.clear(kWhite);
  Renderer a, b;
  a.begin(batched, Quality::High);
  scene(a, batched, [] {});
  a.end();
  b.begin(oneByOne, Quality::High);
  scene(b, oneByOne, [&] { b.setTarget(oneByOne); });
  b.end();

  int differing = 0;
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) differing += batched.pixel(x, y) != oneByOne.pixel(x, y);
  }
  EXPECT_EQ(differing, 0);
  // The scene did draw: the bars under the mask and the last bar show.
  EXPECT_NE(batched.pixel(150, 600), kWhite);
  EXPECT_NE(batched.pixel(110, 5), kWhite);
}

} // namespace
} // namespace engine::render
