#include "engine/render/Paint.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Pixel.h"
#include "engine/render/RampCache.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define LUMORA_RENDER_SSE2 1
#endif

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

#ifndef LUMORA_RENDER_SSE2
uint32_t lerpPixel(uint32_t a, uint32_t b, uint32_t w) {
  // w in 0..256 selects b.
  uint32_t rbA = a & 0x00FF00FF, agA = (a >> 8) & 0x00FF00FF;
  uint32_t rbB = b & 0x00FF00FF, agB = (b >> 8) & 0x00FF00FF;
  uint32_t rb = ((rbA * (256 - w) + rbB * w) >> 8) & 0x00FF00FF;
  uint32_t ag = ((agA * (256 - w) + agB * w)) & 0xFF00FF00;
  return rb | ag;
}
#endif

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
        // Integer steps, truncated, as the reference player's ramps are.
        const int d = i - s0.ratio;
        auto step = [&](uint8_t a, uint8_t b) { return uint8_t(span <= 0 ? b : (a * (span - d) + b * d) / span); };
        c = {step(s0.color.r, s1.color.r), step(s0.color.g, s1.color.g), step(s0.color.b, s1.color.b),
             step(s0.color.a, s1.color.a)};
      }
    }
    ramp[size_t(i)] = pixel::premultiply(cx.apply(c));
  }
  // Stops sharing a ratio: the ramp comes into the first and leaves from
  // the last, and the entries from the ratio on show the others but the
  // last, one entry each, as Flash's ramps do.
  for (size_t k = 0; k + 1 < stops.size();) {
    size_t end = k + 1;
    while (end < stops.size() && stops[end].ratio == stops[k].ratio) ++end;
    for (size_t j = k; j + 1 < end && stops[k].ratio + (j - k) <= 255; ++j) {
      ramp[stops[k].ratio + (j - k)] = pixel::premultiply(cx.apply(stops[j].color));
    }
    k = end;
  }
}

void Paint::prepareSolid(uint32_t premultiplied) {
  m_kind = Kind::Solid;
  m_color = premultiplied;
  m_opaque = pixel::alpha(premultiplied) == 255;
}

