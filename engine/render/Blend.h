#pragma once

#include <cstddef>
#include <cstdint>

// Span compositing of premultiplied pixels, the inner loops of drawing.
// Each has an SSE2 path on x86, an AVX2 path on x86-64 processors that
// have it (chosen when the program starts), and the plain loop (shown
// beside it) as the reference elsewhere. All give the same pixels.
namespace engine::render::blend {

// d = s for n pixels.
void fill(uint32_t* d, int n, uint32_t s);
// d = s + d * (255 - alpha(s)) / 255 for n pixels, s constant.
void overConstant(uint32_t* d, int n, uint32_t s);
// d = src + d * (255 - alpha(src)) / 255, pixel by pixel.
void over(uint32_t* d, const uint32_t* src, int n);
// over() of the same n source pixels onto each of `rows` rows of d,
// `stride` pixels apart.
void overRows(uint32_t* d, size_t stride, int rows, const uint32_t* src, int n);
// As over(), with src first scaled by coverage 0..255.
void overCoverage(uint32_t* d, const uint32_t* src, int n, uint32_t coverage);
// d = s' + d * (255 - alpha(s')) / 255 with s' = s scaled by coverage[i]:
// one colour over pixels that each have their own coverage.
void overConstantMasked(uint32_t* d, const uint8_t* coverage, int n, uint32_t s);

// The widest loops in use; tests step down through them.
enum class Loops : uint8_t { Plain, Sse2, Avx2 };
Loops widest();  // what this processor and build can run
Loops loops();
void useLoops(Loops l);  // clamped to widest()

} // namespace engine::render::blend
