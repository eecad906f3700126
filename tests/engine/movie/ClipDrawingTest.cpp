// What scripts draw into clips: the shape the drawing commands build, its
// bounds and hit tests, its bound, and the drawing and geometry methods
// end to end in a movie built with SwfWriter (the script is given in
// ActionScript in the test's comment).

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "engine/movie/ClipDrawing.h"
#include "engine/movie/ClipGeometry.h"
#include "engine/movie/DisplayLimits.h"
#include "engine/player/Player.h"
#include "tests/engine/support/SwfWriter.h"

namespace engine::movie {
namespace {

constexpr int32_t kPx = 20;  // twips per pixel

format::FillStyle solid(uint8_t r, uint8_t g, uint8_t b) {
  format::FillStyle fill;
  fill.color = {r, g, b, 255};
  return fill;
}

format::LineStyle line(uint16_t widthTwips) {
  format::LineStyle l;
  l.width = widthTwips;
  return l;
}

TEST(ClipDrawing, BoundsFollowEdgesAndHalfTheLineWidth) {
  struct Case {
    const char* what;
    void (*draw)(ClipDrawing&);
    format::Rect withStrokes, withoutStrokes;
  };
  const Case cases[] = {
      {"a stroked line from the pen's start at the origin",
       [](ClipDrawing& d) {
         d.lineStyle(line(10 * kPx));
         d.lineTo(100 * kPx, 0);
       },
       {-5 * kPx, 105 * kPx, -5 * kPx, 5 * kPx}, {0, 100 * kPx, 0, 0}},
      {"a curve counts its extreme point, not its control point",
       [](ClipDrawing& d) {
         d.beginFill(solid(0, 0, 0));
         d.moveTo(0, 0);
         d.curveTo(50 * kPx, 100 * kPx, 100 * kPx, 0);
       },
       {0, 100 * kPx, 0, 50 * kPx}, {0, 100 * kPx, 0, 50 * kPx}},
      {"a line style ended draws lines without width",
       [](ClipDrawing& d) {
         d.lineStyle(line(40));
         d.lineStyle(std::nullopt);
         d.moveTo(10 * kPx, 10 * kPx);
         d.lineTo(20 * kPx, 30 * kPx);
       },
       {10 * kPx, 20 * kPx, 10 * kPx, 30 * kPx}, {10 * kPx, 20 * kPx, 10 * kPx, 30 * kPx}},
  };
  for (const Case& c : cases) {
    ClipDrawing d;
    c.draw(d);
    ASSERT_TRUE(d.bounds(true)) << c.what;
    EXPECT_EQ(*d.bounds(true), c.withStrokes) << c.what;
    EXPECT_EQ(*d.bounds(false), c.withoutStrokes) << c.what;
  }
  ClipDrawing nothing;
  nothing.moveTo(5, 5);
  EXPECT_FALSE(nothing.bounds(true));
}

TEST(ClipDrawing, FillsCloseBackToTheirStartAndFollowTheWindingRule) {
  // Two squares in one fill, the pen moved between them: the open outline
  // of each is closed when the pen moves and when the fill ends.
  ClipDrawing d;
  d.beginFill(solid(255, 0, 0));
  d.moveTo(0, 0);
  d.lineTo(100 * kPx, 0);
  d.lineTo(100 * kPx, 100 * kPx);
  d.lineTo(0, 100 * kPx);
  d.moveTo(25 * kPx, 25 * kPx);
  d.lineTo(75 * kPx, 25 * kPx);
  d.lineTo(75 * kPx, 75 * kPx);
  d.lineTo(25 * kPx, 75 * kPx);
  d.endFill();
  format::Shape shape = d.shape();
  struct Point {
    double x, y;
    bool evenOdd, nonZero;
  };
  const Point points[] = {
      {10, 50, true, true},    // between the squares
      {50, 50, false, true},   // inside both: a hole only by even-odd
      {150, 50, false, false},
      {0, 50, true, true},     // on the left edge: inside
      {100, 50, false, false}, // on the right edge: outside
      {50, 0, false, false},   // on the top edge: outside
  };
  for (const Point& p : points) {
    shape.usesFillWindingRule = false;
    EXPECT_EQ(shapeContains(shape, p.x * kPx, p.y * kPx), p.evenOdd) << p.x << "," << p.y;
    shape.usesFillWindingRule = true;
    EXPECT_EQ(shapeContains(shape, p.x * kPx, p.y * kPx), p.nonZero) << p.x << "," << p.y;
  }
}

TEST(ClipDrawing, LinesAreHitWithinHalfTheirWidthAndTheClosingEdgeHasNone) {
  ClipDrawing d;
  d.lineStyle(line(10 * kPx));
  d.beginFill(solid(0, 0, 255));
  d.moveTo(0, 0);
  d.lineTo(100 * kPx, 0);
  d.lineTo(100 * kPx, 100 * kPx);
  d.endFill();  // closes back to (0, 0) along the diagonal, unstroked
  EXPECT_TRUE(shapeContains(d.shape(), 50 * kPx, -4 * kPx));   // on the top line's width
  EXPECT_FALSE(shapeContains(d.shape(), 50 * kPx, -6 * kPx));
  EXPECT_TRUE(shapeContains(d.shape(), 60 * kPx, 40 * kPx));   // in the fill
  EXPECT_FALSE(shapeContains(d.shape(), 40 * kPx, 44 * kPx));  // just past the closing edge
}

TEST(ClipDrawing, DrawingInALoopStopsAtTheBoundAndClearStartsAfresh) {
  ClipDrawing d;
  d.lineStyle(line(20));
  for (size_t i = 0; i < DisplayLimits::kMaxDrawingRecords + 100; ++i) d.lineTo(int32_t(i % 2) * kPx, int32_t(i));
  EXPECT_TRUE(d.limited());
  EXPECT_LE(d.shape().records.size(), DisplayLimits::kMaxDrawingRecords);
  const uint64_t revision = d.revision();
  d.clear();
  EXPECT_FALSE(d.limited());
  EXPECT_TRUE(d.empty());
  EXPECT_NE(d.revision(), revision);
  d.lineTo(kPx, kPx);
  EXPECT_FALSE(d.empty());
}

using test::ActionBuilder;
using test::SwfWriter;

constexpr uint8_t kPop = 0x17;
constexpr uint8_t kGetVariable = 0x1C;
constexpr uint8_t kSetVariable = 0x1D;
constexpr uint8_t kSetMember = 0x4F;
constexpr uint8_t kTrace = 0x26;
constexpr uint8_t kGetMember = 0x4E;
constexpr uint8_t kCallMethod = 0x52;
constexpr uint8_t kInitObject = 0x43;

// object.method(args) with the arguments already pushed, last first.
ActionBuilder& call(ActionBuilder& a, std::string_view object, std::string_view method, int argCount) {
  a.pushInt(argCount).pushString(object).op(kGetVariable);
  return a.pushString(method).op(kCallMethod);
}

TEST(ClipDrawing, ScriptsDrawAndMeasureClips) {
  // _root.createEmptyMovieClip("d", 1);
  // d.lineStyle(4, 0xFF0000); d.beginFill(0x00FF00, 50);
  // d.moveTo(10, 10); d.lineTo(50, 10); d.lineTo(50, 30); d.lineTo(10, 30); d.endFill();
  // d._x = 100;
  // b = d.getBounds(_root); trace(b.xMin); trace(b.xMax); trace(b.yMin); trace(b.yMax);
  // r = d.getRect(); trace(r.xMin); trace(r.yMax);
  // trace(d.hitTest(130, 20, true)); trace(d.hitTest(30, 20, true)); trace(d.hitTest(109, 9));
  // p = {x: 1, y: 2}; d.localToGlobal(p); trace(p.x); d.globalToLocal(p); trace(p.x);
  // trace(d._width);
  SwfWriter swf;
  swf.version(8);
  ActionBuilder a;
  a.pushInt(1).pushString("d");
  call(a, "_root", "createEmptyMovieClip", 2).op(kPop);
  a.pushInt(0xFF0000).pushInt(4);
  call(a, "d", "lineStyle", 2).op(kPop);
  a.pushInt(50).pushInt(0x00FF00);
  call(a, "d", "beginFill", 2).op(kPop);
  const int path[][2] = {{10, 10}, {50, 10}, {50, 30}, {10, 30}};
  for (int i = 0; i < 4; ++i) {
    a.pushInt(path[i][1]).pushInt(path[i][0]);
    call(a, "d", i == 0 ? "moveTo" : "lineTo", 2).op(kPop);
  }
  call(a, "d", "endFill", 0).op(kPop);
  a.pushString("d").op(kGetVariable).pushString("_x").pushInt(100).op(kSetMember);
  auto traceMember = [&](std::string_view object, std::string_view member) {
    a.pushString(object).op(kGetVariable).pushString(member).op(kGetMember).op(kTrace);
  };
  a.pushString("b").pushString("_root").op(kGetVariable);
  call(a, "d", "getBounds", 1).op(kSetVariable);
  for (const char* side : {"xMin", "xMax", "yMin", "yMax"}) traceMember("b", side);
  a.pushString("r");
  call(a, "d", "getRect", 0).op(kSetVariable);
  traceMember("r", "xMin");
  traceMember("r", "yMax");
  a.pushBool(true).pushInt(20).pushInt(130);
  call(a, "d", "hitTest", 3).op(kTrace);
  a.pushBool(true).pushInt(20).pushInt(30);
  call(a, "d", "hitTest", 3).op(kTrace);
  a.pushInt(9).pushInt(109);
  call(a, "d", "hitTest", 2).op(kTrace);
  a.pushString("p").pushString("x").pushInt(1).pushString("y").pushInt(2).pushInt(2).op(kInitObject).op(kSetVariable);
  a.pushString("p").op(kGetVariable);
  call(a, "d", "localToGlobal", 1).op(kPop);
  traceMember("p", "x");
  a.pushString("p").op(kGetVariable);
  call(a, "d", "globalToLocal", 1).op(kPop);
  traceMember("p", "x");
  traceMember("d", "_width");
  a.end();
  swf.root().actions(a).showFrame();

  Player player;
  ASSERT_TRUE(player.loadFromBytes(swf.bytes())) << player.loadError();
  std::string out;
  for (const auto& text : player.traceLog()) out += text + "\n";
  EXPECT_EQ(out,
            "108\n152\n8\n32\n"  // the box with half the line's 4 px, moved by _x
            "10\n30\n"           // without the line, in the clip's own space
            "true\nfalse\ntrue\n"
            "101\n1\n"
            "44\n");
}

std::string traces(const std::vector<uint8_t>& bytes) {
  Player player;
  if (!player.loadFromBytes(bytes)) return "load failed: " + player.loadError();
  std::string out;
  for (const auto& text : player.traceLog()) out += text + "\n";
  return out;
}

TEST(ClipDrawing, BoundsInAnotherSpaceGoThroughTheStageAndEmptyOnesReadAsAFarCorner) {
  // _root.createEmptyMovieClip("e", 1); trace(e.getBounds(_root).xMin);
  // _root.createEmptyMovieClip("t", 2); t._x = 0.5; t._xscale = 300;
  // _root.createEmptyMovieClip("d", 3); d.beginFill(0);
  // d.moveTo(1, 0); d.lineTo(2, 0); d.lineTo(2, 1); d.endFill();
  // trace(d.getBounds(t).xMin);
  struct Case {
    int version;
    const char* expected;
  };
  // The box reaches t's space from the stage, by t's inverse with its
  // offset to whole twips: 20 / 3 - 3 rounds to 4 twips, where the exact
  // 20 / 3 - 10 / 3 would round to 3. A movie of SWF 8 reads the empty
  // corner a twip further out.
  for (const Case& c : {Case{7, "6710886.35\n0.2\n"}, Case{8, "6710886.4\n0.2\n"}}) {
    SwfWriter swf;
    swf.version(c.version);
    ActionBuilder a;
    auto create = [&](const char* name, int depth) {
      a.pushInt(depth).pushString(name);
      call(a, "_root", "createEmptyMovieClip", 2).op(kPop);
    };
    create("e", 1);
    a.pushString("_root").op(kGetVariable);
    call(a, "e", "getBounds", 1).pushString("xMin").op(kGetMember).op(kTrace);
    create("t", 2);
    a.pushString("t").op(kGetVariable).pushString("_x").pushNumber(0.5).op(kSetMember);
    a.pushString("t").op(kGetVariable).pushString("_xscale").pushInt(300).op(kSetMember);
    create("d", 3);
    a.pushInt(0);
    call(a, "d", "beginFill", 1).op(kPop);
    const int path[][2] = {{1, 0}, {2, 0}, {2, 1}};
    for (int i = 0; i < 3; ++i) {
      a.pushInt(path[i][1]).pushInt(path[i][0]);
      call(a, "d", i == 0 ? "moveTo" : "lineTo", 2).op(kPop);
    }
    call(a, "d", "endFill", 0).op(kPop);
    a.pushString("t").op(kGetVariable);
    call(a, "d", "getBounds", 1).pushString("xMin").op(kGetMember).op(kTrace);
    a.end();
    swf.root().actions(a).showFrame();
    EXPECT_EQ(traces(swf.bytes()), c.expected) << "SWF " << c.version;
  }
}

// createEmptyMovieClip(name, depth) on _root with a black rectangle drawn
// from (x, y), w by h pixels.
void drawnClip(ActionBuilder& a, const char* name, int depth, int x, int y, int w, int h) {
  a.pushInt(depth).pushString(name);
  call(a, "_root", "createEmptyMovieClip", 2).op(kPop);
  a.pushInt(0);
  call(a, name, "beginFill", 1).op(kPop);
  const int path[][2] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
  for (int i = 0; i < 4; ++i) {
    a.pushInt(path[i][1]).pushInt(path[i][0]);
    call(a, name, i == 0 ? "moveTo" : "lineTo", 2).op(kPop);
  }
  call(a, name, "endFill", 0).op(kPop);
}

TEST(ClipDrawing, SetMaskNamesItsMaskManyWaysAndLimitsWhatIsHit) {
  // big: 0..30 square; m: 10..20 square, in _root beside big.
  SwfWriter swf;
  swf.version(8);
  ActionBuilder a;
  drawnClip(a, "big", 1, 0, 0, 30, 30);
  drawnClip(a, "m", 2, 10, 10, 10, 10);
  // trace(big.setMask(arg)) for each way of naming m, and the failures.
  auto setMask = [&](auto pushArg) {
    pushArg();
    call(a, "big", "setMask", 1).op(kTrace);
  };
  setMask([&] { a.pushString("m"); });              // beside big, by name
  setMask([&] { a.pushString("_level0:m"); });      // a colon parts names
  setMask([&] { a.pushString("nothing"); });        // no such clip
  setMask([&] { a.pushNull(); });                   // unmasked
  call(a, "big", "setMask", 0).op(kTrace);          // no argument
  setMask([&] { a.pushString("m").op(kGetVariable); });
  // Hit only where the mask is; the mask itself is no longer hit.
  const int points[][2] = {{15, 15}, {5, 5}};
  for (const auto& p : points) {
    a.pushBool(true).pushInt(p[1]).pushInt(p[0]);
    call(a, "big", "hitTest", 3).op(kTrace);
  }
  a.pushBool(true).pushInt(15).pushInt(15);
  call(a, "m", "hitTest", 3).op(kTrace);
  a.pushNull();
  call(a, "big", "setMask", 1).op(kPop);
  a.pushBool(true).pushInt(5).pushInt(5);
  call(a, "big", "hitTest", 3).op(kTrace);
  a.end();
  swf.root().actions(a).showFrame();
  EXPECT_EQ(traces(swf.bytes()),
            "true\ntrue\nfalse\ntrue\nundefined\ntrue\n"
            "true\nfalse\nfalse\n"
            "true\n");
}

}  // namespace
}  // namespace engine::movie
