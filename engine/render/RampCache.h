#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/render/ColorTransform.h"
#include "engine/render/Shape.h"

namespace engine::render {

// Gradient ramps already built, so a gradient drawn every frame (or many
// times in one) is interpolated once. Direct-mapped by a hash of the stops,
// interpolation and colour transform, and checked against them exactly.
class RampCache {
public:
  RampCache() : m_entries(kSize) {}
  // The ramp of a gradient style under a colour transform.
  const std::array<uint32_t, 256>& get(const FillStyle& style, const ColorTransform& cx);

private:
  static constexpr size_t kSize = 64;
  static constexpr size_t kMaxStops = 16;
  struct Entry {
    bool used = false;
    uint8_t count = 0;
    std::array<GradientStop, kMaxStops> stops;
    Interpolation interpolation = Interpolation::Rgb;
    ColorTransform cx;
    std::array<uint32_t, 256> ramp;
  };
  std::vector<Entry> m_entries;
  std::array<uint32_t, 256> m_scratch;
};

} // namespace engine::render
