#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/format/ByteReader.h"

namespace engine::format {

// The small records every tag family shares: colours, rectangles, matrices
// and colour transforms, and their readers. Lengths are in twips (1/20
// pixel) unless a field says otherwise.

struct Rgba {
  uint8_t r = 0, g = 0, b = 0, a = 255;
  friend bool operator==(const Rgba&, const Rgba&) = default;
};

struct Rect {
  int32_t xMin = 0, xMax = 0, yMin = 0, yMax = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

// x' = a*x + c*y + tx, y' = b*x + d*y + ty. The scale and skew terms are
// 16.16 fixed point in the file; a double holds them exactly.
struct Matrix {
  double a = 1, b = 0, c = 0, d = 1;
  int32_t tx = 0, ty = 0;
  friend bool operator==(const Matrix&, const Matrix&) = default;
};

// c' = c * mult / 256 + add, per channel, clamped by the user.
struct ColorTransform {
  int16_t rMult = 256, gMult = 256, bMult = 256, aMult = 256;
  int16_t rAdd = 0, gAdd = 0, bAdd = 0, aAdd = 0;
  friend bool operator==(const ColorTransform&, const ColorTransform&) = default;
};

// A run of bytes kept in place in the movie's data (actions, image and
// sound data), with its file offset for messages.
struct DataRef {
  std::span<const uint8_t> bytes;
  uint64_t offset = 0;

  size_t size() const { return bytes.size(); }
  bool empty() const { return bytes.empty(); }
  ByteReader reader() const { return ByteReader(bytes, offset); }
  // Same bytes; where they sit does not matter.
  friend bool operator==(const DataRef& x, const DataRef& y) {
    return std::equal(x.bytes.begin(), x.bytes.end(), y.bytes.begin(), y.bytes.end());
  }
};

// Reads n bytes (or all that remain) as a DataRef.
DataRef readData(ByteReader& r, size_t n);
DataRef readRest(ByteReader& r);

Rgba readRgb(ByteReader& r);
Rgba readRgba(ByteReader& r);
// ARGB order, used by a few later tags.
Rgba readArgb(ByteReader& r);
Rect readRect(ByteReader& r);
Matrix readMatrix(ByteReader& r);
// withAlpha: the CXFORMWITHALPHA form of PlaceObject2 and later.
ColorTransform readColorTransform(ByteReader& r, bool withAlpha);

}  // namespace engine::format
