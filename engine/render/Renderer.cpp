#include "engine/render/Renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/render/Blend.h"
#include "engine/render/Pixel.h"

// Index:
//   sinks: where swept coverage goes (colour target, mask target)
//   frame and masks
//   shapes: fills, then strokes

namespace engine::render {

namespace {

// A batch holds at most this many cells (12 bytes each) and paints (about
// a kilobyte each); a shape that needs more than that alone is drawn at
// once.
constexpr size_t kBatchCells = size_t(1) << 18;
constexpr size_t kBatchPaints = 2048;
// The rows of a band take about this many bytes of target (and mask), so
// that a band stays in a core's own cache while the batch blends into it.
constexpr size_t kBandBytes = size_t(192) << 10;

// Past about a megabyte a target falls out of the nearer caches, and its
// pixels are worth asking for ahead.
bool outgrowsCache(const FrameBuffer& fb) { return size_t(fb.width()) * size_t(fb.height()) > (size_t(1) << 18); }

// Paints swept coverage onto the frame buffer, optionally through a mask.
struct ColorSink {
  FrameBuffer& fb;
  const Paint* paints;
  uint32_t* buffer;
  const uint8_t* mask;  // one byte per frame buffer pixel, or null
  bool prefetching;     // the target is too big to stay in the cache
  // A plain colour blends a run of edge pixels about as fast as a span:
  // short spans and gaps between edge pixels go with them, one call for
  // a narrow shape's row instead of one for every piece of it.
  int joinSpans = !mask && paints[1].isSolid() ? 16 : 0;

  uint32_t mixed(int x, int y, const StyleCoverage* list, int n) const {
    if (n == 1) {
      const Paint& p = paints[list[0].style];
      return pixel::scale(p.isSolid() ? p.color() : p.at(x, y), list[0].coverage);
    }
    // Styles meeting in one pixel share it in proportion to coverage.
    uint32_t a = 0, r = 0, g = 0, b = 0;
    for (int i = 0; i < n; ++i) {
      uint32_t p = pixel::scale(paints[list[i].style].at(x, y), list[i].coverage);
      a += p >> 24;
      r += (p >> 16) & 255;
      g += (p >> 8) & 255;
      b += p & 255;
    }
    a = std::min(a, 255u);
    return pixel::pack(a, std::min(r, a), std::min(g, a), std::min(b, a));
  }

  void prefetch(int x, int y) const { __builtin_prefetch(fb.row(y) + x, 1); }

  void pixel(int x, int y, const StyleCoverage* list, int n) {
    uint32_t src = mixed(x, y, list, n);
    if (mask) src = pixel::scale(src, mask[size_t(y) * size_t(fb.width()) + size_t(x)]);
    uint32_t& d = fb.row(y)[x];
    d = pixel::over(src, d);
  }

  // Neighbouring edge pixels of one style: a plain colour blends them in
  // one go; anything else goes pixel by pixel, as pixel() does.
  void run(int x, int y, const uint8_t* coverage, int n, uint16_t style) {
    const Paint& p = paints[style];
    if (p.isSolid() && !mask) {
      uint32_t* d = fb.row(y) + x;
      // A call costs more than a pixel or two.
      if (n < 3) {
        for (int i = 0; i < n; ++i) d[i] = pixel::over(pixel::scale(p.color(), coverage[i]), d[i]);
      } else {
        blend::overConstantMasked(d, coverage, n, p.color());
      }
      return;
    }
    for (int i = 0; i < n; ++i) {
      const StyleCoverage sc{style, coverage[i]};
      pixel(x + i, y, &sc, 1);
    }
  }

  // The same run in rows [y0, y1): a plain colour is scaled by each
  // coverage once, and only laid over the rows.
  void runs(int x, int y0, int y1, const uint8_t* coverage, int n, uint16_t style) {
    const Paint& p = paints[style];
    if (!p.isSolid() || mask) {
      for (int y = y0; y < y1; ++y) run(x, y, coverage, n, style);
      return;
    }
    for (int i = 0; i < n; ++i) buffer[i] = pixel::scale(p.color(), coverage[i]);
    blend::overRows(fb.row(y0) + x, size_t(fb.width()), y1 - y0, buffer, n);
  }

