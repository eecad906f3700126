#include "engine/render/Blend.h"

#include "engine/render/Pixel.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define LUMORA_RENDER_SSE2 1
#endif

namespace engine::render::blend {

#ifdef LUMORA_RENDER_SSE2
namespace {

// x * k / 255 in 16-bit lanes, rounded: t = x * k + 128; (t + (t >> 8)) >> 8.
inline __m128i scale16(__m128i x, __m128i k) {
  __m128i t = _mm_add_epi16(_mm_mullo_epi16(x, k), _mm_set1_epi16(128));
  return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
}

// 255 - alpha of each pixel, spread over its four 16-bit lanes.
inline __m128i inverseAlpha16(__m128i px16) {
  __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(px16, 0xFF), 0xFF);
  return _mm_sub_epi16(_mm_set1_epi16(255), a);
}

// Four pixels of src over four of dst.
inline __m128i over4(__m128i s, __m128i d) {
  const __m128i zero = _mm_setzero_si128();
  __m128i slo = _mm_unpacklo_epi8(s, zero), shi = _mm_unpackhi_epi8(s, zero);
  __m128i dlo = scale16(_mm_unpacklo_epi8(d, zero), inverseAlpha16(slo));
  __m128i dhi = scale16(_mm_unpackhi_epi8(d, zero), inverseAlpha16(shi));
  return _mm_add_epi8(s, _mm_packus_epi16(dlo, dhi));
}

inline __m128i scale4(__m128i s, __m128i k16) {
  const __m128i zero = _mm_setzero_si128();
  return _mm_packus_epi16(scale16(_mm_unpacklo_epi8(s, zero), k16), scale16(_mm_unpackhi_epi8(s, zero), k16));
}

} // namespace
#endif

void overConstant(uint32_t* d, int n, uint32_t s) {
  // Plain: for each i, d[i] = s + pixel::scale(d[i], 255 - alpha(s)).
  const uint32_t keep = 255 - pixel::alpha(s);
  int i = 0;
#ifdef LUMORA_RENDER_SSE2
  const __m128i k = _mm_set1_epi16(int16_t(keep)), src = _mm_set1_epi32(int32_t(s)), zero = _mm_setzero_si128();
  for (; i + 4 <= n; i += 4) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
    __m128i lo = scale16(_mm_unpacklo_epi8(v, zero), k), hi = scale16(_mm_unpackhi_epi8(v, zero), k);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_add_epi8(src, _mm_packus_epi16(lo, hi)));
  }
#endif
  for (; i < n; ++i) d[i] = s + pixel::scale(d[i], keep);
}

void over(uint32_t* d, const uint32_t* src, int n) {
  // Plain: for each i, d[i] = pixel::over(src[i], d[i]).
  int i = 0;
#ifdef LUMORA_RENDER_SSE2
  for (; i + 4 <= n; i += 4) {
    __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), over4(s, v));
  }
#endif
  for (; i < n; ++i) d[i] = pixel::over(src[i], d[i]);
}

void overCoverage(uint32_t* d, const uint32_t* src, int n, uint32_t coverage) {
  // Plain: for each i, d[i] = pixel::over(pixel::scale(src[i], coverage), d[i]).
  int i = 0;
#ifdef LUMORA_RENDER_SSE2
  const __m128i k = _mm_set1_epi16(int16_t(coverage));
  for (; i + 4 <= n; i += 4) {
    __m128i s = scale4(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i)), k);
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), over4(s, v));
  }
#endif
  for (; i < n; ++i) d[i] = pixel::over(pixel::scale(src[i], coverage), d[i]);
}

} // namespace engine::render::blend
