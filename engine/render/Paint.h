#pragma once

#include <array>
#include <cstdint>

#include "engine/render/Bitmap.h"
#include "engine/render/ColorTransform.h"
#include "engine/render/Shape.h"
#include "engine/render/Transform.h"

namespace engine::render {

class RampCache;

// A fill style made ready to produce device pixels: its colour transform
// applied (to the colour or the gradient ramp; to bitmap pixels as they
// are fetched), and its matrix inverted from device space.
class Paint {
public:
  enum class Kind : uint8_t { None, Solid, Linear, Radial, Focal, Bitmap };

  // toDevice maps shape space to device pixels. `smooth` allows bilinear
  // filtering for bitmaps that ask for it.
  // `ramps`, when given, supplies gradient ramps built before.
  void prepare(const FillStyle& style, const Transform& toDevice, const ColorTransform& cx, bool smooth,
               RampCache* ramps = nullptr);
  void prepareSolid(uint32_t premultiplied);

  Kind kind() const { return m_kind; }
  bool isSolid() const { return m_kind == Kind::Solid; }
  // Every pixel it produces is fully opaque.
  bool opaque() const { return m_opaque; }
  uint32_t color() const { return m_color; }

  // The pixel whose centre is (x + 0.5, y + 0.5).
  uint32_t at(int x, int y) const;
  // n pixels from (x, y) rightwards.
  void fetch(int x, int y, int n, uint32_t* out) const;

  // The 256-entry ramp of a gradient, built with interpolation in RGB or
  // linear RGB; exposed for tests.
  static void buildRamp(const FillStyle& style, const ColorTransform& cx, std::array<uint32_t, 256>& ramp);

private:
  template <Kind K> void dispatchGradient(double u, double v, int n, uint32_t* out) const;
  template <Kind K, SpreadMode S> void fetchGradient(double u, double v, int n, uint32_t* out) const;
  template <bool Repeat, bool Smooth> void fetchBitmap(double u, double v, int n, uint32_t* out) const;

  Kind m_kind = Kind::None;
  bool m_opaque = false;
  uint32_t m_color = 0;
  Transform m_inverse;
  SpreadMode m_spread = SpreadMode::Pad;
  double m_focal = 0;
  std::array<uint32_t, 256> m_ramp{};
  const Bitmap* m_bitmap = nullptr;
  bool m_repeat = false;
  bool m_smooth = false;
  ColorTransform m_cx;
  bool m_cxIdentity = true;
};

} // namespace engine::render
