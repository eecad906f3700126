// The rasterizer against Cairo on the same geometry, at full HD and at the
// size of the screen saver's preview (152 x 112). Each scene is built once
// as our shapes and as Cairo paths; an iteration clears the target and
// draws the whole scene. Run on one core:
//   taskset -c 0 build/<dir>/bench/render_bench --benchmark_repetitions=5
//     --benchmark_report_aggregates_only=true

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "engine/render/Pixel.h"
#include "engine/render/Renderer.h"

#ifdef LUMORA_BENCH_HAVE_CAIRO
#include <cairo.h>
#endif

namespace {

using namespace engine::render;

// A scene item: a closed outline of line and quadratic segments in
// pixels, filled or stroked.
struct Item {
  // c is the quadratic control point, used only when curve is true, and p is the end point; each
  // segment starts where the previous one ended, the first at start.
  struct Seg { Point c, p; bool curve; };
  Point start;
  std::vector<Seg> segs;
  FillStyle fill;
  bool stroke = false;
  double width = 1;
  Rgba color;
};

// items[i] and shapes[i] are the same outline, filled in the same loop pass: items in pixels for
// Cairo, shapes in twips for our renderer.
struct Scene {
  std::vector<Item> items;
  std::vector<Shape> shapes;  // ours, in twips
};

// Alpha runs from minAlpha to 255, so minAlpha must be at most 255; with 255 the modulo is by 1
// and every colour is opaque, with 120 alpha falls in 120..255.
Rgba randomColor(std::mt19937& rng, int minAlpha) {
  return {uint8_t(rng() % 256), uint8_t(rng() % 256), uint8_t(rng() % 256), uint8_t(minAlpha + rng() % (256 - minAlpha))};
}

enum class Kind { Solid, Gradient, Stroke };

// The fixed seed makes the scene identical for both renderers and every run of one kind and size.
// Each item is a star-like closed outline of 5 to 9 segments around a random centre, with every
// even segment a curve.
Scene makeScene(Kind kind, int w, int h) {
  std::mt19937 rng(42);
  std::uniform_real_distribution<double> u(0, 1);
  Scene s;
  const int count = kind == Kind::Gradient ? 24 : 120;
  for (int i = 0; i < count; ++i) {
    Item it;
    // The radius is 5 % to 35 % of the smaller side: at 1920 x 1080 that is 54 to 378 pixels.
    double cx = u(rng) * w, cy = u(rng) * h, r = (0.05 + u(rng) * 0.3) * std::min(w, h);
    int n = 5 + int(rng() % 5);
    auto at = [&](double a, double rr) { return Point{cx + rr * std::cos(a), cy + rr * std::sin(a)}; };
    it.start = at(0, r);
    for (int k = 1; k <= n; ++k) {
      // am is halfway back to the previous vertex; the control point sits there at 0.6 to 1.6
      // times r, so curves bulge both in and out.
      double a = 2 * M_PI * k / n, am = a - M_PI / n;
      bool curve = k % 2 == 0;
      it.segs.push_back({at(am, r * (0.6 + u(rng))), at(a, r * (0.5 + 0.5 * u(rng))), curve});
    }
    // The last vertex, at 2π, has its own random radius; replacing it with start closes the
    // outline exactly.
    it.segs.back().p = it.start;
    it.color = randomColor(rng, kind == Kind::Solid ? 120 : 255);
    if (kind == Kind::Gradient) {
      it.fill.kind = i % 2 ? FillStyle::Kind::RadialGradient : FillStyle::Kind::LinearGradient;
      // Gradients are laid out on -16384..16384, so k = 2r / 32768 stretches that span to the
      // item's diameter: r = 100 gives k ≈ 0.0061 and 200 pixels.
      double k = 2 * r / 32768.0;
      double a = u(rng) * M_PI;
      it.fill.matrix = Transform{k * std::cos(a), k * std::sin(a), -k * std::sin(a), k * std::cos(a), cx, cy};
      // Ratios are on a 0..255 scale; the Cairo side divides them by 255.
      it.fill.stops = {{0, randomColor(rng, 255)}, {128, randomColor(rng, 200)}, {255, randomColor(rng, 255)}};
    } else {
      it.fill = FillStyle::solid(it.color);
    }
    if (kind == Kind::Stroke) {
      it.stroke = true;
      // One to seven pixels wide at full HD, and about one to 1.6 at the 112-pixel preview.
      it.width = 1 + u(rng) * 6 * std::min(w, h) / 1080.0;
    }
    s.items.push_back(it);

    // Ours: the same outline in twips (20 per pixel).
    Shape shape;
    ShapeLayer layer;
    FillStyle f = it.fill;
    // The fill matrix maps gradient space to pixels; scaling by 20 first makes it map to twips
    // like the edges, and toDevice scales back.
    f.matrix = Transform::scale(20, 20) * f.matrix;
    if (it.stroke) {
      LineStyle ls;
      // Widths are rounded to whole twips: 3.3 pixels becomes 66.
      ls.width = uint32_t(std::lround(it.width * 20));
      ls.color = it.color;
      layer.lines.push_back(ls);
    } else {
      layer.fills.push_back(f);
    }
    Point prev = it.start;
    for (const auto& sg : it.segs) {
      Edge e;
      // Casting truncates toward zero, losing under a twentieth of a pixel.
      e.x0 = int32_t(prev.x * 20); e.y0 = int32_t(prev.y * 20);
      e.x1 = int32_t(sg.p.x * 20); e.y1 = int32_t(sg.p.y * 20);
      e.cx = int32_t(sg.c.x * 20); e.cy = int32_t(sg.c.y * 20);
      e.curve = sg.curve;
      // Style indexes are 1-based, so 1 names the one fill or line style this layer holds.
      if (it.stroke) e.line = 1; else e.fill1 = 1;
      layer.edges.push_back(e);
      prev = sg.p;
    }
    shape.layers.push_back(layer);
    shape.computeBounds();
    s.shapes.push_back(std::move(shape));
  }
  return s;
}

// The scene is built outside the timed loop; an iteration clears to opaque white and draws every
// shape, as the Cairo side does.
void ours(benchmark::State& state, Kind kind) {
  const int w = int(state.range(0)), h = int(state.range(1));
  Scene scene = makeScene(kind, w, h);
  FrameBuffer fb(w, h);
  Renderer r;
  // 0.05 is 1/20, undoing the 20 twips per pixel.
  const Transform toDevice = Transform::scale(0.05, 0.05);
  for (auto _ : state) {
    fb.clear(0xFFFFFFFF);
    r.begin(fb, Quality::High);
    for (const Shape& s : scene.shapes) r.drawShape(s, toDevice, {});
    r.end();
    benchmark::DoNotOptimize(fb.data());
  }
}

#ifdef LUMORA_BENCH_HAVE_CAIRO
// Paths and patterns are made once before the loop, so an iteration only appends, sets the source
// and fills or strokes.
void cairoScene(benchmark::State& state, Kind kind) {
  const int w = int(state.range(0)), h = int(state.range(1));
  Scene scene = makeScene(kind, w, h);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(surface);
  std::vector<cairo_path_t*> paths;
  std::vector<cairo_pattern_t*> patterns;
  for (const Item& it : scene.items) {
    cairo_new_path(cr);
    cairo_move_to(cr, it.start.x, it.start.y);
    Point prev = it.start;
    for (const auto& sg : it.segs) {
      if (sg.curve) {
        // The quadratic as a cubic.
        cairo_curve_to(cr, prev.x + 2.0 / 3 * (sg.c.x - prev.x), prev.y + 2.0 / 3 * (sg.c.y - prev.y),
                       sg.p.x + 2.0 / 3 * (sg.c.x - sg.p.x), sg.p.y + 2.0 / 3 * (sg.c.y - sg.p.y), sg.p.x, sg.p.y);
      } else {
        cairo_line_to(cr, sg.p.x, sg.p.y);
      }
      prev = sg.p;
    }
    cairo_close_path(cr);
    // The copy is kept for replay and destroyed after the loop; the current path is not cleared
    // here.
    paths.push_back(cairo_copy_path(cr));
    cairo_pattern_t* p;
    auto stops = [&](cairo_pattern_t* pat) {
      for (const GradientStop& st : it.fill.stops) {
        cairo_pattern_add_color_stop_rgba(pat, st.ratio / 255.0, st.color.r / 255.0, st.color.g / 255.0,
                                          st.color.b / 255.0, st.color.a / 255.0);
      }
      const Transform& m = it.fill.matrix;
      // A Cairo pattern matrix maps user space to pattern space, the reverse of the fill matrix,
      // hence the inversion.
      cairo_matrix_t cm = {m.a, m.b, m.c, m.d, m.tx, m.ty};
      cairo_matrix_invert(&cm);
      cairo_pattern_set_matrix(pat, &cm);
    };
    if (it.fill.kind == FillStyle::Kind::LinearGradient) {
      // The same -16384..16384 span that makeScene scaled to the item's diameter.
      p = cairo_pattern_create_linear(-16384, 0, 16384, 0);
      stops(p);
    } else if (it.fill.kind == FillStyle::Kind::RadialGradient) {
      p = cairo_pattern_create_radial(0, 0, 0, 0, 0, 16384);
      stops(p);
    } else {
      p = cairo_pattern_create_rgba(it.color.r / 255.0, it.color.g / 255.0, it.color.b / 255.0, it.color.a / 255.0);
    }
    patterns.push_back(p);
  }
  // Clears the path left from the last item built, so the first append in the loop starts empty.
  cairo_new_path(cr);
  for (auto _ : state) {
    // Painting white matches fb.clear(0xFFFFFFFF) on our side.
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    for (size_t i = 0; i < scene.items.size(); ++i) {
      const Item& it = scene.items[i];
      cairo_append_path(cr, paths[i]);
      cairo_set_source(cr, patterns[i]);
      if (it.stroke) {
        cairo_set_line_width(cr, it.width);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke(cr);
      } else {
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        cairo_fill(cr);
      }
    }
    // Flushing makes Cairo finish pending drawing before the iteration's time ends.
    cairo_surface_flush(surface);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
  }
  for (auto* p : paths) cairo_path_destroy(p);
  for (auto* p : patterns) cairo_pattern_destroy(p);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}
#endif

// Each benchmark runs at full HD and at the 152 x 112 preview size, reported in microseconds.
void sizes(benchmark::internal::Benchmark* b) {
  b->Args({1920, 1080})->Args({152, 112})->Unit(benchmark::kMicrosecond);
}

BENCHMARK_CAPTURE(ours, solid, Kind::Solid)->Apply(sizes);
BENCHMARK_CAPTURE(ours, gradient, Kind::Gradient)->Apply(sizes);
BENCHMARK_CAPTURE(ours, stroke, Kind::Stroke)->Apply(sizes);
#ifdef LUMORA_BENCH_HAVE_CAIRO
BENCHMARK_CAPTURE(cairoScene, solid, Kind::Solid)->Apply(sizes);
BENCHMARK_CAPTURE(cairoScene, gradient, Kind::Gradient)->Apply(sizes);
BENCHMARK_CAPTURE(cairoScene, stroke, Kind::Stroke)->Apply(sizes);
#endif

} // namespace

BENCHMARK_MAIN();
