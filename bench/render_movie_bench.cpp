// Movie frames through our renderer and through Cairo, at full HD and at
// the preview size (152 x 112). A movie runs for up to 60 frames while its
// draw calls are recorded; an iteration then draws the next recorded frame
// (shapes, masks) through one of the two, over the frame before. The Cairo
// side gets its paths built and closed beforehand (our edges carry fills
// on both sides; Cairo wants closed paths per fill), so only drawing is
// timed on both. The background fill of the whole frame is done once, not
// timed: it is the same memory fill on both sides, and at full HD it
// outweighs all the shapes of a small movie.
// "stage" also times the whole StageRenderer::draw of a playing movie:
// timeline, display-list walk and drawing.
//
//   taskset -c 0 build/<dir>/bin/render_movie_bench --benchmark_repetitions=5
//     --benchmark_report_aggregates_only=true

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <map>
#include <new>
#include <memory>
#include <string>
#include <vector>

#include "engine/player/Player.h"
#include "engine/render/Pixel.h"
#include "engine/render/Renderer.h"
#include "engine/render/StageRenderer.h"

#ifdef LUMORA_BENCH_HAVE_CAIRO
#include <cairo.h>
#endif

// Every allocation of the program is counted, to show what a steady
// stream of frames allocates.
static std::atomic<long> g_allocations{0};

