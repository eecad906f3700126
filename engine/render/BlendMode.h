#pragma once

#include <cstdint>

#include "engine/format/DisplayTags.h"

// Compositing a layer onto what lies under it by a display object's blend
// mode. Both are premultiplied 0xAARRGGBB pixels.
//
// The separable modes (multiply, screen, lighten, darken, difference,
// overlay, hard light) mix source and backdrop colours where both are
// present and keep each where only it is: with straight colours Cs, Cd and
// alphas as, ad,
//   result = (1 - ad) * as * Cs + (1 - as) * ad * Cd + as * ad * B(Cs, Cd)
// and alpha as + ad - as * ad. Add and subtract add or take away the
// premultiplied colours, clamped; invert turns the backdrop's colour over
// where the source covers it; alpha keeps the backdrop as far as the
// source is opaque and erase as far as it is transparent. Normal and layer
// put the source over the backdrop.
namespace engine::render {

using format::BlendMode;

// One pixel.
uint32_t blendPixel(BlendMode mode, uint32_t src, uint32_t dst);

// n pixels of a layer row onto a backdrop row.
void blendSpan(BlendMode mode, uint32_t* dst, const uint32_t* src, int n);

// Whether a fully transparent source pixel leaves the backdrop as it is
// (all modes but alpha, which clears it).
inline bool transparentKeepsBackdrop(BlendMode mode) { return mode != BlendMode::Alpha; }

} // namespace engine::render