  // The same span in rows [y0, y1).
  void spans(int x0, int x1, int y0, int y1, const StyleCoverage* list, int n) {
    const Paint& p = paints[list[0].style];
    if (n != 1 || !p.isSolid() || mask) {
      for (int y = y0; y < y1; ++y) span(x0, x1, y, list, n);
      return;
    }
    const uint32_t cov = list[0].coverage;
    const uint32_t c = cov == 255 ? p.color() : pixel::scale(p.color(), cov);
    for (int y = y0; y < y1; ++y) {
      if (cov == 255 && p.opaque()) blend::fill(fb.row(y) + x0, x1 - x0, c);
      else blend::overConstant(fb.row(y) + x0, x1 - x0, c);
    }
  }

  void span(int x0, int x1, int y, const StyleCoverage* list, int n) {
    if (n != 1) {
      for (int x = x0; x < x1; ++x) pixel(x, y, list, n);
      return;
    }
    const Paint& p = paints[list[0].style];
    const uint32_t cov = list[0].coverage;
    const int len = x1 - x0;
    uint32_t* d = fb.row(y) + x0;
    if (mask) {
      const uint8_t* m = mask + size_t(y) * size_t(fb.width()) + size_t(x0);
      if (!p.isSolid()) p.fetch(x0, y, len, buffer);
      for (int i = 0; i < len; ++i) {
        if (!m[i]) continue;
        uint32_t src = p.isSolid() ? p.color() : buffer[i];
        d[i] = pixel::over(pixel::scale(src, (cov * m[i] + 127) / 255), d[i]);
      }
      return;
    }
    if (p.isSolid()) {
      const uint32_t c = p.color();
      if (cov == 255 && p.opaque()) {
        blend::fill(d, len, c);
        return;
      }
      const uint32_t s = cov == 255 ? c : pixel::scale(c, cov);
      if (len < 8) {
        for (int i = 0; i < len; ++i) d[i] = pixel::over(s, d[i]);
      } else {
        blend::overConstant(d, len, s);
      }
      return;
    }
    p.fetch(x0, y, len, buffer);
    if (cov == 255) {
      if (p.opaque()) {
        std::memcpy(d, buffer, size_t(len) * sizeof(uint32_t));
      } else {
        blend::over(d, buffer, len);
      }
      return;
    }
    blend::overCoverage(d, buffer, len, cov);
  }
};

// Adds swept coverage to a mask; colours do not matter.
struct MaskSink {
  uint8_t* alpha;
  int stride;
  int& x0;
  int& y0;
  int& x1;
  int& y1;

  static uint32_t total(const StyleCoverage* list, int n) {
    uint32_t c = 0;
    for (int i = 0; i < n; ++i) c += list[i].coverage;
    return std::min(c, 255u);
  }

  void touch(int a, int b, int y) {
    if (x0 >= x1) {
      x0 = a; x1 = b; y0 = y; y1 = y + 1;
      return;
    }
    x0 = std::min(x0, a); x1 = std::max(x1, b);
    y0 = std::min(y0, y); y1 = std::max(y1, y + 1);
  }

  void put(uint8_t& m, uint32_t c) { m = uint8_t(m + (c * (255u - m) + 127) / 255); }

  void pixel(int x, int y, const StyleCoverage* list, int n) {
    put(alpha[size_t(y) * size_t(stride) + size_t(x)], total(list, n));
    touch(x, x + 1, y);
  }