// Counts every allocation through the global operator new; a request of zero bytes asks malloc for
// one so a distinct pointer comes back, and failure throws std::bad_alloc as operator new must.
void* operator new(size_t n) {
  ++g_allocations;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
// Both deletes pair with the malloc above by calling free.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }

namespace {

using namespace engine::render;
using Call = StageRenderer::DrawCall;

// name becomes the suffix of the registered benchmark names; path points at the movie file.
struct BenchMovie {
  const char* name;
  std::string path;
};

// A function-local static, so the addresses of its entries, passed to RegisterBenchmark, stay
// valid for the whole run; entry 0 is the movie the stage benchmark uses.
const std::vector<BenchMovie>& movies() {
  static const std::vector<BenchMovie> list = {
      {"demo", LUMORA_DEMO_SWF},
      {"morph_test1", std::string(LUMORA_CORPUS_DIR) + "/from_gnash/misc-ming.all/morph_test1/test.swf"},
      {"focal_radial", std::string(LUMORA_CORPUS_DIR) + "/visual/simple_shapes/gradients/focal_radial/test.swf"},
      {"strokes_scale", std::string(LUMORA_CORPUS_DIR) + "/visual/simple_shapes/strokes/scale/test.swf"},
      {"shape_test", std::string(LUMORA_CORPUS_DIR) + "/from_gnash/misc-ming.all/shape_test/test.swf"},
  };
  return list;
}

constexpr int kFrames = 60;

// frames[i] holds the draw calls of recorded frame i; background is opaque ARGB; ok is set only
// once every frame has been recorded.
struct Recording {
  std::vector<std::vector<Call>> frames;
  uint32_t background = 0xFFFFFFFF;
  bool ok = false;
};

// Loads the movie, steps until readyState reaches 4, then records kFrames frames of draw calls at
// the given size, stepping the movie after each one.
Recording record(const BenchMovie& movie, int w, int h) {
  Recording r;
  engine::Player player;
  if (!player.loadFromFile(movie.path)) return r;
  while (player.readyState() < 4) player.stepFrame();
  FrameBuffer fb(w, h);
  StageRenderer stage;
  // Setting the top byte makes the background opaque whatever the player reports.
  r.background = 0xFF000000u | player.backgroundColor();
  for (int f = 0; f < kFrames; ++f) {
    std::vector<Call> calls;
    stage.setRecorder(&calls);
    stage.invalidate();
    stage.draw(player, fb);
    r.frames.push_back(std::move(calls));
    player.stepFrame();
  }
  r.ok = true;
  return r;
}

// Replays calls in recorded order; mask calls reach the renderer in the same order they were
// recorded, at a stage scale of 1.
void replayOurs(Renderer& renderer, FrameBuffer& fb, const std::vector<Call>& calls, double stageScale) {
  renderer.begin(fb, Quality::High);
  renderer.setStageScale(stageScale);
  for (const Call& c : calls) {
    switch (c.kind) {
    case Call::Kind::Shape: renderer.drawShape(c.shape, c.transform, c.colorTransform); break;
    case Call::Kind::BeginMask: renderer.beginMask(); break;
    case Call::Kind::EndMask: renderer.endMask(); break;
    case Call::Kind::PopMask: renderer.popMask(); break;
    }
  }
  renderer.end();
}

// The frame buffer is cleared to the background once; each iteration draws the next recorded frame
// over the one before, so only the shapes are timed.
void ours(benchmark::State& state, const BenchMovie* movie) {
  const int w = int(state.range(0)), h = int(state.range(1));
  Recording rec = record(*movie, w, h);
  if (!rec.ok) {
    state.SkipWithError("movie not found");
    return;
  }
  FrameBuffer fb(w, h);
  fb.clear(rec.background);
  Renderer renderer;
  size_t frame = 0;
  for (auto _ : state) {
    replayOurs(renderer, fb, rec.frames[frame], 1);
    // With 60 recorded frames, iteration 61 draws frame 0 again.
    frame = (frame + 1) % rec.frames.size();
    benchmark::DoNotOptimize(fb.data());
  }
}

// Times stepFrame plus a full StageRenderer::draw on a live player, and counts the allocations
// made inside draw alone.
void stage(benchmark::State& state, const BenchMovie* movie) {
  const int w = int(state.range(0)), h = int(state.range(1));
  engine::Player player;
  if (!player.loadFromFile(movie->path)) {
    state.SkipWithError("movie not found");
    return;
  }
  while (player.readyState() < 4) player.stepFrame();
  FrameBuffer fb(w, h);
  StageRenderer renderer;
  // One loop of the movie first, so that every character is prepared.
  for (int f = 0; f < player.totalFrames(); ++f) {
    player.stepFrame();
    renderer.draw(player, fb);
  }
  long drawAllocations = 0, frames = 0;
  for (auto _ : state) {
    player.stepFrame();
    renderer.invalidate();
    // Reading the counter right around draw leaves stepFrame's allocations out of the count.
    const long before = g_allocations.load();
    renderer.draw(player, fb);
    drawAllocations += g_allocations.load() - before;
    ++frames;
    benchmark::DoNotOptimize(fb.data());
  }
  // frames is zero when no iteration ran; the guard avoids dividing by it.
  state.counters["draw_allocs_per_frame"] = frames ? double(drawAllocations) / double(frames) : 0;
}

#ifdef LUMORA_BENCH_HAVE_CAIRO

// One recorded frame as Cairo operations with their paths made.
struct CairoOp {
  // Fill and Stroke carry a path and pattern, Clip only a path, Restore nothing; Clip saves
  // Cairo's state, and the next Restore brings it back.
  enum Kind { Fill, Stroke, Clip, Restore } kind;
  cairo_path_t* path = nullptr;
  cairo_pattern_t* pattern = nullptr;
  // Selects the winding rule instead of even-odd when the shape asks for nonzero filling.
  bool nonZero = false;
  double width = 1;
  cairo_line_cap_t cap = CAIRO_LINE_CAP_ROUND;
  cairo_line_join_t join = CAIRO_LINE_JOIN_ROUND;
  double miter = 3;
};

struct CairoFrame {
  std::vector<CairoOp> ops;
};

class CairoScene {
public:
  // Every recorded frame is converted up front, using m_cr to build paths; the path is then
  // cleared so drawing starts empty.
  CairoScene(const Recording& rec, int w, int h) : m_surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h)) {
    m_cr = cairo_create(m_surface);
    for (const auto& calls : rec.frames) m_frames.push_back(build(calls));
    cairo_new_path(m_cr);
  }
  // Frees the paths and patterns of every op and the image surfaces; m_bitmaps is destroyed after
  // this body, so the pixels outlive the surfaces drawn from them.
  ~CairoScene() {
    for (auto& f : m_frames) {
      for (auto& op : f.ops) {
        if (op.path) cairo_path_destroy(op.path);
        if (op.pattern) cairo_pattern_destroy(op.pattern);
      }
    }
    for (auto* s : m_images) cairo_surface_destroy(s);
    cairo_destroy(m_cr);
    cairo_surface_destroy(m_surface);
  }

  // The clip is reset so the paint covers the whole surface; the background's alpha byte is
  // ignored.
  void fill(uint32_t background) {
    cairo_reset_clip(m_cr);
    cairo_set_source_rgb(m_cr, ((background >> 16) & 255) / 255.0, ((background >> 8) & 255) / 255.0, (background & 255) / 255.0);
    cairo_paint(m_cr);
  }

  // Each frame starts without a clip, then runs its ops in order.
  void draw(size_t frame) {
    cairo_t* cr = m_cr;
    cairo_reset_clip(cr);
    for (const CairoOp& op : m_frames[frame].ops) {
      switch (op.kind) {
      case CairoOp::Fill:
        // cairo_append_path adds to the current path, so it is cleared first.
        cairo_new_path(cr);
        cairo_append_path(cr, op.path);
        cairo_set_source(cr, op.pattern);
        cairo_set_fill_rule(cr, op.nonZero ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
        cairo_fill(cr);
        break;
      case CairoOp::Stroke:
        cairo_new_path(cr);
        cairo_append_path(cr, op.path);
        cairo_set_source(cr, op.pattern);
        cairo_set_line_width(cr, op.width);
        cairo_set_line_cap(cr, op.cap);
        cairo_set_line_join(cr, op.join);
        cairo_set_miter_limit(cr, op.miter);
        cairo_stroke(cr);
        break;
      case CairoOp::Clip:
        // Saving before clipping lets the matching Restore, from a PopMask, drop this clip.
        cairo_save(cr);
        cairo_new_path(cr);
        cairo_append_path(cr, op.path);
        // The clip path may hold several mask shapes appended together; winding keeps their union.
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        cairo_clip(cr);
        break;
      case CairoOp::Restore:
        cairo_restore(cr);
        break;
      }
    }
    cairo_surface_flush(m_surface);
  }

  // Pixel data of the target surface, for DoNotOptimize.
  unsigned char* data() { return cairo_image_surface_get_data(m_surface); }
  size_t frames() const { return m_frames.size(); }

private:
  // a is the start point, c the quadratic control, b the end point, all in device pixels.
  struct Seg {
    Point a, c, b;
    bool curve;
  };

  // Assumes the current point is already s.a; curves become cubics with control points two thirds
  // toward c.
  void segTo(const Seg& s) {
    if (s.curve) {
      cairo_curve_to(m_cr, s.a.x + 2.0 / 3 * (s.c.x - s.a.x), s.a.y + 2.0 / 3 * (s.c.y - s.a.y),
                     s.b.x + 2.0 / 3 * (s.c.x - s.b.x), s.b.y + 2.0 / 3 * (s.c.y - s.b.y), s.b.x, s.b.y);
    } else {
      cairo_line_to(m_cr, s.b.x, s.b.y);
    }
  }

  // Chains directed segments into closed contours, in device space.
  void contours(std::vector<Seg>& segs) {
    std::vector<bool> used(segs.size(), false);
    // Segments are joined only where an end and a start match exactly; both come from the same
    // twip coordinates under the same transform.
    std::multimap<std::pair<double, double>, size_t> starts;
    for (size_t i = 0; i < segs.size(); ++i) starts.emplace(std::make_pair(segs[i].a.x, segs[i].a.y), i);
    for (size_t i = 0; i < segs.size(); ++i) {
      if (used[i]) continue;
      used[i] = true;
      cairo_move_to(m_cr, segs[i].a.x, segs[i].a.y);
      segTo(segs[i]);
      Point end = segs[i].b;
      for (;;) {
        // For A (0,0)→(1,0), B (1,0)→(1,1) and C (1,1)→(0,0), A looks up (1,0) and finds B, then
        // C; at (0,0) only A remains, already used, so the chain stops and close_path ends it.
        auto range = starts.equal_range({end.x, end.y});
        size_t next = SIZE_MAX;
        for (auto it = range.first; it != range.second; ++it) {
          if (!used[it->second]) {
            next = it->second;
            break;
          }
        }
        if (next == SIZE_MAX) break;
        used[next] = true;
        segTo(segs[next]);
        end = segs[next].b;
      }
      cairo_close_path(m_cr);
    }
  }

  // Builds a device-space pattern: the gradient or bitmap matrix is composed with the shape
  // transform and inverted for Cairo; a matrix that cannot be inverted leaves the pattern's
  // identity matrix in place.
  cairo_pattern_t* pattern(const FillStyle& f, const Transform& m, const ColorTransform& cx) {
    auto stopsInto = [&](cairo_pattern_t* p) {
      for (const GradientStop& s : f.stops) {
        Rgba c = cx.apply(s.color);
        cairo_pattern_add_color_stop_rgba(p, s.ratio / 255.0, c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0);
      }
      cairo_pattern_set_extend(p, f.spread == SpreadMode::Pad ? CAIRO_EXTEND_PAD
                                  : f.spread == SpreadMode::Reflect ? CAIRO_EXTEND_REFLECT : CAIRO_EXTEND_REPEAT);
    };
    auto placed = [&](cairo_pattern_t* p) {
      Transform t = m * f.matrix;
      cairo_matrix_t cm = {t.a, t.b, t.c, t.d, t.tx, t.ty};
      if (cairo_matrix_invert(&cm) == CAIRO_STATUS_SUCCESS) cairo_pattern_set_matrix(p, &cm);
      return p;
    };
    switch (f.kind) {
    case FillStyle::Kind::LinearGradient: {
      cairo_pattern_t* p = cairo_pattern_create_linear(-16384, 0, 16384, 0);
      stopsInto(p);
      return placed(p);
    }
    case FillStyle::Kind::RadialGradient:
    case FillStyle::Kind::FocalGradient: {
      // The inner circle has radius 0 and is moved along x by focal times the radius, as a focal
      // point; plain radial gradients have focal 0.
      cairo_pattern_t* p = cairo_pattern_create_radial(f.focal * 16384, 0, 0, 0, 0, 16384);
      stopsInto(p);
      return placed(p);
    }
    case FillStyle::Kind::Bitmap:
      if (f.bitmap && !f.bitmap->empty()) {
        // The surface wraps the bitmap's pixels in place with a stride of width * 4, so the bitmap
        // is kept in m_bitmaps until the scene is destroyed.
        cairo_surface_t* img = cairo_image_surface_create_for_data(
            reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(f.bitmap->pixels.data())), CAIRO_FORMAT_ARGB32,
            f.bitmap->width, f.bitmap->height, f.bitmap->width * 4);
        m_images.push_back(img);
        m_bitmaps.push_back(f.bitmap);
        cairo_pattern_t* p = cairo_pattern_create_for_surface(img);
        cairo_pattern_set_extend(p, f.repeat ? CAIRO_EXTEND_REPEAT : CAIRO_EXTEND_PAD);
        cairo_pattern_set_filter(p, f.smooth ? CAIRO_FILTER_BILINEAR : CAIRO_FILTER_NEAREST);
        return placed(p);
      }
      // A missing or empty bitmap is drawn fully transparent.
      return cairo_pattern_create_rgba(0, 0, 0, 0);
    // Solid fills, with the colour transform applied.
    default: {
      Rgba c = cx.apply(f.color);
      return cairo_pattern_create_rgba(c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0);
    }
    }
  }

  // For each 1-based fill index s, collects the edges with s on one side: edges with s as fill1
  // keep their direction and those with s as fill0 are reversed, so every boundary of the fill
  // runs the same way. For masks, paths go to m_clip and strokes are skipped.
  void fillPaths(const Call& call, CairoFrame& frame, bool forClip) {
    const Transform& m = call.transform;
    for (const ShapeLayer& layer : call.shape.layers) {
      for (size_t s = 1; s <= layer.fills.size(); ++s) {
        std::vector<Seg> segs;
        for (const Edge& e : layer.edges) {
          // An edge with the same fill on both sides bounds neither fill.
          if (e.fill0 == e.fill1) continue;
          Seg g{m.apply(e.x0, e.y0), m.apply(e.cx, e.cy), m.apply(e.x1, e.y1), e.curve};
          if (e.fill1 == s) segs.push_back(g);
          if (e.fill0 == s) segs.push_back({g.b, g.c, g.a, g.curve});
        }
        if (segs.empty()) continue;
        cairo_new_path(m_cr);
        contours(segs);
        if (forClip) {
          m_clip.push_back(cairo_copy_path(m_cr));
          continue;
        }
        CairoOp op{CairoOp::Fill};
        op.path = cairo_copy_path(m_cr);
        op.pattern = pattern(layer.fills[s - 1], m, call.colorTransform);
        op.nonZero = call.shape.nonZero;
        frame.ops.push_back(op);
      }
      if (forClip) continue;
      // Stroke widths scale by the transform's mean scale unless a no-scale flag applies.
      const double mean = m.meanScale();
      for (size_t l = 1; l <= layer.lines.size(); ++l) {
        const LineStyle& ls = layer.lines[l - 1];
        cairo_new_path(m_cr);
        bool any = false;
        // The far-off sentinel makes the first edge always begin with a move.
        Point last{1e300, 1e300};
        for (const Edge& e : layer.edges) {
          if (e.line != l) continue;
          Seg g{m.apply(e.x0, e.y0), m.apply(e.cx, e.cy), m.apply(e.x1, e.y1), e.curve};
          // Move only when an edge does not start where the last ended, so connected edges form
          // one subpath and get joins, not caps.
          if (g.a.x != last.x || g.a.y != last.y) cairo_move_to(m_cr, g.a.x, g.a.y);
          segTo(g);
          last = g.b;
          any = true;
        }
        if (!any) continue;
        CairoOp op{CairoOp::Stroke};
        op.path = cairo_copy_path(m_cr);
        op.pattern = ls.hasFill ? pattern(ls.fill, m, call.colorTransform) : pattern(FillStyle::solid(ls.color), m, call.colorTransform);
        // The device width the renderer gives the line (its replay runs at
        // a stage scale of 1), scaling flags and the one-pixel minimum
        // included, so that both draw the same geometry.
        double width = ls.width * mean;
        // A width of 0 draws one pixel; with both no-scale flags the twips are just divided by 20,
        // so 40 twips gives 2 pixels at any scale.
        if (ls.width == 0) width = 1;
        else if (ls.noHScale && ls.noVScale) width = ls.width / 20.0;
        else if (ls.noHScale) width = ls.width * m.scaleY();
        else if (ls.noVScale) width = ls.width * m.scaleX();
        op.width = std::max(width, 1.0);
        // Both ends are capped with startCap.
        op.cap = ls.startCap == CapStyle::None ? CAIRO_LINE_CAP_BUTT : ls.startCap == CapStyle::Square ? CAIRO_LINE_CAP_SQUARE : CAIRO_LINE_CAP_ROUND;
        op.join = ls.join == JoinStyle::Bevel ? CAIRO_LINE_JOIN_BEVEL : ls.join == JoinStyle::Miter ? CAIRO_LINE_JOIN_MITER : CAIRO_LINE_JOIN_ROUND;
        op.miter = ls.miterLimit;
        frame.ops.push_back(op);
      }
    }
  }

  // Between BeginMask and EndMask, shapes go to m_clip as paths; EndMask merges them into one Clip
  // op, and PopMask becomes a Restore.
  CairoFrame build(const std::vector<Call>& calls) {
    CairoFrame frame;
    bool defining = false;
    for (const Call& c : calls) {
      switch (c.kind) {
      case Call::Kind::Shape: fillPaths(c, frame, defining); break;
      case Call::Kind::BeginMask:
        defining = true;
        m_clip.clear();
        break;
      case Call::Kind::EndMask: {
        defining = false;
        cairo_new_path(m_cr);
        for (cairo_path_t* p : m_clip) {
          cairo_append_path(m_cr, p);
          // Each collected path is freed once appended to the merged path.
          cairo_path_destroy(p);
        }
        m_clip.clear();
        CairoOp op{CairoOp::Clip};
        op.path = cairo_copy_path(m_cr);
        frame.ops.push_back(op);
        break;
      }
      case Call::Kind::PopMask: frame.ops.push_back(CairoOp{CairoOp::Restore}); break;
      }
    }
    return frame;
  }

  cairo_surface_t* m_surface;
  cairo_t* m_cr;
  std::vector<CairoFrame> m_frames;
  // Mask paths collected between a BeginMask and its EndMask; empty at any other time.
  std::vector<cairo_path_t*> m_clip;
  // Image surfaces over bitmap pixels, freed by the destructor.
  std::vector<cairo_surface_t*> m_images;
  std::vector<std::shared_ptr<const Bitmap>> m_bitmaps;
};

