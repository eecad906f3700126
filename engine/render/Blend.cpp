/*
 * Composites spans of premultiplied 32-bit pixels onto a destination row. The operations are a
 * fill, a constant colour over the row, a source row over it, a source row scaled by one coverage
 * value, a colour scaled by per-pixel coverage, and a short source span down several rows. Each
 * public function runs the widest enabled kernel over whole blocks (eight pixels for AVX2, four
 * for SSE2), lets the next narrower kernel continue from there, and finishes the last pixels with
 * the plain pixel:: formula noted in its body. Which kernels run follows g_loops, set at start-up
 * from the CPU and narrowed by useLoops.
 */
#include "engine/render/Blend.h"

#include <algorithm>
#include <cstring>

#include "engine/render/Pixel.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define LUMORA_RENDER_SSE2 1
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define LUMORA_RENDER_AVX2 1
#define LUMORA_AVX2 __attribute__((target("avx2")))
#endif

namespace engine::render::blend {

namespace {

// x * k / 255 in 16-bit lanes, rounded exactly as pixel::scale does:
// t = x * k + 128, then (t + (t >> 8)) >> 8, which equals t * 257 >> 16
// (t stays below 65536), the high half of one multiplication.
#ifdef LUMORA_RENDER_SSE2
inline __m128i scale16(__m128i x, __m128i k) {
  // Example: x = 128 and k = 128 give t = 16512, and 16512 * 257 >> 16 = 64, matching 128 * 128 /
  // 255 rounded. The product x * k fits the low 16 bits because 255 * 255 < 65536.
  __m128i t = _mm_add_epi16(_mm_mullo_epi16(x, k), _mm_set1_epi16(128));
  return _mm_mulhi_epu16(t, _mm_set1_epi16(257));
}

// 255 - alpha of each pixel, spread over its four 16-bit lanes.
inline __m128i inverseAlpha16(__m128i px16) {
  // Shuffle 0xFF copies 16-bit lane 3 of each pixel, its top byte, into all four of that pixel's
  // lanes.
  __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(px16, 0xFF), 0xFF);
  return _mm_sub_epi16(_mm_set1_epi16(255), a);
}

// Four pixels of src over four of dst.
inline __m128i over4(__m128i s, __m128i d) {
  const __m128i zero = _mm_setzero_si128();
  __m128i slo = _mm_unpacklo_epi8(s, zero), shi = _mm_unpackhi_epi8(s, zero);
  __m128i dlo = scale16(_mm_unpacklo_epi8(d, zero), inverseAlpha16(slo));
  __m128i dhi = scale16(_mm_unpackhi_epi8(d, zero), inverseAlpha16(shi));
  // Byte adds without saturation. With premultiplied input each channel is at most its alpha, so s
  // + d * (255 - alpha) / 255 stays within 255.
  return _mm_add_epi8(s, _mm_packus_epi16(dlo, dhi));
}

inline __m128i scale4(__m128i s, __m128i k16) {
  const __m128i zero = _mm_setzero_si128();
  // Both halves are scaled by the same factor and packed back into four pixels.
  return _mm_packus_epi16(scale16(_mm_unpacklo_epi8(s, zero), k16), scale16(_mm_unpackhi_epi8(s, zero), k16));
}

// Each returns how many pixels it did, a multiple of four.
int fillSse2(uint32_t* d, int n, uint32_t s) {
  const __m128i src = _mm_set1_epi32(int32_t(s));
  int i = 0;
  for (; i + 4 <= n; i += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), src);
  return i;
}

int overConstantSse2(uint32_t* d, int n, uint32_t s) {
  // The destination factor and the source are the same for every pixel, so both are built once,
  // outside the loop.
  const __m128i k = _mm_set1_epi16(int16_t(255 - pixel::alpha(s))), src = _mm_set1_epi32(int32_t(s));
  const __m128i zero = _mm_setzero_si128();
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
    __m128i lo = scale16(_mm_unpacklo_epi8(v, zero), k), hi = scale16(_mm_unpackhi_epi8(v, zero), k);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_add_epi8(src, _mm_packus_epi16(lo, hi)));
  }
  return i;
}