  void span(int xa, int xb, int y, const StyleCoverage* list, int n) {
    uint32_t c = total(list, n);
    uint8_t* m = alpha + size_t(y) * size_t(stride);
    if (c == 255) std::memset(m + xa, 255, size_t(xb - xa));
    else for (int x = xa; x < xb; ++x) put(m[x], c);
    touch(xa, xb, y);
  }
};

} // namespace

// ---- frame and masks --------------------------------------------------

void Renderer::begin(FrameBuffer& target, Quality quality) {
  // A batch left by a frame that was never ended goes with that frame.
  m_batch.clear();
  m_batchCells.clear();
  m_batchLines.clear();
  m_batchRows.clear();
  m_batchWeight = 0;
  m_paintsInUse = 0;
  m_batchBitmaps.clear();
  m_target = &target;
  m_quality = quality;
  m_antiAlias = quality != Quality::Low;
  if (m_span.size() < size_t(target.width())) m_span.resize(size_t(target.width()));
  m_maskCount = 0;
  m_defining = false;
  m_ignoredMasks = 0;
}

void Renderer::end() {
  flushBatch();
  while (m_maskCount > 0) popMask();
  m_ignoredMasks = 0;
  m_target = nullptr;
}

Renderer::Clip Renderer::currentClip() const {
  Clip c{0, 0, m_target ? m_target->width() : 0, m_target ? m_target->height() : 0};
  if (m_maskCount > 0 && !m_defining) {
    const MaskLevel& l = m_masks[m_maskCount - 1];
    c = {std::max(c.x0, l.x0), std::max(c.y0, l.y0), std::min(c.x1, l.x1), std::min(c.y1, l.y1)};
  }
  return c;
}

const uint8_t* Renderer::activeMask() const {
  if (m_maskCount == 0 || m_defining) return nullptr;
  return m_masks[m_maskCount - 1].alpha.data();
}

void Renderer::setTarget(FrameBuffer& target) {
  flushBatch();
  m_target = &target;
}

void Renderer::beginMask() {
  if (!m_target) return;
  flushBatch();
  if (m_defining) {
    // A mask inside a mask's own content adds nothing to its shape.
    ++m_ignoredMasks;
    return;
  }
  if (m_masks.size() <= m_maskCount) m_masks.emplace_back();
  MaskLevel& l = m_masks[m_maskCount++];
  size_t need = size_t(m_target->width()) * size_t(m_target->height());
  if (l.alpha.size() < need) l.alpha.resize(need, 0);
  l.x0 = l.y0 = l.x1 = l.y1 = 0;
  m_defining = true;
}

void Renderer::endMask() {
  if (m_ignoredMasks > 0 || !m_defining) return;
  flushBatch();
  m_defining = false;
  if (m_maskCount < 2) return;
  // Inside an outer mask: keep only what both allow.
  MaskLevel& l = m_masks[m_maskCount - 1];
  const MaskLevel& parent = m_masks[m_maskCount - 2];
  const size_t stride = size_t(m_target->width());
  for (int y = l.y0; y < l.y1; ++y) {
    uint8_t* m = l.alpha.data() + size_t(y) * stride;
    const uint8_t* p = parent.alpha.data() + size_t(y) * stride;
    for (int x = l.x0; x < l.x1; ++x) m[x] = uint8_t((m[x] * p[x] + 127) / 255);
  }
  l.x0 = std::max(l.x0, parent.x0);
  l.y0 = std::max(l.y0, parent.y0);
  l.x1 = std::min(l.x1, parent.x1);
  l.y1 = std::min(l.y1, parent.y1);
  // Masks that do not meet leave nothing (and nothing non-zero behind).
  if (l.x0 >= l.x1 || l.y0 >= l.y1) l.x0 = l.y0 = l.x1 = l.y1 = 0;
}

void Renderer::popMask() {
  if (m_ignoredMasks > 0) {
    --m_ignoredMasks;
    return;
  }
  if (m_maskCount == 0) return;
  flushBatch();
  MaskLevel& l = m_masks[--m_maskCount];
  // Only the written rectangle can be non-zero: endMask narrows it only
  // where the outer mask had already zeroed the values.
  const size_t stride = size_t(m_target->width());
  if (l.x1 > l.x0) {
    for (int y = l.y0; y < l.y1; ++y) {
      std::memset(l.alpha.data() + size_t(y) * stride + size_t(l.x0), 0, size_t(l.x1 - l.x0));
    }
  }
  l.x0 = l.y0 = l.x1 = l.y1 = 0;
  m_defining = false;
}

void Renderer::fillRect(int x0, int y0, int x1, int y1, uint32_t color) {
  if (!m_target) return;
  flushBatch();
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, m_target->width());
  y1 = std::min(y1, m_target->height());
  for (int y = y0; y < y1; ++y) {
    uint32_t* d = m_target->row(y);
    if (pixel::alpha(color) == 255) std::fill(d + x0, d + x1, color);
    else for (int x = x0; x < x1; ++x) d[x] = pixel::over(color, d[x]);
  }
}

// ---- shapes -----------------------------------------------------------