void Paint::prepare(const FillStyle& style, const Transform& toDevice, const ColorTransform& cx, bool smooth,
                    RampCache* ramps) {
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
    if (ramps) m_ramp = ramps->get(style, cx);
    else buildRamp(style, cx, m_ramp);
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

namespace {

// Ramp index of a position k, in ramp steps as 16.16 fixed point.
template <SpreadMode S> inline uint32_t rampIndex(int64_t k) {
  int64_t i = k >> 16;
  if constexpr (S == SpreadMode::Pad) {
    return uint32_t(i < 0 ? 0 : i > 255 ? 255 : i);
  } else if constexpr (S == SpreadMode::Repeat) {
    return uint32_t(i & 255);
  } else {
    i &= 511;
    return uint32_t(i > 255 ? 511 - i : i);
  }
}

constexpr double kFixed = 65536.0;
// Positions far outside the ramp behave alike; clamping keeps the fixed
// point arithmetic in range.
inline int64_t toFixed(double v, double limit) { return int64_t(std::clamp(v, -limit, limit) * kFixed); }

// Wraps i into 0..size-1 (repeat) or clamps it (clip).
template <bool Repeat> inline int wrapIndex(int64_t i, int size) {
  if (uint64_t(i) < uint64_t(size)) return int(i);
  if constexpr (Repeat) {
    int64_t r = i % size;
    return int(r < 0 ? r + size : r);
  } else {
    return i < 0 ? 0 : size - 1;
  }
}

} // namespace

template <Paint::Kind K, SpreadMode S> void Paint::fetchGradient(double u, double v, int n, uint32_t* out) const {
  const uint32_t* ramp = m_ramp.data();
  if constexpr (K == Kind::Linear) {
    // t is linear along the span: step it in fixed point.
    constexpr double kPerTwip = 128.0 / kGradientRadius;
    int64_t k = toFixed((u + kGradientRadius) * kPerTwip, 1e9);
    const int64_t dk = toFixed(m_inverse.a * kPerTwip, 1e5);
    if (dk == 0) {
      std::fill_n(out, n, ramp[rampIndex<S>(k)]);
      return;
    }
    for (int i = 0; i < n; ++i, k += dk) out[i] = ramp[rampIndex<S>(k)];
  } else {
    // Radial: t = |P| / R. Focal: the ray from the focal point F = (fx, 0)
    // through P meets the circle |Q| = R at distance s from F, and
    // t = |P - F| / s; with D = P - F, a = F.D and c = R^2 - |F|^2 that is
    // t = |D|^2 / (sqrt(a^2 + c |D|^2) - a): one root and one division.
    // t >= 0, so its whole ramp steps are a truncation. Plain loop:
    //   for each i: D = P_i - F; t = K == Radial ? |D| * 256 / R : (formula);
    //               out[i] = ramp[spread(int(min(t, 1e9)))]
    const float fx = K == Kind::Focal ? float(m_focal * kGradientRadius) : 0.0f;
    const float c = float(kGradientRadius * kGradientRadius) - fx * fx;
    constexpr float kSteps = float(256.0 / kGradientRadius);
    const float u0 = float(u) - fx, v0 = float(v);
    const float du = float(m_inverse.a), dv = float(m_inverse.b);
    auto steps = [&](float px, float py) {
      const float d2 = px * px + py * py;
      float t;
      if constexpr (K == Kind::Radial) {
        t = std::sqrt(d2) * kSteps;
      } else {
        const float a = fx * px, den = std::sqrt(a * a + c * d2) - a;
        t = den > 0 ? d2 / den * 256.0f : 0.0f;
      }
      return int64_t(std::min(t, 1e9f)) << 16;
    };
    int i = 0;
#ifdef LUMORA_RENDER_SSE2
    const __m128 lanes = _mm_setr_ps(0, 1, 2, 3);
    const __m128 vu0 = _mm_set1_ps(u0), vv0 = _mm_set1_ps(v0), vdu = _mm_set1_ps(du), vdv = _mm_set1_ps(dv);
    const __m128 vfx = _mm_set1_ps(fx), vc = _mm_set1_ps(c), limit = _mm_set1_ps(1e9f);
    alignas(16) int32_t idx[4];
    for (; i + 4 <= n; i += 4) {
      const __m128 k = _mm_add_ps(_mm_set1_ps(float(i)), lanes);
      const __m128 px = _mm_add_ps(vu0, _mm_mul_ps(k, vdu)), py = _mm_add_ps(vv0, _mm_mul_ps(k, vdv));
      const __m128 d2 = _mm_add_ps(_mm_mul_ps(px, px), _mm_mul_ps(py, py));
      __m128 t;
      if constexpr (K == Kind::Radial) {
        t = _mm_mul_ps(_mm_sqrt_ps(d2), _mm_set1_ps(kSteps));
      } else {
        const __m128 a = _mm_mul_ps(vfx, px);
        const __m128 den = _mm_sub_ps(_mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(a, a), _mm_mul_ps(vc, d2))), a);
        const __m128 ok = _mm_cmpgt_ps(den, _mm_setzero_ps());
        t = _mm_and_ps(ok, _mm_div_ps(_mm_mul_ps(d2, _mm_set1_ps(256.0f)), den));
      }
      _mm_store_si128(reinterpret_cast<__m128i*>(idx), _mm_cvttps_epi32(_mm_min_ps(t, limit)));
      for (int j = 0; j < 4; ++j) out[i + j] = ramp[rampIndex<S>(int64_t(idx[j]) << 16)];
    }
#endif
    for (; i < n; ++i) out[i] = ramp[rampIndex<S>(steps(u0 + float(i) * du, v0 + float(i) * dv))];
  }
}

