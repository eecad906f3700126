#include "engine/render/Blend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "engine/render/Pixel.h"

namespace engine::render {
namespace {

// A premultiplied pixel: no channel above its alpha. Alpha 0 and 255 come
// often, as they do in pictures.
uint32_t randomPixel(std::mt19937& rng) {
  uint32_t a = rng() % 4 == 0 ? (rng() % 2) * 255 : rng() % 256;
  auto c = [&] { return a == 0 ? 0u : rng() % (a + 1); };
  return a << 24 | c() << 16 | c() << 8 | c();
}

// Every loop width gives the plain formulas' pixels, over lengths that
// leave every kind of tail and from every alignment.
TEST(Blend, EveryLoopWidthMatchesThePlainFormulas) {
  std::mt19937 rng(7);
  const blend::Loops saved = blend::loops();
  for (blend::Loops l : {blend::Loops::Plain, blend::Loops::Sse2, blend::Loops::Avx2}) {
    if (l > blend::widest()) continue;
    blend::useLoops(l);
    for (int n = 0; n < 40; ++n) {
      for (int offset = 0; offset < 3; ++offset) {
        std::vector<uint32_t> d(size_t(n + offset)), src(size_t(n + offset));
        for (auto& p : d) p = randomPixel(rng);
        for (auto& p : src) p = randomPixel(rng);
        const uint32_t s = randomPixel(rng), coverage = rng() % 256;

        std::vector<uint32_t> got = d, want = d;
        blend::fill(got.data() + offset, n, s);
        std::fill_n(want.begin() + offset, n, s);
        EXPECT_EQ(got, want) << "fill, loops " << int(l) << ", n " << n;

        got = want = d;
        blend::overConstant(got.data() + offset, n, s);
        for (int i = 0; i < n; ++i) want[size_t(offset + i)] = pixel::over(s, d[size_t(offset + i)]);
        EXPECT_EQ(got, want) << "overConstant, loops " << int(l) << ", n " << n;

        got = want = d;
        blend::over(got.data() + offset, src.data() + offset, n);
        for (int i = 0; i < n; ++i) want[size_t(offset + i)] = pixel::over(src[size_t(offset + i)], d[size_t(offset + i)]);
        EXPECT_EQ(got, want) << "over, loops " << int(l) << ", n " << n;

        got = want = d;
        blend::overCoverage(got.data() + offset, src.data() + offset, n, coverage);
        for (int i = 0; i < n; ++i) {
          want[size_t(offset + i)] = pixel::blend(src[size_t(offset + i)], d[size_t(offset + i)], coverage);
        }
        EXPECT_EQ(got, want) << "overCoverage, loops " << int(l) << ", n " << n;

        std::vector<uint8_t> masks(size_t(n + offset));
        for (auto& m : masks) m = uint8_t(rng() % 3 == 0 ? (rng() % 2) * 255 : rng() % 256);
        got = want = d;
        blend::overConstantMasked(got.data() + offset, masks.data() + offset, n, s);
        for (int i = 0; i < n; ++i) {
          want[size_t(offset + i)] = pixel::blend(s, d[size_t(offset + i)], masks[size_t(offset + i)]);
        }
        EXPECT_EQ(got, want) << "overConstantMasked, loops " << int(l) << ", n " << n;

        // Three rows with pixels between them that must stay as they are.
        const size_t stride = size_t(n + offset + 2);
        std::vector<uint32_t> rows(3 * stride);
        for (auto& p : rows) p = randomPixel(rng);
        std::vector<uint32_t> gotRows = rows, wantRows = rows;
        blend::overRows(gotRows.data() + offset, stride, 3, src.data() + offset, n);
        for (size_t r = 0; r < 3; ++r) {
          for (int i = 0; i < n; ++i) {
            const size_t at = r * stride + size_t(offset + i);
            wantRows[at] = pixel::over(src[size_t(offset + i)], rows[at]);
          }
        }
        EXPECT_EQ(gotRows, wantRows) << "overRows, loops " << int(l) << ", n " << n;
      }
    }
  }
  blend::useLoops(saved);
}

// The rounding trick the wide loops use, x * k / 255 as (t * 257) >> 16
// with t = x * k + 128, over every pair of bytes.
TEST(Blend, ScaleRoundingHoldsForEveryPairOfBytes) {
  for (uint32_t x = 0; x < 256; ++x) {
    for (uint32_t k = 0; k < 256; ++k) {
      const uint32_t t = x * k + 128;
      ASSERT_EQ((t * 257) >> 16, pixel::scale(x, k)) << x << " * " << k;
    }
  }
}

} // namespace
} // namespace engine::render