// The Cairo counterpart of ours: the same recording, one background fill, and an iteration draws
// the next frame over the last.
void cairoMovie(benchmark::State& state, const BenchMovie* movie) {
  const int w = int(state.range(0)), h = int(state.range(1));
  Recording rec = record(*movie, w, h);
  if (!rec.ok) {
    state.SkipWithError("movie not found");
    return;
  }
  CairoScene scene(rec, w, h);
  scene.fill(rec.background);
  size_t frame = 0;
  for (auto _ : state) {
    scene.draw(frame);
    frame = (frame + 1) % scene.frames();
    benchmark::DoNotOptimize(scene.data());
  }
}
#endif

void sizes(benchmark::internal::Benchmark* b) {
  b->Args({1920, 1080})->Args({152, 112})->Unit(benchmark::kMicrosecond);
}

// Registers movie/ours/<name> and, with Cairo, movie/cairo/<name> for each movie, plus stage/demo
// for the first entry only.
int registerAll() {
  for (const BenchMovie& m : movies()) {
    benchmark::RegisterBenchmark((std::string("movie/ours/") + m.name).c_str(), ours, &m)->Apply(sizes);
#ifdef LUMORA_BENCH_HAVE_CAIRO
    benchmark::RegisterBenchmark((std::string("movie/cairo/") + m.name).c_str(), cairoMovie, &m)->Apply(sizes);
#endif
  }
  benchmark::RegisterBenchmark("stage/demo", stage, &movies()[0])->Apply(sizes);
  return 0;
}

// Initializing this static runs registerAll before main, so BENCHMARK_MAIN finds the benchmarks
// registered.
const int registered = registerAll();

} // namespace

BENCHMARK_MAIN();
