/*
 * Hands out gradient ramps from a fixed table of slots keyed by the stops, interpolation and
 * colour transform, building a ramp with Paint::buildRamp only when the slot's key differs. A miss
 * overwrites the slot, so a returned reference may change at a later call that lands on the same
 * slot. Styles with more than kMaxStops stops bypass the table and share one scratch ramp.
 */
#include "engine/render/RampCache.h"

#include "engine/render/Paint.h"

namespace engine::render {

const std::array<uint32_t, 256>& RampCache::get(const FillStyle& style, const ColorTransform& cx) {
  if (style.stops.size() > kMaxStops) {
    Paint::buildRamp(style, cx, m_scratch);
    return m_scratch;
  }
  // FNV-1a over each stop's ratio and colour, the interpolation and all eight transform terms.
  uint64_t h = 1469598103934665603ull;
  auto mix = [&h](uint64_t v) { h = (h ^ v) * 1099511628211ull; };
  for (const GradientStop& s : style.stops) mix(uint64_t(s.ratio) << 32 | uint64_t(s.color.r) << 24 | uint64_t(s.color.g) << 16 | uint64_t(s.color.b) << 8 | s.color.a);
  mix(uint64_t(style.interpolation));
  for (int32_t v : {cx.mulR, cx.mulG, cx.mulB, cx.mulA, cx.addR, cx.addG, cx.addB, cx.addA}) mix(uint64_t(uint32_t(v)));
  Entry& e = m_entries[h % kSize];
  // The full key is compared, so two styles that collide on a slot rebuild it rather than share a
  // ramp.
  bool hit = e.used && e.count == style.stops.size() && e.interpolation == style.interpolation && e.cx == cx;
  for (size_t i = 0; hit && i < style.stops.size(); ++i) {
    hit = e.stops[i].ratio == style.stops[i].ratio && e.stops[i].color == style.stops[i].color;
  }
  if (!hit) {
    e.used = true;
    e.count = uint8_t(style.stops.size());
    for (size_t i = 0; i < style.stops.size(); ++i) e.stops[i] = style.stops[i];
    e.interpolation = style.interpolation;
    e.cx = cx;
    Paint::buildRamp(style, cx, e.ramp);
  }
  return e.ramp;
}

} // namespace engine::render
