/*
 * Runs a display object's filter list over a layer in place, each filter working on the previous
 * one's output. applyFilters grows the area by the filter's reach and charges an estimated cost
 * against a budget in FilterScratch. It then copies the area into scratch.source, runs one kernel
 * into scratch.result and copies that back. Shadow, glow and bevel kinds first blur an alpha plane
 * into scratch.work through Region, while colour matrix and convolution work on unpremultiplied
 * colour.
 */
#include "engine/render/Filters.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Pixel.h"
#include "engine/render/ShapeConverter.h"

namespace engine::render {

namespace {

using format::Filter;
using format::FilterType;

// Not-a-number (a filter's floats can be anything) counts as 0.
int clampByte(double v) { return !(v > 0) ? 0 : v >= 255 ? 255 : int(v + 0.5); }

uint32_t premultiplied(const format::Rgba& c) { return pixel::premultiply(ShapeConverter::toRgba(c)); }

// A box blur of `window` pixels along one line of n pixels, `step` apart;
// what lies beyond the line counts as transparent.
void blurLine(uint32_t* p, int n, int step, int window, std::vector<uint32_t>& line) {
  // The line is copied first because outputs are written back in place while later sums still need
  // the old pixels.
  line.resize(size_t(n));
  for (int i = 0; i < n; ++i) line[size_t(i)] = p[size_t(i) * size_t(step)];
  // before is the number of pixels left of the centre: window 4 gives before 1, so output i
  // averages pixels i - 1 to i + 2.
  const int before = (window - 1) / 2;
  uint32_t sum[4] = {0, 0, 0, 0};
  auto add = [&](int i, int sign) {
    if (i < 0 || i >= n) return;
    const uint32_t v = line[size_t(i)];
    // Each of the four bytes is summed separately. A removal adds uint32_t(-1) times the byte,
    // which wraps to an exact subtraction in unsigned arithmetic.
    for (int c = 0; c < 4; ++c) sum[c] += uint32_t(sign) * ((v >> (8 * c)) & 255);
  };
  for (int i = -before; i < window - before; ++i) add(i, 1);
  const uint32_t half = uint32_t(window) / 2;
  for (int i = 0; i < n; ++i) {
    uint32_t out = 0;
    for (int c = 0; c < 4; ++c) out |= std::min<uint32_t>((sum[c] + half) / uint32_t(window), 255) << (8 * c);
    p[size_t(i) * size_t(step)] = out;
    add(i - before, -1);
    add(i - before + window, 1);
  }
}

int windowOf(double blur, double scale) {
  // The window is the blur radius times scale, rounded and kept within 1..kMaxFilterReach; a
  // window of 1 means no blur in that direction, because boxBlur skips it.
  return std::clamp(int(std::lround(std::min(blur * scale, kMaxFilterReach))), 1, int(kMaxFilterReach));
}

void boxBlur(std::vector<uint32_t>& px, int w, int h, int wx, int wy, int passes, std::vector<uint32_t>& line) {
  for (int pass = 0; pass < passes; ++pass) {
    if (wx > 1)
      for (int y = 0; y < h; ++y) blurLine(px.data() + size_t(y) * size_t(w), w, 1, wx, line);
    if (wy > 1)
      for (int x = 0; x < w; ++x) blurLine(px.data() + x, h, w, wy, line);
  }
}

int passesOf(const Filter& f) { return std::clamp(int(f.passes), 1, 15); }

// How far, in device pixels, a filter's result reaches past its input.
int reachOf(const Filter& f, double scale) {
  switch (f.type) {
  case FilterType::ColorMatrix: return 0;
  case FilterType::Convolution: return std::max(f.matrixX, f.matrixY) / 2 + 1;
  default: {
    // Example: blurX = blurY = 4 at scale 1 gives window 4 and a reach of 4 / 2 + 1 = 3 per pass.
    // Two passes and distance 4 then give 6 + 4 + 1 = 11.
    const int blur = (std::max(windowOf(f.blurX, scale), windowOf(f.blurY, scale)) / 2 + 1) * passesOf(f);
    const int distance = int(std::ceil(std::min(std::abs(f.distance) * scale, kMaxFilterDistance)));
    return blur + distance + 1;
  }
  }
}

// The colour of a gradient filter at position v (0..255), premultiplied.
uint32_t gradientAt(const Filter& f, int v) {
  // Colours and ratios pair up to the shorter of the two lists; with none, the colour is 0.
  const size_t n = std::min(f.gradientColors.size(), f.gradientRatios.size());
  if (n == 0) return 0;
  if (v <= f.gradientRatios[0]) return premultiplied(f.gradientColors[0]);
  for (size_t i = 1; i < n; ++i) {
    if (v <= f.gradientRatios[i]) {
      const int r0 = f.gradientRatios[i - 1], r1 = f.gradientRatios[i];
      // Equal neighbouring ratios give t = 1, which picks the later colour. Ratios 0 and 255 at v
      // = 128 give t of about 0.5. The mixing is done in straight colour and premultiplied
      // afterwards.
      const double t = r1 > r0 ? double(v - r0) / (r1 - r0) : 1.0;
      const format::Rgba& a = f.gradientColors[i - 1];
      const format::Rgba& b = f.gradientColors[i];
      auto mix = [t](uint8_t x, uint8_t y) { return uint8_t(clampByte(x + (y - x) * t)); };
      return pixel::premultiply(Rgba{mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b), mix(a.a, b.a)});
    }
  }
  return premultiplied(f.gradientColors[n - 1]);
}

// A w by h view over the scratch planes: source holds the copied layer area, and work holds the
// blurred alpha.
class Region {
public:
  Region(int w, int h, FilterScratch& s) : w(w), h(h), s(s) {}
  int w, h;
  FilterScratch& s;

