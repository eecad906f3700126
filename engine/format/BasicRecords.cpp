/*
 * Reads the shared records from a ByteReader: colours as plain bytes, and rectangles, matrices and
 * colour transforms as bit-packed fields. Each bit-packed reader aligns to a whole byte before it
 * starts and again when it ends, so the next byte read never begins mid-byte. Byte runs come back
 * as DataRef views into the reader's data, together with their absolute file offset.
 */
#include "engine/format/BasicRecords.h"

namespace engine::format {

DataRef readData(ByteReader& r, size_t n) {
  r.align();
  uint64_t at = r.absolutePosition();
  auto bytes = r.bytes(n);
  // When the read fails, the bytes are empty and the offset is zero rather than the position
  // reached.
  return {bytes, r.ok() ? at : 0};
}

DataRef readRest(ByteReader& r) {
  r.align();
  uint64_t at = r.absolutePosition();
  return {r.rest(), at};
}

Rgba readRgb(ByteReader& r) {
  Rgba c;
  c.r = r.u8();
  c.g = r.u8();
  c.b = r.u8();
  return c;
}

Rgba readRgba(ByteReader& r) {
  Rgba c = readRgb(r);
  c.a = r.u8();
  return c;
}

Rgba readArgb(ByteReader& r) {
  Rgba c;
  c.a = r.u8();
  c.r = r.u8();
  c.g = r.u8();
  c.b = r.u8();
  return c;
}

Rect readRect(ByteReader& r) {
  r.align();
  Rect rect;
  // One 5-bit width, from 0 to 31, serves all four coordinates; a width of 0 reads every
  // coordinate as 0.
  unsigned bits = r.ub(5);
  rect.xMin = r.sb(bits);
  rect.xMax = r.sb(bits);
  rect.yMin = r.sb(bits);
  rect.yMax = r.sb(bits);
  r.align();
  return rect;
}

Matrix readMatrix(ByteReader& r) {
  r.align();
  Matrix m;
  // An absent scale or skew pair keeps the Matrix defaults (a = d = 1, b = c = 0); the translation
  // width is always read.
  if (r.bit()) {
    unsigned bits = r.ub(5);
    m.a = r.fb(bits);
    m.d = r.fb(bits);
  }
  if (r.bit()) {
    unsigned bits = r.ub(5);
    m.b = r.fb(bits);
    m.c = r.fb(bits);
  }
  unsigned bits = r.ub(5);
  m.tx = r.sb(bits);
  m.ty = r.sb(bits);
  r.align();
  return m;
}

ColorTransform readColorTransform(ByteReader& r, bool withAlpha) {
  r.align();
  ColorTransform cx;
  bool hasAdd = r.bit();
  bool hasMult = r.bit();
  unsigned bits = r.ub(4);
  // The flags come in the order add then mult, but the multiply terms are stored first; all terms
  // share the one 4-bit width.
  if (hasMult) {
    cx.rMult = static_cast<int16_t>(r.sb(bits));
    cx.gMult = static_cast<int16_t>(r.sb(bits));
    cx.bMult = static_cast<int16_t>(r.sb(bits));
    if (withAlpha) cx.aMult = static_cast<int16_t>(r.sb(bits));
  }
  if (hasAdd) {
    cx.rAdd = static_cast<int16_t>(r.sb(bits));
    cx.gAdd = static_cast<int16_t>(r.sb(bits));
    cx.bAdd = static_cast<int16_t>(r.sb(bits));
    if (withAlpha) cx.aAdd = static_cast<int16_t>(r.sb(bits));
  }
  r.align();
  return cx;
}

}  // namespace engine::format