// Up to four pixels of src over the same pixels of each of `rows` rows:
// the source is widened once, each row loaded and stored in one go.
void overRowsSse2(uint32_t* d, size_t stride, int rows, const uint32_t* src, int n) {
  // The caller passes n from 1 to 4; unused lanes stay zero and are never stored.
  uint32_t four[4] = {};
  std::memcpy(four, src, size_t(n) * sizeof(uint32_t));
  const __m128i zero = _mm_setzero_si128();
  const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(four));
  // Widened once; every row below reuses kLo and kHi.
  const __m128i kLo = inverseAlpha16(_mm_unpacklo_epi8(s, zero)), kHi = inverseAlpha16(_mm_unpackhi_epi8(s, zero));
  for (int r = 0; r < rows; ++r, d += stride) {
    __m128i v;
    // Each row loads exactly n pixels (16 bytes, 8, 8 plus 4, or 4), so nothing past the span is
    // read or written.
    if (n == 4) {
      v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
    } else if (n >= 2) {
      v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(d));
      // The third pixel goes into lane 2, above the first two.
      if (n == 3) v = _mm_unpacklo_epi64(v, _mm_cvtsi32_si128(int(d[2])));
    } else {
      v = _mm_cvtsi32_si128(int(d[0]));
    }
    const __m128i lo = scale16(_mm_unpacklo_epi8(v, zero), kLo);
    // With two pixels or fewer the high half holds nothing to keep.
    const __m128i hi = n > 2 ? scale16(_mm_unpackhi_epi8(v, zero), kHi) : zero;
    const __m128i out = _mm_add_epi8(s, _mm_packus_epi16(lo, hi));
    if (n == 4) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d), out);
    } else if (n >= 2) {
      _mm_storel_epi64(reinterpret_cast<__m128i*>(d), out);
      if (n == 3) d[2] = uint32_t(_mm_cvtsi128_si32(_mm_unpackhi_epi64(out, out)));
    } else {
      d[0] = uint32_t(_mm_cvtsi128_si32(out));
    }
  }
}

int overSse2(uint32_t* d, const uint32_t* src, int n) {
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), over4(s, v));
  }
  return i;
}

int overCoverageSse2(uint32_t* d, const uint32_t* src, int n, uint32_t coverage) {
  const __m128i k = _mm_set1_epi16(int16_t(coverage));
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    __m128i s = scale4(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i)), k);
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), over4(s, v));
  }
  return i;
}

// Four coverage bytes, each spread over its pixel's four channels.
inline __m128i spreadCoverage4(const uint8_t* coverage) {
  uint32_t four;
  std::memcpy(&four, coverage, 4);
  const __m128i c = _mm_cvtsi32_si128(int(four));
  // Coverage bytes c0 c1 c2 c3 become c0 c0 c1 c1 and so on, then are doubled again, so each
  // pixel's four channel bytes hold its coverage.
  const __m128i pairs = _mm_unpacklo_epi8(c, c);
  return _mm_unpacklo_epi16(pairs, pairs);
}

int overConstantMaskedSse2(uint32_t* d, const uint8_t* coverage, int n, uint32_t s) {
  const __m128i zero = _mm_setzero_si128();
  // The colour is widened to 16 bits twice over, once per pixel of a 64-bit half, so it lines up
  // with each half of the spread coverage.
  const __m128i s16 = _mm_unpacklo_epi8(_mm_set1_epi32(int32_t(s)), zero);
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m128i k = spreadCoverage4(coverage + i);
    // Scaling the colour by coverage gives a premultiplied source, which then blends like any
    // other.
    const __m128i src = _mm_packus_epi16(scale16(s16, _mm_unpacklo_epi8(k, zero)), scale16(s16, _mm_unpackhi_epi8(k, zero)));
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), over4(src, v));
  }
  return i;
}
#endif

// The same steps on eight pixels at a time. Unpacking and packing work
// within each 128-bit half, so pixels come back where they were.
#ifdef LUMORA_RENDER_AVX2
LUMORA_AVX2 inline __m256i scale16x(__m256i x, __m256i k) {
  __m256i t = _mm256_add_epi16(_mm256_mullo_epi16(x, k), _mm256_set1_epi16(128));
  return _mm256_mulhi_epu16(t, _mm256_set1_epi16(257));
}

LUMORA_AVX2 inline __m256i inverseAlpha16x(__m256i px16) {
  __m256i a = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(px16, 0xFF), 0xFF);
  return _mm256_sub_epi16(_mm256_set1_epi16(255), a);
}

LUMORA_AVX2 inline __m256i over8(__m256i s, __m256i d) {
  const __m256i zero = _mm256_setzero_si256();
  __m256i slo = _mm256_unpacklo_epi8(s, zero), shi = _mm256_unpackhi_epi8(s, zero);
  __m256i dlo = scale16x(_mm256_unpacklo_epi8(d, zero), inverseAlpha16x(slo));
  __m256i dhi = scale16x(_mm256_unpackhi_epi8(d, zero), inverseAlpha16x(shi));
  return _mm256_add_epi8(s, _mm256_packus_epi16(dlo, dhi));
}