template <bool Repeat, bool Smooth> void Paint::fetchBitmap(double u, double v, int n, uint32_t* out) const {
  const Bitmap& b = *m_bitmap;
  const int w = b.width, h = b.height;
  const uint32_t* px = b.pixels.data();
  // Bitmap coordinates in 16.16 fixed point; a smoothed sample sits half a
  // pixel up and left of the position it is for.
  int64_t fu = toFixed(u, 1e9), fv = toFixed(v, 1e9);
  const int64_t du = toFixed(m_inverse.a, 1e6), dv = toFixed(m_inverse.b, 1e6);
  if constexpr (Smooth) {
    fu -= 32768;
    fv -= 32768;
  }
  const int64_t W = int64_t(w) << 16, H = int64_t(h) << 16;
  // Repeating: keep the position inside one tile, so that stepping needs
  // a compare instead of a division (when a step is less than a tile).
  const bool stepWrap = Repeat && std::llabs(du) < W && std::llabs(dv) < H;
  if (stepWrap) {
    fu %= W;
    if (fu < 0) fu += W;
    fv %= H;
    if (fv < 0) fv += H;
  }
  for (int i = 0; i < n; ++i) {
    const int64_t iu = fu >> 16, iv = fv >> 16;
    uint32_t p;
    int x0, x1, y0, y1;
    if (stepWrap) {
      x0 = int(iu);
      y0 = int(iv);
      x1 = x0 + 1 == w ? 0 : x0 + 1;
      y1 = y0 + 1 == h ? 0 : y0 + 1;
    } else {
      x0 = wrapIndex<Repeat>(iu, w);
      y0 = wrapIndex<Repeat>(iv, h);
      x1 = Smooth ? wrapIndex<Repeat>(iu + 1, w) : x0;
      y1 = Smooth ? wrapIndex<Repeat>(iv + 1, h) : y0;
    }
    if constexpr (Smooth) {
      const uint32_t wu = uint32_t(fu >> 8) & 255, wv = uint32_t(fv >> 8) & 255;
      const uint32_t* r0 = px + size_t(y0) * size_t(w);
      const uint32_t* r1 = px + size_t(y1) * size_t(w);
#ifdef LUMORA_RENDER_SSE2
      // The plain form below, with the four texels in 16-bit lanes:
      // left and right weighted and summed, then top and bottom.
      const __m128i zero = _mm_setzero_si128();
      const __m128i texels = _mm_setr_epi32(int(r0[x0]), int(r0[x1]), int(r1[x0]), int(r1[x1]));
      const __m128i hw = _mm_unpacklo_epi64(_mm_set1_epi16(int16_t(256 - wu)), _mm_set1_epi16(int16_t(wu)));
      __m128i top = _mm_mullo_epi16(_mm_unpacklo_epi8(texels, zero), hw);
      __m128i bottom = _mm_mullo_epi16(_mm_unpackhi_epi8(texels, zero), hw);
      top = _mm_srli_epi16(_mm_add_epi16(top, _mm_srli_si128(top, 8)), 8);
      bottom = _mm_srli_epi16(_mm_add_epi16(bottom, _mm_srli_si128(bottom, 8)), 8);
      __m128i mixed = _mm_add_epi16(_mm_mullo_epi16(top, _mm_set1_epi16(int16_t(256 - wv))),
                                    _mm_mullo_epi16(bottom, _mm_set1_epi16(int16_t(wv))));
      p = uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(_mm_srli_epi16(mixed, 8), zero)));
#else
      p = lerpPixel(lerpPixel(r0[x0], r0[x1], wu), lerpPixel(r1[x0], r1[x1], wu), wv);
#endif
    } else {
      (void)x1;
      (void)y1;
      p = px[size_t(y0) * size_t(w) + size_t(x0)];
    }
    out[i] = m_cxIdentity ? p : pixel::transform(p, m_cx);
    fu += du;
    fv += dv;
    if (stepWrap) {
      if (fu >= W) fu -= W;
      else if (fu < 0) fu += W;
      if (fv >= H) fv -= H;
      else if (fv < 0) fv += H;
    }
  }
}

template <Paint::Kind K> void Paint::dispatchGradient(double u, double v, int n, uint32_t* out) const {
  switch (m_spread) {
  case SpreadMode::Pad: fetchGradient<K, SpreadMode::Pad>(u, v, n, out); break;
  case SpreadMode::Repeat: fetchGradient<K, SpreadMode::Repeat>(u, v, n, out); break;
  case SpreadMode::Reflect: fetchGradient<K, SpreadMode::Reflect>(u, v, n, out); break;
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
  case Kind::Linear: dispatchGradient<Kind::Linear>(p.x, p.y, n, out); break;
  case Kind::Radial: dispatchGradient<Kind::Radial>(p.x, p.y, n, out); break;
  case Kind::Focal: dispatchGradient<Kind::Focal>(p.x, p.y, n, out); break;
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
