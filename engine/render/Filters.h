#pragma once

#include <cstdint>
#include <vector>

#include "engine/format/DisplayTags.h"
#include "engine/render/FrameBuffer.h"

// Bitmap filters applied to a layer: a display object drawn alone into a
// buffer of premultiplied pixels, before it is composited onto the stage.
//
// Blur is a box blur, run once per pass on each axis, so three passes come
// close to a Gaussian. Drop shadow and glow colour the blurred alpha of
// the object (inverted for inner ones), moved by the distance along the
// angle, strengthened, and put under the object (outer), over it within
// its shape (inner), or alone (knockout, or without the object when the
// source is not composited). Bevel takes the difference of the blurred
// alpha moved both ways: highlight on the side facing the light, shadow on
// the other. The gradient kinds map that value through their gradient.
// Colour matrix works on straight colour; convolution on straight colour
// with its divisor, bias, edge rule and alpha rule.
//
// Sizes and distances are in the movie's pixels and scale with the stage
// (scale = device pixels per stage pixel), not with the object.
namespace engine::render {

struct PixelArea {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool empty() const { return x0 >= x1 || y0 >= y1; }
  int width() const { return x1 - x0; }
  int height() const { return y1 - y0; }
};

// The rectangle holding the layer's non-transparent pixels (empty if none).
PixelArea contentArea(const FrameBuffer& layer);

// Buffers the filters reuse from frame to frame, and the work a frame may
// still spend on filters: pixels times passes. A filter that would cost
// more is left out, so that no movie can stall the player with filters.
struct FilterScratch {
  std::vector<uint32_t> source, work, line, result;
  int64_t budget = 0;
};

// Work allowed for filters in one frame.
constexpr int64_t kFilterBudgetPerFrame = int64_t(96) << 20;
// Largest convolution matrix side applied.
constexpr int kMaxConvolutionSide = 15;

// Applies the filters in order to the layer, within `area` grown by as
// far as each filter reaches; returns the area that holds the result.
PixelArea applyFilters(FrameBuffer& layer, PixelArea area, const std::vector<format::Filter>& filters, double scale,
                       FilterScratch& scratch);

// Largest blur, in device pixels, a filter is run with (a larger one is cut
// to it), and largest distance (beyond it nothing lands on the buffer).
constexpr double kMaxFilterReach = 255;
constexpr double kMaxFilterDistance = FrameBuffer::kMaxSide;

} // namespace engine::render