  uint32_t src(int x, int y) const { return s.source[size_t(y) * size_t(w) + size_t(x)]; }
  uint32_t srcAlpha(int x, int y) const { return src(x, y) >> 24; }
  // The blurred plane's alpha at (x, y); `outside` beyond the region.
  uint32_t blurred(int x, int y, uint32_t outside) const {
    // shadow passes 255 for its inverted inner plane and 0 otherwise, and bevel always passes 0,
    // so beyond the region always reads as where the object is absent.
    if (x < 0 || y < 0 || x >= w || y >= h) return outside;
    return s.work[size_t(y) * size_t(w) + size_t(x)] >> 24;
  }
  // Fills the work plane with the source's alpha (inverted if asked) and
  // blurs it by the filter.
  void blurAlpha(const Filter& f, double scale, bool inverted) {
    s.work.resize(s.source.size());
    for (size_t i = 0; i < s.source.size(); ++i) {
      const uint32_t a = s.source[i] >> 24;
      s.work[i] = (inverted ? 255 - a : a) << 24;
    }
    boxBlur(s.work, w, h, windowOf(f.blurX, scale), windowOf(f.blurY, scale), passesOf(f), s.line);
  }
};

uint32_t strengthen(uint32_t value, double strength) { return uint32_t(clampByte(value * std::max(strength, 0.0))); }

// Drop shadow, glow and their gradient kind: one coloured plane.
void shadow(Region& r, const Filter& f, double scale, std::vector<uint32_t>& out) {
  const double distance = std::clamp(f.distance * scale, -kMaxFilterDistance, kMaxFilterDistance);
  // The angle is in radians, and sampling at (x - dx, y - dy) moves the shadow by (dx, dy).
  const int dx = int(std::lround(std::cos(f.angle) * distance));
  const int dy = int(std::lround(std::sin(f.angle) * distance));
  r.blurAlpha(f, scale, f.inner);
  const uint32_t color = premultiplied(f.color);
  const bool gradient = f.type == FilterType::GradientGlow;
  out.resize(size_t(r.w) * size_t(r.h));
  for (int y = 0; y < r.h; ++y) {
    for (int x = 0; x < r.w; ++x) {
      const uint32_t sa = r.srcAlpha(x, y);
      uint32_t v = strengthen(r.blurred(x - dx, y - dy, f.inner ? 255 : 0), f.strength);
      uint32_t shade = gradient ? gradientAt(f, int(v)) : pixel::scale(color, v);
      const uint32_t s = r.src(x, y);
      uint32_t result;
      if (f.inner) {
        // An inner plane holds blurred 255 - alpha, and scaling by the source alpha keeps the
        // shade on the object.
        shade = pixel::scale(shade, sa);
        result = f.knockout || !f.compositeSource ? shade : pixel::over(shade, s);
      } else if (f.knockout) {
        // Knockout keeps the outer shade only where the source is absent and drops the source
        // itself.
        result = pixel::scale(shade, 255 - sa);
      } else {
        // Otherwise the source is drawn over its shadow, unless compositeSource is off.
        result = f.compositeSource ? pixel::over(s, shade) : shade;
      }
      out[size_t(y) * size_t(r.w) + size_t(x)] = result;
    }
  }
}

// Bevel and its gradient kind.
void bevel(Region& r, const Filter& f, double scale, std::vector<uint32_t>& out) {
  const double distance = std::clamp(f.distance * scale, -kMaxFilterDistance, kMaxFilterDistance);
  const int dx = int(std::lround(std::cos(f.angle) * distance));
  const int dy = int(std::lround(std::sin(f.angle) * distance));
  r.blurAlpha(f, scale, false);
  const uint32_t shadowColor = premultiplied(f.color);
  const uint32_t highlightColor = premultiplied(f.highlightColor);
  const bool gradient = f.type == FilterType::GradientBevel;
  const bool full = f.onTop;
  out.resize(size_t(r.w) * size_t(r.h));
  for (int y = 0; y < r.h; ++y) {
    for (int x = 0; x < r.w; ++x) {
      // The shadow falls along the angle, as a drop shadow's does: lit
      // where the object lies more behind the point than ahead of it.
      const int d = int(r.blurred(x + dx, y + dy, 0)) - int(r.blurred(x - dx, y - dy, 0));
      const uint32_t sa = r.srcAlpha(x, y);
      uint32_t shade;
      if (gradient) {
        // d = 0 lands at 128, the middle of the gradient, with strength halved: d = 40 at strength
        // 1 gives 128 + 20 = 148.
        const int v = std::clamp(128 + int(std::lround(d * std::max(f.strength, 0.0) / 2)), 0, 255);
        shade = gradientAt(f, v);
      } else {
        // Negative d lights the point with the highlight colour and positive d darkens it with the
        // shadow colour; the highlight is drawn over the shadow.
        const uint32_t lit = strengthen(uint32_t(std::max(-d, 0)), f.strength);
        const uint32_t dark = strengthen(uint32_t(std::max(d, 0)), f.strength);
        shade = pixel::over(pixel::scale(highlightColor, lit), pixel::scale(shadowColor, dark));
      }
      // Unless onTop is set, an inner bevel is kept inside the object and an outer one outside it.
      if (!full) shade = pixel::scale(shade, f.inner ? sa : 255 - sa);
      const uint32_t s = r.src(x, y);
      uint32_t result;
      // Inner and onTop bevels go over the source, while an outer one goes under it.
      if (f.knockout || !f.compositeSource) result = shade;
      else if (f.inner || full) result = pixel::over(shade, s);
      else result = pixel::over(s, shade);
      out[size_t(y) * size_t(r.w) + size_t(x)] = result;
    }
  }
}

void colorMatrix(Region& r, const Filter& f, std::vector<uint32_t>& out) {
  const auto& m = f.colorMatrix;
  out.resize(r.s.source.size());
  for (size_t i = 0; i < r.s.source.size(); ++i) {
    // The matrix works on straight colour, so each pixel is unpremultiplied first.
    const Rgba c = pixel::unpremultiply(r.s.source[i]);
    const double in[4] = {double(c.r), double(c.g), double(c.b), double(c.a)};
    int o[4];
    for (int k = 0; k < 4; ++k) {
      // Row k of the 4 by 5 matrix gives channel k (red, green, blue, alpha), and its fifth entry
      // is an offset in 0..255 units.
      o[k] = clampByte(m[size_t(k * 5)] * in[0] + m[size_t(k * 5 + 1)] * in[1] + m[size_t(k * 5 + 2)] * in[2] +
                       m[size_t(k * 5 + 3)] * in[3] + m[size_t(k * 5 + 4)]);
    }
    out[i] = pixel::premultiply(Rgba{uint8_t(o[0]), uint8_t(o[1]), uint8_t(o[2]), uint8_t(o[3])});
  }
}

void convolution(Region& r, const Filter& f, std::vector<uint32_t>& out) {
  const int mx = f.matrixX, my = f.matrixY;
  out.resize(r.s.source.size());
  if (mx == 0 || my == 0 || mx > kMaxConvolutionSide || my > kMaxConvolutionSide ||
      f.matrix.size() < size_t(mx) * size_t(my)) {
    out = r.s.source;
    return;
  }
  const double divisor = f.divisor == 0 ? 1 : f.divisor;
  const Rgba edge = ShapeConverter::toRgba(f.defaultColor);
  for (int y = 0; y < r.h; ++y) {
    for (int x = 0; x < r.w; ++x) {
      double sum[4] = {0, 0, 0, 0};
      for (int j = 0; j < my; ++j) {
        for (int i = 0; i < mx; ++i) {
          // The kernel is centred on the pixel: a 3 by 3 matrix reads offsets -1 to 1.
          int sx = x + i - mx / 2, sy = y + j - my / 2;
          Rgba c = edge;
          // With clamp set, samples past the region repeat the nearest edge pixel; without it,
          // they take defaultColor.
          if (f.clamp) {
            sx = std::clamp(sx, 0, r.w - 1);
            sy = std::clamp(sy, 0, r.h - 1);
          }
          if (sx >= 0 && sy >= 0 && sx < r.w && sy < r.h) c = pixel::unpremultiply(r.src(sx, sy));
          const double k = f.matrix[size_t(j * mx + i)];
          sum[0] += k * c.r;
          sum[1] += k * c.g;
          sum[2] += k * c.b;
          sum[3] += k * c.a;
        }
      }
      const Rgba self = pixel::unpremultiply(r.src(x, y));
      const uint8_t a = f.preserveAlpha ? self.a : uint8_t(clampByte(sum[3] / divisor + f.bias));
      out[size_t(y) * size_t(r.w) + size_t(x)] = pixel::premultiply(
          Rgba{uint8_t(clampByte(sum[0] / divisor + f.bias)), uint8_t(clampByte(sum[1] / divisor + f.bias)),
           uint8_t(clampByte(sum[2] / divisor + f.bias)), a});
    }
  }
}

} // namespace

