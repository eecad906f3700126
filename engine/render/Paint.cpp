#include "engine/render/Paint.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Pixel.h"

// Gradients live in a square of -16384..16384 twips mapped by their
// matrix. A linear gradient runs along x over the square; a radial one
// runs from the centre to the circle of radius 16384; a focal one runs
// from a focal point on the x axis to that circle, t being the fraction of
// the way from the focal point to the circle along the ray through the
// pixel. The spread mode says what lies beyond t in 0..1. Colours come from
// a 256-entry ramp indexed by t.

namespace engine::render {

namespace {

constexpr double kGradientRadius = 16384.0;

double toLinear(uint8_t c) {
  double v = c / 255.0;
  return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

uint8_t fromLinear(double v) {
  v = std::clamp(v, 0.0, 1.0);
  double s = v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
  return uint8_t(std::lround(s * 255));
}

uint32_t lerpPixel(uint32_t a, uint32_t b, uint32_t w) {
  // w in 0..256 selects b.
  uint32_t rbA = a & 0x00FF00FF, agA = (a >> 8) & 0x00FF00FF;
  uint32_t rbB = b & 0x00FF00FF, agB = (b >> 8) & 0x00FF00FF;
  uint32_t rb = ((rbA * (256 - w) + rbB * w) >> 8) & 0x00FF00FF;
  uint32_t ag = ((agA * (256 - w) + agB * w)) & 0xFF00FF00;
  return rb | ag;
}

} // namespace

void Paint::buildRamp(const FillStyle& style, const ColorTransform& cx, std::array<uint32_t, 256>& ramp) {
  const auto& stops = style.stops;
  if (stops.empty()) {
    ramp.fill(0);
    return;
  }
  const bool linear = style.interpolation == Interpolation::LinearRgb;
  size_t next = 0;
  for (int i = 0; i < 256; ++i) {
    while (next < stops.size() && stops[next].ratio < i) ++next;
    Rgba c;
    if (next == 0) {
      c = stops.front().color;
    } else if (next == stops.size()) {
      c = stops.back().color;
    } else {
      const GradientStop& s0 = stops[next - 1];
      const GradientStop& s1 = stops[next];
      int span = s1.ratio - s0.ratio;
      double t = span <= 0 ? 1.0 : double(i - s0.ratio) / span;
      auto mix = [t](uint8_t a, uint8_t b) { return a + (b - a) * t; };
      if (linear) {
        c = {fromLinear(toLinear(s0.color.r) + (toLinear(s1.color.r) - toLinear(s0.color.r)) * t),
             fromLinear(toLinear(s0.color.g) + (toLinear(s1.color.g) - toLinear(s0.color.g)) * t),
             fromLinear(toLinear(s0.color.b) + (toLinear(s1.color.b) - toLinear(s0.color.b)) * t),
             uint8_t(std::lround(mix(s0.color.a, s1.color.a)))};
      } else {
        c = {uint8_t(std::lround(mix(s0.color.r, s1.color.r))), uint8_t(std::lround(mix(s0.color.g, s1.color.g))),
             uint8_t(std::lround(mix(s0.color.b, s1.color.b))), uint8_t(std::lround(mix(s0.color.a, s1.color.a)))};
      }
    }
    ramp[size_t(i)] = pixel::premultiply(cx.apply(c));
  }
}

void Paint::prepareSolid(uint32_t premultiplied) {
  m_kind = Kind::Solid;
  m_color = premultiplied;
  m_opaque = pixel::alpha(premultiplied) == 255;
}

void Paint::prepare(const FillStyle& style, const Transform& toDevice, const ColorTransform& cx, bool smooth) {
  m_kind = Kind::None;
  m_opaque = false;
  switch (style.kind) {
  case FillStyle::Kind::Solid:
    prepareSolid(pixel::premultiply(cx.apply(style.color)));
    return;
  case FillStyle::Kind::LinearGradient:
  case FillStyle::Kind::RadialGradient:
  case FillStyle::Kind::FocalGradient: {
    if (!(toDevice * style.matrix).invert(m_inverse)) return;
    buildRamp(style, cx, m_ramp);
    m_spread = style.spread;
    m_focal = std::clamp(style.focal, -0.98, 0.98);
    m_kind = style.kind == FillStyle::Kind::LinearGradient ? Kind::Linear
             : style.kind == FillStyle::Kind::RadialGradient || m_focal == 0 ? Kind::Radial
                                                                             : Kind::Focal;
    m_opaque = std::all_of(m_ramp.begin(), m_ramp.end(), [](uint32_t p) { return pixel::alpha(p) == 255; });
    return;
  }
  case FillStyle::Kind::Bitmap: {
    const Bitmap* bmp = style.bitmap.get();
    if (!bmp || bmp->empty() || !(toDevice * style.matrix).invert(m_inverse)) return;
    m_kind = Kind::Bitmap;
    m_bitmap = bmp;
    m_repeat = style.repeat;
    m_smooth = smooth && style.smooth;
    m_cx = cx;
    m_cxIdentity = cx.isIdentity();
    m_opaque = bmp->opaque && (m_cxIdentity || (cx.mulA >= 256 && cx.addA >= 0));
    return;
  }
  }
}

uint32_t Paint::rampAt(double t) const {
  // t in ramp steps (0..256 is the gradient's 0..1).
  double c = std::clamp(t, -1e9, 1e9);
  int64_t k = int64_t(std::floor(c));
  switch (m_spread) {
  case SpreadMode::Pad: k = std::clamp<int64_t>(k, 0, 255); break;
  case SpreadMode::Repeat: k &= 255; break;
  case SpreadMode::Reflect: k &= 511; if (k > 255) k = 511 - k; break;
  }
  return m_ramp[size_t(k)];
}

template <Paint::Kind K> void Paint::fetchGradient(double u, double v, int n, uint32_t* out) const {
  const double du = m_inverse.a, dv = m_inverse.b;
  constexpr double kScale = 256.0 / kGradientRadius;
  const double fx = m_focal * kGradientRadius;
  for (int i = 0; i < n; ++i, u += du, v += dv) {
    double t;
    if constexpr (K == Kind::Linear) {
      t = (u + kGradientRadius) * (128.0 / kGradientRadius);
    } else if constexpr (K == Kind::Radial) {
      t = std::sqrt(u * u + v * v) * kScale;
    } else {
      // Ray from the focal point F = (fx, 0) through P meets the circle
      // |Q| = R at distance s: s^2 + 2 s (F.d) + |F|^2 - R^2 = 0.
      double px = u - fx, py = v;
      double len = std::sqrt(px * px + py * py);
      if (len < 1e-9) {
        t = 0;
      } else {
        double fd = fx * px / len;
        double disc = fd * fd - fx * fx + kGradientRadius * kGradientRadius;
        double s = -fd + std::sqrt(std::max(disc, 0.0));
        t = len / s * 256.0;
      }
    }
    out[i] = rampAt(t);
  }
}

template <bool Repeat, bool Smooth> void Paint::fetchBitmap(double u, double v, int n, uint32_t* out) const {
  const Bitmap& b = *m_bitmap;
  const double du = m_inverse.a, dv = m_inverse.b;
  const int w = b.width, h = b.height;
  auto wrap = [](int64_t i, int size) -> int {
    if constexpr (Repeat) {
      int64_t r = i % size;
      return int(r < 0 ? r + size : r);
    } else {
      return int(std::clamp<int64_t>(i, 0, size - 1));
    }
  };
  for (int i = 0; i < n; ++i, u += du, v += dv) {
    double cu = std::clamp(u, -1e9, 1e9), cv = std::clamp(v, -1e9, 1e9);
    uint32_t p;
    if constexpr (Smooth) {
      double su = cu - 0.5, sv = cv - 0.5;
      double fu = std::floor(su), fv = std::floor(sv);
      int64_t iu = int64_t(fu), iv = int64_t(fv);
      uint32_t wu = uint32_t((su - fu) * 256), wv = uint32_t((sv - fv) * 256);
      int x0 = wrap(iu, w), x1 = wrap(iu + 1, w), y0 = wrap(iv, h), y1 = wrap(iv + 1, h);
      uint32_t top = lerpPixel(b.at(x0, y0), b.at(x1, y0), wu);
      uint32_t bottom = lerpPixel(b.at(x0, y1), b.at(x1, y1), wu);
      p = lerpPixel(top, bottom, wv);
    } else {
      p = b.at(wrap(int64_t(std::floor(cu)), w), wrap(int64_t(std::floor(cv)), h));
    }
    out[i] = m_cxIdentity ? p : pixel::transform(p, m_cx);
  }
}

void Paint::fetch(int x, int y, int n, uint32_t* out) const {
  if (m_kind == Kind::Solid) {
    std::fill_n(out, n, m_color);
    return;
  }
  if (m_kind == Kind::None) {
    std::fill_n(out, n, 0u);
    return;
  }
  Point p = m_inverse.apply(x + 0.5, y + 0.5);
  switch (m_kind) {
  case Kind::Linear: fetchGradient<Kind::Linear>(p.x, p.y, n, out); break;
  case Kind::Radial: fetchGradient<Kind::Radial>(p.x, p.y, n, out); break;
  case Kind::Focal: fetchGradient<Kind::Focal>(p.x, p.y, n, out); break;
  case Kind::Bitmap:
    if (m_repeat) {
      m_smooth ? fetchBitmap<true, true>(p.x, p.y, n, out) : fetchBitmap<true, false>(p.x, p.y, n, out);
    } else {
      m_smooth ? fetchBitmap<false, true>(p.x, p.y, n, out) : fetchBitmap<false, false>(p.x, p.y, n, out);
    }
    break;
  default: break;
  }
}

uint32_t Paint::at(int x, int y) const {
  if (m_kind == Kind::Solid) return m_color;
  uint32_t p = 0;
  fetch(x, y, 1, &p);
  return p;
}

} // namespace engine::render