LUMORA_AVX2 int fillAvx2(uint32_t* d, int n, uint32_t s) {
  const __m256i src = _mm256_set1_epi32(int32_t(s));
  int i = 0;
  for (; i + 8 <= n; i += 8) _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), src);
  return i;
}

LUMORA_AVX2 int overConstantAvx2(uint32_t* d, int n, uint32_t s) {
  const __m256i k = _mm256_set1_epi16(int16_t(255 - pixel::alpha(s))), src = _mm256_set1_epi32(int32_t(s));
  const __m256i zero = _mm256_setzero_si256();
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
    __m256i lo = scale16x(_mm256_unpacklo_epi8(v, zero), k), hi = scale16x(_mm256_unpackhi_epi8(v, zero), k);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), _mm256_add_epi8(src, _mm256_packus_epi16(lo, hi)));
  }
  return i;
}

LUMORA_AVX2 int overAvx2(uint32_t* d, const uint32_t* src, int n) {
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
    __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), over8(s, v));
  }
  return i;
}

// Eight pixels, their coverage in the low eight bytes of `coverage`.
LUMORA_AVX2 inline __m256i overConstantMasked8(__m256i d, __m128i coverage, __m256i s16) {
  const __m256i zero = _mm256_setzero_si256();
  // Pixels 0-3 in the low half, 4-7 in the high half, as loaded.
  const __m128i pairs = _mm_unpacklo_epi8(coverage, coverage);
  // _mm256_set_m128i takes the high half first, so pixels 4-7 land in the upper 128 bits.
  const __m256i k = _mm256_set_m128i(_mm_unpackhi_epi16(pairs, pairs), _mm_unpacklo_epi16(pairs, pairs));
  const __m256i src =
      _mm256_packus_epi16(scale16x(s16, _mm256_unpacklo_epi8(k, zero)), scale16x(s16, _mm256_unpackhi_epi8(k, zero)));
  return over8(src, d);
}

LUMORA_AVX2 int overConstantMaskedAvx2(uint32_t* d, const uint8_t* coverage, int n, uint32_t s) {
  const __m256i s16 = _mm256_unpacklo_epi8(_mm256_set1_epi32(int32_t(s)), _mm256_setzero_si256());
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    __m256i* p = reinterpret_cast<__m256i*>(d + i);
    const __m128i k = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(coverage + i));
    _mm256_storeu_si256(p, overConstantMasked8(_mm256_loadu_si256(p), k, s16));
  }
  if (i < n) {
    // The last few pixels in one pass too, loaded and stored through a
    // lane mask (edge pixels come a few at a time); their coverage is
    // gathered in a register, not copied through memory.
    const int rest = n - i;
    uint64_t k = 0;
    // Coverage bytes are packed lowest first, the same order _mm_loadl_epi64 gives in the loop
    // above.
    for (int j = 0; j < rest; ++j) k |= uint64_t(coverage[i + j]) << (8 * j);
    // Lanes whose index is below rest become all ones: rest = 3 enables lanes 0, 1 and 2, and the
    // masked load and store leave every other address untouched.
    const __m256i lanes = _mm256_cmpgt_epi32(_mm256_set1_epi32(rest), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    int* p = reinterpret_cast<int*>(d + i);
    const __m256i v = _mm256_maskload_epi32(p, lanes);
    _mm256_maskstore_epi32(p, lanes, overConstantMasked8(v, _mm_cvtsi64_si128(int64_t(k)), s16));
    // The whole span is done, so the caller's SSE2 and plain loops find nothing left.
    i = n;
  }
  return i;
}

LUMORA_AVX2 int overCoverageAvx2(uint32_t* d, const uint32_t* src, int n, uint32_t coverage) {
  const __m256i k = _mm256_set1_epi16(int16_t(coverage)), zero = _mm256_setzero_si256();
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
    s = _mm256_packus_epi16(scale16x(_mm256_unpacklo_epi8(s, zero), k), scale16x(_mm256_unpackhi_epi8(s, zero), k));
    __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), over8(s, v));
  }
  return i;
}
#endif

Loops detect() {
#ifdef LUMORA_RENDER_AVX2
  // The CPU is asked at run time; AVX2 is a candidate only in GCC or Clang builds for x86_64.
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2")) return Loops::Avx2;
#endif
#ifdef LUMORA_RENDER_SSE2
  return Loops::Sse2;
#else
  return Loops::Plain;
#endif
}

