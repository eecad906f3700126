#pragma once

#include <algorithm>
#include <cstdint>

namespace engine::render {

// A colour with straight (not premultiplied) alpha, as the movie stores it.
struct Rgba {
  uint8_t r = 0, g = 0, b = 0, a = 255;
  bool operator==(const Rgba&) const = default;
};

// A colour transform: each channel becomes channel * mul / 256 + add,
// clamped to 0..255. Multipliers are 8.8 fixed point as in the movie's
// records (256 is 1.0), adds are plain channel values.
struct ColorTransform {
  int32_t mulR = 256, mulG = 256, mulB = 256, mulA = 256;
  int32_t addR = 0, addG = 0, addB = 0, addA = 0;

  bool operator==(const ColorTransform&) const = default;
  bool isIdentity() const { return *this == ColorTransform{}; }
  // True when only alpha is multiplied (fades), which premultiplied pixels
  // can take without unpremultiplying.
  bool isAlphaOnly() const {
    return mulR == 256 && mulG == 256 && mulB == 256 && addR == 0 && addG == 0 && addB == 0 &&
           addA == 0;
  }

  // This transform applied after `inner`.
  ColorTransform operator*(const ColorTransform& inner) const {
    auto m = [](int32_t outer, int32_t in) { return clampTerm(int64_t(outer) * in / 256); };
    auto ad = [](int32_t outerMul, int32_t outerAdd, int32_t inAdd) {
      return clampTerm(outerAdd + int64_t(outerMul) * inAdd / 256);
    };
    return {m(mulR, inner.mulR), m(mulG, inner.mulG), m(mulB, inner.mulB), m(mulA, inner.mulA),
            ad(mulR, addR, inner.addR), ad(mulG, addG, inner.addG), ad(mulB, addB, inner.addB),
            ad(mulA, addA, inner.addA)};
  }

  Rgba apply(Rgba c) const {
    return {channel(c.r, mulR, addR), channel(c.g, mulG, addG), channel(c.b, mulB, addB),
            channel(c.a, mulA, addA)};
  }

  static uint8_t channel(int32_t v, int32_t mul, int32_t add) {
    int64_t r = (int64_t(v) * mul >> 8) + add;
    return uint8_t(std::clamp<int64_t>(r, 0, 255));
  }

private:
  // Composition of nested transforms stays in a range where products fit.
  static int32_t clampTerm(int64_t v) { return int32_t(std::clamp<int64_t>(v, -65536, 65536)); }
};

} // namespace engine::render