void Renderer::drawShape(const Shape& shape, const Transform& m, const ColorTransform& cx) {
  if (!m_target || shape.layers.empty()) return;
  if (!m_defining && cx.mulA <= 0 && cx.addA <= 0) return;  // fully transparent
  Clip clip = currentClip();
  if (clip.empty()) return;
  if (shape.xMin < shape.xMax || shape.yMin < shape.yMax) {
    Point c[4] = {m.apply(shape.xMin, shape.yMin), m.apply(shape.xMax, shape.yMin), m.apply(shape.xMin, shape.yMax),
                  m.apply(shape.xMax, shape.yMax)};
    double x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (const Point& p : c) {
      x0 = std::min(x0, p.x); x1 = std::max(x1, p.x);
      y0 = std::min(y0, p.y); y1 = std::max(y1, p.y);
    }
    if (!(x1 >= x0) || !(y1 >= y0)) return;  // not numbers
    // Hairlines and the one-pixel minimum reach past the twips bounds.
    // Bounds beyond any target are held to a billion pixels before they
    // become whole numbers.
    auto lo = [](double v, int limit) { return v < limit ? limit : int(std::floor(std::min(v, 1e9))) - 2; };
    auto hi = [](double v, int limit) { return v > limit ? limit : int(std::ceil(std::max(v, -1e9))) + 2; };
    clip = {std::max(clip.x0, lo(x0, clip.x0)), std::max(clip.y0, lo(y0, clip.y0)),
            std::min(clip.x1, hi(x1, clip.x1)), std::min(clip.y1, hi(y1, clip.y1))};
    if (clip.empty()) return;
  }
  const FillRule rule = shape.nonZero ? FillRule::NonZero : FillRule::EvenOdd;
  for (const ShapeLayer& layer : shape.layers) {
    drawLayer(layer, m, cx, rule, clip);
    drawStrokes(layer, m, cx, clip);
  }
}

Paint* Renderer::newPaints(const Rasterizer::Cells& cells, int styles) {
  const size_t slots = size_t(styles) + 1;
  if (!m_batch.empty() && (batchEntries() + cells.count() > kBatchCells || m_paintsInUse + slots > kBatchPaints)) {
    flushBatch();
  }
  if (m_batchPaints.size() < m_paintsInUse + slots) m_batchPaints.resize(m_paintsInUse + slots);
  return m_batchPaints.data() + m_paintsInUse;
}

void Renderer::prepare(Paint& paint, const FillStyle& style, const Transform& m, const ColorTransform& cx) {
  paint.prepare(style, m, cx, m_quality >= Quality::High, &m_ramps);
  if (style.kind == FillStyle::Kind::Bitmap && style.bitmap) m_batchBitmaps.push_back(style.bitmap);
}

void Renderer::sweep(const Rasterizer::Cells& cells, int styles, FillRule rule) {
  const int y0 = cells.top + cells.rowMin, y1 = cells.top + cells.rowMax + 1;
  if (m_defining) {
    MaskLevel& l = m_masks[m_maskCount - 1];
    MaskSink sink{l.alpha.data(), m_target->width(), l.x0, l.y0, l.x1, l.y1};
    m_raster.sweep(cells, sink, rule, m_antiAlias, y0, y1);
    return;
  }
  const size_t slots = size_t(styles) + 1;
  if (cells.count() > kBatchCells || m_paintsInUse + slots > kBatchPaints) {
    // Too big for a batch (it was emptied for it): straight onto the
    // target, rows asked for ahead when it is large.
    ColorSink sink{*m_target, m_batchPaints.data() + m_paintsInUse, m_span.data(), activeMask(), outgrowsCache(*m_target)};
    m_raster.sweep(cells, sink, rule, m_antiAlias, y0, y1);
    return;
  }
  Batched b{cells.byLines ? m_batchLines.size() : m_batchCells.size(), m_batchRows.size(), m_paintsInUse, cells, rule,
            activeMask()};
  b.cells.cells = nullptr;
  b.cells.rowStart = nullptr;
  b.cells.lines = nullptr;
  b.cells.chunkStart = nullptr;
  if (cells.byLines) m_batchLines.insert(m_batchLines.end(), cells.lines, cells.lines + cells.count());
  else m_batchCells.insert(m_batchCells.end(), cells.cells, cells.cells + cells.count());
  const uint32_t* starts = cells.byLines ? cells.chunkStart : cells.rowStart;
  m_batchRows.insert(m_batchRows.end(), starts, starts + cells.starts());
  m_batchWeight += cells.weight;
  m_paintsInUse += slots;
  m_batch.push_back(b);
}