// Set once during static initialisation; detect() is not called again.
const Loops kWidest = detect();
Loops g_loops = kWidest;

} // namespace

Loops widest() { return kWidest; }
Loops loops() { return g_loops; }
// std::min keeps a request from going past what kWidest allows.
void useLoops(Loops l) { g_loops = std::min(l, kWidest); }

void fill(uint32_t* d, int n, uint32_t s) {
  int i = 0;
#ifdef LUMORA_RENDER_AVX2
  if (g_loops == Loops::Avx2) i = fillAvx2(d, n, s);
#endif
#ifdef LUMORA_RENDER_SSE2
  // Adds to i so SSE2 starts where AVX2 stopped: a 15-pixel fill does 8 in AVX2, 4 here and 3 in
  // the plain loop. When g_loops is Sse2, i is still 0.
  if (g_loops >= Loops::Sse2) i += fillSse2(d + i, n - i, s);
#endif
  for (; i < n; ++i) d[i] = s;
}

void overConstant(uint32_t* d, int n, uint32_t s) {
  // Plain: for each i, d[i] = s + pixel::scale(d[i], 255 - alpha(s)).
  int i = 0;
#ifdef LUMORA_RENDER_AVX2
  if (g_loops == Loops::Avx2) i = overConstantAvx2(d, n, s);
#endif
#ifdef LUMORA_RENDER_SSE2
  if (g_loops >= Loops::Sse2) i += overConstantSse2(d + i, n - i, s);
#endif
  // The tail uses the same keep factor as the wide kernels, so every path gives the same bytes.
  const uint32_t keep = 255 - pixel::alpha(s);
  for (; i < n; ++i) d[i] = s + pixel::scale(d[i], keep);
}

void over(uint32_t* d, const uint32_t* src, int n) {
  // Plain: for each i, d[i] = pixel::over(src[i], d[i]).
  int i = 0;
#ifdef LUMORA_RENDER_AVX2
  if (g_loops == Loops::Avx2) i = overAvx2(d, src, n);
#endif
#ifdef LUMORA_RENDER_SSE2
  if (g_loops >= Loops::Sse2) i += overSse2(d + i, src + i, n - i);
#endif
  for (; i < n; ++i) d[i] = pixel::over(src[i], d[i]);
}

void overRows(uint32_t* d, size_t stride, int rows, const uint32_t* src, int n) {
  // Plain: over(d + r * stride, src, n) for each row r.
#ifdef LUMORA_RENDER_SSE2
  if (g_loops >= Loops::Sse2 && n <= 4) {
    // Spans of up to four pixels go through overRowsSse2, which widens the source once for all
    // rows; an n of 0 or less does nothing.
    if (n > 0) overRowsSse2(d, stride, rows, src, n);
    return;
  }
#endif
  // Wider spans, or builds without SSE2, blend row by row through over(), which picks its own
  // kernels.
  for (int r = 0; r < rows; ++r, d += stride) over(d, src, n);
}

void overCoverage(uint32_t* d, const uint32_t* src, int n, uint32_t coverage) {
  // Plain: for each i, d[i] = pixel::over(pixel::scale(src[i], coverage), d[i]).
  int i = 0;
#ifdef LUMORA_RENDER_AVX2
  if (g_loops == Loops::Avx2) i = overCoverageAvx2(d, src, n, coverage);
#endif
#ifdef LUMORA_RENDER_SSE2
  if (g_loops >= Loops::Sse2) i += overCoverageSse2(d + i, src + i, n - i, coverage);
#endif
  // The source pixel is scaled by coverage first, then goes over the destination as in over().
  for (; i < n; ++i) d[i] = pixel::over(pixel::scale(src[i], coverage), d[i]);
}

void overConstantMasked(uint32_t* d, const uint8_t* coverage, int n, uint32_t s) {
  // Plain: for each i, d[i] = pixel::over(pixel::scale(s, coverage[i]), d[i]).
  int i = 0;
#ifdef LUMORA_RENDER_AVX2
  // The AVX2 kernel does its own tail and returns n, so the SSE2 and plain stages add nothing.
  if (g_loops == Loops::Avx2) i = overConstantMaskedAvx2(d, coverage, n, s);
#endif
#ifdef LUMORA_RENDER_SSE2
  if (g_loops >= Loops::Sse2) i += overConstantMaskedSse2(d + i, coverage + i, n - i, s);
#endif
  for (; i < n; ++i) d[i] = pixel::over(pixel::scale(s, coverage[i]), d[i]);
}

} // namespace engine::render::blend