// Finds the bounds of the non-zero pixels by scanning each row from both ends. The area starts
// inverted (x0 = width, y0 = height, x1 = y1 = 0), so the first row found sets it. Rows come in
// order, so y1 ends as the last non-empty row plus 1.
PixelArea contentArea(const FrameBuffer& layer) {
  PixelArea a{layer.width(), layer.height(), 0, 0};
  for (int y = 0; y < layer.height(); ++y) {
    const uint32_t* row = layer.row(y);
    int x0 = 0;
    while (x0 < layer.width() && row[x0] == 0) ++x0;
    if (x0 == layer.width()) continue;
    int x1 = layer.width();
    while (row[x1 - 1] == 0) --x1;
    a.x0 = std::min(a.x0, x0);
    a.x1 = std::max(a.x1, x1);
    a.y0 = std::min(a.y0, y);
    a.y1 = y + 1;
  }
  return a.empty() ? PixelArea{} : a;
}

// The area grows by the filter's reach, clipped to the layer, before the budget check. The
// returned area therefore includes that growth even when a filter is skipped.
PixelArea applyFilters(FrameBuffer& layer, PixelArea area, const std::vector<format::Filter>& filters, double scale,
                       FilterScratch& scratch) {
  for (const Filter& f : filters) {
    if (area.empty()) break;
    const int reach = reachOf(f, scale);
    area = {std::max(area.x0 - reach, 0), std::max(area.y0 - reach, 0), std::min(area.x1 + reach, layer.width()),
            std::min(area.y1 + reach, layer.height())};
    const int w = area.width(), h = area.height();
    // The cost is the pixel count, times the kernel size for a convolution or 2 * passes + 2 for
    // blur-based kinds. For example, 100 by 100 with one pass costs 40000.
    int64_t cost = int64_t(w) * h;
    if (f.type == FilterType::Convolution) cost *= int64_t(std::max<int>(f.matrixX, 1)) * std::max<int>(f.matrixY, 1);
    else if (f.type != FilterType::ColorMatrix) cost *= 2 * passesOf(f) + 2;
    // A filter over the remaining budget is skipped without charge, and later, cheaper filters can
    // still run.
    if (cost > scratch.budget) continue;
    scratch.budget -= cost;
    // The area is copied out row by row, so kernels read a packed w by h plane and write
    // scratch.result, which is copied back below.
    scratch.source.resize(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y) {
      std::copy_n(layer.row(area.y0 + y) + area.x0, w, scratch.source.data() + size_t(y) * size_t(w));
    }
    Region region(w, h, scratch);
    std::vector<uint32_t>& out = scratch.result;
    switch (f.type) {
    case FilterType::Blur:
      out = scratch.source;
      boxBlur(out, w, h, windowOf(f.blurX, scale), windowOf(f.blurY, scale), passesOf(f), scratch.line);
      break;
    case FilterType::DropShadow:
    case FilterType::Glow:
    case FilterType::GradientGlow: shadow(region, f, scale, out); break;
    case FilterType::Bevel:
    case FilterType::GradientBevel: bevel(region, f, scale, out); break;
    case FilterType::ColorMatrix: colorMatrix(region, f, out); break;
    case FilterType::Convolution: convolution(region, f, out); break;
    }
    for (int y = 0; y < h; ++y) std::copy_n(out.data() + size_t(y) * size_t(w), w, layer.row(area.y0 + y) + area.x0);
  }
  return area;
}

} // namespace engine::render