void Renderer::flushBatch() {
  if (!m_batch.empty() && m_target) {
    int top = m_target->height(), bottom = 0;
    for (Batched& b : m_batch) {
      if (b.cells.byLines) {
        b.cells.lines = m_batchLines.data() + b.cellsAt;
        b.cells.chunkStart = m_batchRows.data() + b.rowsAt;
      } else {
        b.cells.cells = m_batchCells.data() + b.cellsAt;
        b.cells.rowStart = m_batchRows.data() + b.rowsAt;
      }
      top = std::min(top, b.cells.top + b.cells.rowMin);
      bottom = std::max(bottom, b.cells.top + b.cells.rowMax + 1);
    }
    // Bands are whole chunks of rows, which one-style shapes are swept by.
    constexpr int kChunk = Rasterizer::kChunkRows;
    const size_t rowBytes = size_t(m_target->width()) * (sizeof(uint32_t) + (m_maskCount > 0 ? 1 : 0));
    const int band = int(std::clamp<size_t>(kBandBytes / std::max<size_t>(rowBytes, 1), kChunk, size_t(FrameBuffer::kMaxSide))) & ~(kChunk - 1);
    top &= ~(kChunk - 1);
    // A large target is not in the cache: when the batch has about a cell
    // for every cache line of its rows, the next band is asked for bit by
    // bit while this one is drawn, a stream instead of a miss at every
    // pixel an outline touches first. (A few small shapes leave most of
    // a band untouched.) Rows follow each other in memory, so a band is
    // one run of bytes.
    const size_t rowsBytes = size_t(bottom - top) * size_t(m_target->width()) * sizeof(uint32_t);
    const bool big = outgrowsCache(*m_target) && m_batchWeight * 64 >= rowsBytes;
    const char* ahead = nullptr;
    const char* aheadEnd = nullptr;
    size_t aheadStep = 0;
    uint32_t hints = 0;
    auto prefetch = [&](size_t bytes) {
      const char* until = ahead + std::min(bytes, size_t(aheadEnd - ahead));
      for (; ahead < until; ahead += 64, ++hints) __builtin_prefetch(ahead, 1);
    };
    auto nextBand = [&](int from) {
      const int to = std::min(bottom, from + band);
      ahead = reinterpret_cast<const char*>(m_target->row(from));
      aheadEnd = reinterpret_cast<const char*>(m_target->row(to));
      aheadStep = (size_t(aheadEnd - ahead) / m_batch.size() + 63) & ~size_t(63);
    };
    if (big) {
      nextBand(top);
      prefetch(size_t(aheadEnd - ahead));
    }
    for (int y = top; y < bottom; y += band) {
      const int end = std::min(bottom, y + band);
      if (big && end < bottom) nextBand(end);
      for (const Batched& b : m_batch) {
        if (big) prefetch(aheadStep);
        // Most shapes of a frame of small ones miss most bands.
        if (b.cells.top + b.cells.rowMax < y || b.cells.top + b.cells.rowMin >= end) continue;
        ColorSink sink{*m_target, m_batchPaints.data() + b.paintsAt, m_span.data(), b.mask, false};
        m_raster.sweep(b.cells, sink, b.rule, m_antiAlias, y, end);
      }
    }
    // Kept, or loops of nothing but hints may be dropped.
    m_hints += hints;
  }
  m_batch.clear();
  m_batchCells.clear();
  m_batchLines.clear();
  m_batchRows.clear();
  m_batchWeight = 0;
  m_paintsInUse = 0;
  m_batchBitmaps.clear();
}

void Renderer::drawLayer(const ShapeLayer& layer, const Transform& m, const ColorTransform& cx, FillRule rule,
                         Clip clip) {
  if (layer.fills.empty()) return;
  const int styles = int(std::min<size_t>(layer.fills.size(), 0xFFFF));
  // Without anti-aliasing a pixel takes the winding at its centre.
  m_raster.reset(clip.x0, clip.y0, clip.x1, clip.y1, styles, !m_antiAlias);
  for (const Edge& e : layer.edges) {
    if (e.fill0 == e.fill1) continue;
    Point p0 = m.apply(e.x0, e.y0), p1 = m.apply(e.x1, e.y1);
    if (e.curve) m_raster.addQuad(p0, m.apply(e.cx, e.cy), p1, kTolerance, e.fill0, e.fill1);
    else m_raster.addLine(p0, p1, e.fill0, e.fill1);
  }
  const Rasterizer::Cells cells = m_raster.finish();
  if (cells.empty()) return;
  if (!m_defining) {
    Paint* paints = newPaints(cells, styles);
    for (int i = 0; i < styles; ++i) prepare(paints[i + 1], layer.fills[size_t(i)], m, cx);
  }
  sweep(cells, styles, rule);
}

