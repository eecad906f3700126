/*
 * Runs each filter type on small hand-made layers and checks the exact pixels it leaves. Each test
 * builds a frame buffer, hands it to applyFilters through run with a fresh scratch and the full
 * per-frame budget, and reads pixels back. The last test gives its own smaller budget, to show
 * that a filter costing more than that is skipped whole.
 */
#include "engine/render/Filters.h"

#include <gtest/gtest.h>

namespace engine::render {
namespace {

using format::Filter;
using format::FilterType;

constexpr uint32_t kRed = 0xFFFF0000;

// A 20 x 20 layer with an opaque red 4 x 4 square at (8, 8).
FrameBuffer square() {
  FrameBuffer f(20, 20);
  f.clear(0);
  for (int y = 8; y < 12; ++y)
    for (int x = 8; x < 12; ++x) f.row(y)[x] = kRed;
  return f;
}

// Filters only the box of non-transparent pixels; the scratch gets the whole per-frame budget so
// that none of these small filters is skipped.
PixelArea run(FrameBuffer& f, const Filter& filter, double scale = 1) {
  FilterScratch scratch;
  scratch.budget = kFilterBudgetPerFrame;
  return applyFilters(f, contentArea(f), {filter}, scale, scratch);
}

// A black, fully opaque shadow with one pass and the source drawn over it; distance is in pixels
// and angle 0 moves it to the right.
Filter shadow(double distance, double blur = 1) {
  Filter f;
  f.type = FilterType::DropShadow;
  f.color = {0, 0, 0, 255};
  f.blurX = f.blurY = blur;
  f.distance = distance;
  f.angle = 0;  // to the right
  f.strength = 1;
  f.passes = 1;
  f.compositeSource = true;
  return f;
}

// The box's far edges are exclusive: the square covers x 8 to 11, so x1 is 12.
TEST(Filters, ContentAreaIsTheBoxOfNonTransparentPixels) {
  FrameBuffer f = square();
  const PixelArea a = contentArea(f);
  EXPECT_EQ(a.x0, 8);
  EXPECT_EQ(a.y0, 8);
  EXPECT_EQ(a.x1, 12);
  EXPECT_EQ(a.y1, 12);
  f.clear(0);
  EXPECT_TRUE(contentArea(f).empty());
}

// A 3 x 3 box over one white pixel gives each of the nine covered pixels 255 / 9, truncated to 28
// (0x1C), and nothing two pixels away.
TEST(Filters, BlurSpreadsEachPixelOverItsBox) {
  FrameBuffer f(9, 9);
  f.clear(0);
  f.row(4)[4] = 0xFFFFFFFF;
  Filter blur;
  blur.type = FilterType::Blur;
  blur.blurX = blur.blurY = 3;
  blur.passes = 1;
  const PixelArea a = run(f, blur);
  EXPECT_LE(a.x0, 3);
  EXPECT_GE(a.x1, 6);
  EXPECT_EQ(f.pixel(4, 4), 0x1C1C1C1Cu);  // 255 / 9
  EXPECT_EQ(f.pixel(3, 5), 0x1C1C1C1Cu);
  EXPECT_EQ(f.pixel(2, 4), 0u);
  // Sizes scale with the stage: at twice the size the box is 6 wide.
  f.clear(0);
  f.row(4)[4] = 0xFFFFFFFF;
  run(f, blur, 2);
  EXPECT_EQ(f.pixel(2, 4) >> 24, 255u / 36);
}

TEST(Filters, DropShadowUnderBesideInsideAndKnockedOut) {
  struct Case {
    const char* what;
    bool inner, knockout, composite;
    uint32_t onSquare, rightOfSquare, insideLeftEdge;
  };
  // The shadow moves 2 pixels right: outside it shows at x 12..13; inside
  // (inner) it shows where the outside reaches in, at x 8..9.
  const Case cases[] = {
      {"outer", false, false, true, kRed, 0xFF000000, kRed},
      {"outer, knocked out", false, true, true, 0, 0xFF000000, 0},
      {"outer, object hidden", false, false, false, 0xFF000000, 0xFF000000, 0},
      {"inner", true, false, true, kRed, 0, 0xFF000000},
      {"inner, knocked out", true, true, true, 0, 0, 0xFF000000},
  };
  // Pixel 11 is the square's last column, 13 lies in the shadow moved 2 right, and 8 is its first
  // column.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FrameBuffer f = square();
    Filter s = shadow(2);
    s.inner = c.inner;
    s.knockout = c.knockout;
    s.compositeSource = c.composite;
    run(f, s);
    EXPECT_EQ(f.pixel(11, 10), c.onSquare);
    EXPECT_EQ(f.pixel(13, 10), c.rightOfSquare);
    EXPECT_EQ(f.pixel(8, 10), c.insideLeftEdge);
    EXPECT_EQ(f.pixel(6, 10), 0u);  // nothing left of the square
  }
}

TEST(Filters, GlowSurroundsTheObjectFadingOut) {
  FrameBuffer f = square();
  Filter glow = shadow(0, 5);
  glow.type = FilterType::Glow;
  glow.color = {0, 255, 0, 255};
  run(f, glow);
  EXPECT_EQ(f.pixel(9, 9), kRed);
  // Pixel 12 sits just outside the square's right edge and pixel 13 one further out; by pixel 16
  // the glow has faded to nothing.
  const uint32_t near = f.pixel(12, 10), far = f.pixel(13, 10);
  EXPECT_EQ(near & 0x00FF00FF, 0u);  // pure green
  EXPECT_EQ((near >> 8) & 255, near >> 24);
  EXPECT_GT(near >> 24, far >> 24);
  EXPECT_GT(far >> 24, 0u);
  EXPECT_EQ(f.pixel(16, 10), 0u);
}

// Pixel 0 is straight red 255 at alpha 128; the matrix gives red 0, green 16, blue 255, and
// premultiplying by 128 / 255 gives 0x80000880. On the green pixel, green 255 + 16 is held at 255.
TEST(Filters, ColorMatrixWorksOnStraightColour) {
  FrameBuffer f(2, 1);
  f.row(0)[0] = 0x80800000;  // red at half alpha
  f.row(0)[1] = 0xFF00FF00;
  Filter m;
  m.type = FilterType::ColorMatrix;
  // Red and blue swapped, alpha kept, green raised by 16.
  m.colorMatrix = {0, 0, 1, 0, 0, 0, 1, 0, 0, 16, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0};
  run(f, m);
  EXPECT_EQ(f.pixel(0, 0), 0x80000880u);
  EXPECT_EQ(f.pixel(1, 0), 0xFF00FF00u);
}

// Blur 200 with 15 passes costs more than 1000, so the filter is left out: the square stays,
// nothing spreads, and the unspent budget stays at 1000.
TEST(Filters, AFrameSpendsNoMoreThanItsBudget) {
  FrameBuffer f = square();
  Filter blur;
  blur.type = FilterType::Blur;
  blur.blurX = blur.blurY = 200;
  blur.passes = 15;
  FilterScratch scratch;
  scratch.budget = 1000;
  applyFilters(f, contentArea(f), {blur}, 1, scratch);
  EXPECT_EQ(f.pixel(9, 9), kRed);  // left out, not half done
  EXPECT_EQ(f.pixel(5, 9), 0u);
  EXPECT_EQ(scratch.budget, 1000);
}

} // namespace
} // namespace engine::render