void Renderer::drawStrokes(const ShapeLayer& layer, const Transform& m, const ColorTransform& cx, Clip clip) {
  const size_t lines = std::min<size_t>(layer.lines.size(), 0xFFFF);
  if (lines == 0) return;
  // Group the edges by line style, keeping their order.
  m_lineStart.assign(lines + 2, 0);
  for (const Edge& e : layer.edges) {
    if (e.line > 0 && e.line <= lines) ++m_lineStart[e.line + 1];
  }
  for (size_t i = 1; i < m_lineStart.size(); ++i) m_lineStart[i] += m_lineStart[i - 1];
  m_lineOrder.resize(m_lineStart.back());
  for (uint32_t i = 0; i < layer.edges.size(); ++i) {
    uint16_t l = layer.edges[i].line;
    if (l > 0 && l <= lines) m_lineOrder[m_lineStart[l]++] = i;
  }
  // m_lineStart[l] now ends group l; group l begins where l - 1 ends.
  const double mean = m.meanScale();
  if (!(mean > 0) || !std::isfinite(mean)) return;
  const double shapeTolerance = kTolerance / std::max(m.maxScale(), 1e-9);

  for (size_t l = 1; l <= lines; ++l) {
    const uint32_t first = m_lineStart[l - 1], last = m_lineStart[l];
    if (first == last) continue;
    const LineStyle& ls = layer.lines[l - 1];
    double device;
    if (ls.width == 0) device = 1;
    else if (ls.noHScale && ls.noVScale) device = ls.width / 20.0 * m_stageScale;
    else if (ls.noHScale) device = ls.width * m.scaleY();
    else if (ls.noVScale) device = ls.width * m.scaleX();
    else device = ls.width * mean;
    device = std::max(device, 1.0);
    Stroker::Style style;
    style.halfWidth = device / 2 / mean;
    style.startCap = ls.startCap;
    style.endCap = ls.endCap;
    style.join = ls.join;
    style.miterLimit = ls.miterLimit;
    style.tolerance = shapeTolerance;

    m_stroker.clear();
    m_polyline.clear();
    m_corners.clear();
    int32_t lastX = 0, lastY = 0;
    auto flushPolyline = [&] {
      if (m_polyline.empty()) return;
      const Point& a = m_polyline.front();
      const Point& b = m_polyline.back();
      bool closed = !ls.noClose && m_polyline.size() > 2 && a.x == b.x && a.y == b.y;
      m_stroker.addPolyline(style, m_polyline.data(), m_corners.data(), m_polyline.size(), closed);
      m_polyline.clear();
      m_corners.clear();
    };
    for (uint32_t k = first; k < last; ++k) {
      const Edge& e = layer.edges[m_lineOrder[k]];
      if (!m_polyline.empty() && (e.x0 != lastX || e.y0 != lastY)) flushPolyline();
      if (m_polyline.empty()) {
        m_polyline.push_back({double(e.x0), double(e.y0)});
        m_corners.push_back(1);
      }
      if (e.curve) {
        const Point p0{double(e.x0), double(e.y0)}, c{double(e.cx), double(e.cy)}, p1{double(e.x1), double(e.y1)};
        const int n = std::min(Rasterizer::curveSteps(p0, c, p1, shapeTolerance), 256);
        for (int i = 1; i < n; ++i) {
          double t = double(i) / n, u = 1 - t;
          m_polyline.push_back({u * u * e.x0 + 2 * u * t * e.cx + t * t * e.x1, u * u * e.y0 + 2 * u * t * e.cy + t * t * e.y1});
          m_corners.push_back(0);
        }
      }
      m_polyline.push_back({double(e.x1), double(e.y1)});
      m_corners.push_back(1);
      lastX = e.x1;
      lastY = e.y1;
    }
    flushPolyline();
    if (m_stroker.polygonCount() == 0) continue;

    m_raster.reset(clip.x0, clip.y0, clip.x1, clip.y1, 1, !m_antiAlias);
    for (size_t i = 0; i < m_stroker.polygonCount(); ++i) {
      size_t count = 0;
      const Point* poly = m_stroker.polygon(i, count);
      m_devicePoly.resize(count);
      for (size_t j = 0; j < count; ++j) m_devicePoly[j] = m.apply(poly[j]);
      m_raster.addPolygon(m_devicePoly.data(), count, 1);
    }
    const Rasterizer::Cells cells = m_raster.finish();
    if (cells.empty()) continue;
    if (!m_defining) {
      Paint* paints = newPaints(cells, 1);
      if (ls.hasFill) prepare(paints[1], ls.fill, m, cx);
      else paints[1].prepareSolid(pixel::premultiply(cx.apply(ls.color)));
    }
    sweep(cells, 1, FillRule::NonZero);
  }
}

} // namespace engine::render
