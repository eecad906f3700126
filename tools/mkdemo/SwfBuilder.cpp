/*
 * Encodes SWF movie pieces as bytes. Helpers write little-endian integers, bit-packed records
 * (rectangles, matrices, colour transforms) and tag headers. SwfBuilder appends each definition
 * tag to m_defs under the next id from m_nextId, while a Timeline collects PlaceObject2, ShowFrame
 * and background tags for the root or for a sprite. Path stores absolute points and turns them
 * into relative edge records only when written. finish() puts together the stage rectangle, frame
 * rate and frame count, then every definition followed by the root timeline's tags, and finally
 * the uncompressed header carrying the total length.
 */
#include "SwfBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace mkdemo {

namespace {

void u8(std::vector<uint8_t>& o, uint32_t v) { o.push_back(uint8_t(v)); }
// Little-endian: low byte first; u32 writes its low half, then its high half.
void u16(std::vector<uint8_t>& o, uint32_t v) { o.push_back(uint8_t(v)); o.push_back(uint8_t(v >> 8)); }
void u32(std::vector<uint8_t>& o, uint32_t v) { u16(o, v & 0xFFFF); u16(o, v >> 16); }
void rgba(std::vector<uint8_t>& o, Color c) { o.insert(o.end(), {c.r, c.g, c.b, c.a}); }

// 16.16 fixed point, e.g. 1.5 -> 98304; lround rounds halves away from zero.
int32_t fixed16(double v) { return int32_t(std::lround(v * 65536)); }

// All four fields share one width, sized for the widest value: 0..11000 twips needs
// signedBits(11000) = 15 bits each. The BitWriter's destructor pads the record to a whole byte.
void rect(std::vector<uint8_t>& o, int32_t x0, int32_t x1, int32_t y0, int32_t y1) {
  BitWriter w(o);
  unsigned n = std::max({signedBits(x0), signedBits(x1), signedBits(y0), signedBits(y1)});
  w.bits(n, 5);
  w.sbits(x0, n); w.sbits(x1, n); w.sbits(y0, n); w.sbits(y1, n);
}

// The scale pair is left out when both values are exactly 65536 (1.0), and the rotate pair when
// both are 0; the translation is always written, with 1 bit each for a zero offset.
void matrix(std::vector<uint8_t>& o, const Matrix& m) {
  BitWriter w(o);
  int32_t a = fixed16(m.a), d = fixed16(m.d), b = fixed16(m.b), c = fixed16(m.c);
  if (a != 65536 || d != 65536) {
    unsigned n = std::max(signedBits(a), signedBits(d));
    w.bits(1, 1); w.bits(n, 5); w.sbits(a, n); w.sbits(d, n);
  } else {
    w.bits(0, 1);
  }
  if (b != 0 || c != 0) {
    unsigned n = std::max(signedBits(b), signedBits(c));
    w.bits(1, 1); w.bits(n, 5); w.sbits(b, n); w.sbits(c, n);
  } else {
    w.bits(0, 1);
  }
  unsigned n = std::max(signedBits(m.tx), signedBits(m.ty));
  w.bits(n, 5); w.sbits(m.tx, n); w.sbits(m.ty, n);
}

// Both the multiply and add flags are always set, and all eight terms share one width; the 4-bit
// count holds at most 15, so every term must fit in 15 signed bits.
void colorTransform(std::vector<uint8_t>& o, const ColorTransform& c) {
  BitWriter w(o);
  unsigned n = std::max({signedBits(c.mulR), signedBits(c.mulG), signedBits(c.mulB), signedBits(c.mulA),
                         signedBits(c.addR), signedBits(c.addG), signedBits(c.addB), signedBits(c.addA)});
  w.bits(1, 1); w.bits(1, 1); w.bits(n, 4);
  for (int v : {c.mulR, c.mulG, c.mulB, c.mulA}) w.sbits(v, n);
  for (int v : {c.addR, c.addG, c.addB, c.addA}) w.sbits(v, n);
}

void gradientBody(std::vector<uint8_t>& o, const Gradient& g) {
  // Spread goes in bits 6-7, interpolation in bit 4 and the stop count in the low four bits, so
  // only counts up to 15 survive the mask.
  u8(o, uint32_t(g.spread) << 6 | uint32_t(g.linearRgb ? 1 : 0) << 4 | uint32_t(g.stops.size() & 15));
  for (const auto& [ratio, color] : g.stops) {
    u8(o, ratio);
    rgba(o, color);
  }
  // The focal point is signed 8.8, e.g. 0.5 -> 128, and is written only for focal gradients.
  if (g.kind == Gradient::Focal) u16(o, uint16_t(int16_t(std::lround(g.focal * 256))));
}

void fillStyle(std::vector<uint8_t>& o, const Fill& f) {
  if (f.kind == Fill::Solid) {
    u8(o, 0x00);
    rgba(o, f.color);
  } else if (f.kind == Fill::GradientFill) {
    // Fill type 0x10 is linear, 0x12 radial and 0x13 focal.
    u8(o, f.gradient.kind == Gradient::Linear ? 0x10 : f.gradient.kind == Gradient::Radial ? 0x12 : 0x13);
    matrix(o, f.gradient.matrix);
    gradientBody(o, f.gradient);
  } else {
    // 0x40 is a repeating and 0x41 a clipped bitmap; the 0x02 bit marks one that is not smoothed,
    // giving 0x42 or 0x43.
    u8(o, (f.repeat ? 0x40 : 0x41) | (f.smooth ? 0 : 0x02));
    u16(o, f.bitmapId);
    matrix(o, f.bitmapMatrix);
  }
}

// Builds a zlib stream of stored (uncompressed) deflate blocks of up to 65535 bytes: 70000 bytes
// become a 65535-byte block with flag 0 and a 4465-byte block with flag 1. The do-while still
// emits one final empty block for empty input.
std::vector<uint8_t> zlibStored(const std::vector<uint8_t>& data) {
  std::vector<uint8_t> z = {0x78, 0x01};
  size_t pos = 0;
  do {
    size_t n = std::min<size_t>(65535, data.size() - pos);
    z.push_back(pos + n == data.size() ? 1 : 0);
    // LEN, then its one's complement NLEN, both little-endian.
    z.insert(z.end(), {uint8_t(n), uint8_t(n >> 8), uint8_t(~n), uint8_t(~n >> 8)});
    z.insert(z.end(), data.begin() + std::ptrdiff_t(pos), data.begin() + std::ptrdiff_t(pos + n));
    pos += n;
  } while (pos < data.size());
  // Adler-32 of the raw data, appended big-endian as zlib requires.
  uint32_t a = 1, b = 0;
  for (uint8_t c : data) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  uint32_t adler = b << 16 | a;
  z.insert(z.end(), {uint8_t(adler >> 24), uint8_t(adler >> 16), uint8_t(adler >> 8), uint8_t(adler)});
  return z;
}

} // namespace

// a = sx·cos, b = sx·sin, c = -sy·sin, d = sy·cos; angle 0 gives a pure scale, and the translation
// is rounded to the nearest twip.
Matrix Matrix::make(double sx, double sy, double angle, double x, double y) {
  double cs = std::cos(angle), sn = std::sin(angle);
  return {sx * cs, sx * sn, -sy * sn, sy * cs, int32_t(std::lround(x)), int32_t(std::lround(y))};
}

// Emits the low n bits, most significant first, and pushes each complete byte; leftover bits wait
// in m_acc until flush. Via sbits, a negative value's two's-complement low bits encode it whenever
// n is at least signedBits(value).
void BitWriter::bits(uint32_t value, unsigned n) {
  for (unsigned i = n; i-- > 0;) {
    m_acc = m_acc << 1 | ((value >> i) & 1);
    if (++m_count == 8) {
      m_out.push_back(uint8_t(m_acc));
      m_acc = 0;
      m_count = 0;
    }
  }
}

// Pads the last partial byte with zero bits on the right; the destructor calls this, so every
// scoped BitWriter ends on a byte boundary.
void BitWriter::flush() {
  if (m_count > 0) {
    m_out.push_back(uint8_t(m_acc << (8 - m_count)));
    m_acc = 0;
    m_count = 0;
  }
}

// The smallest n with -2^(n-1) <= v < 2^(n-1): 0 -> 1, -1 -> 1, 1 -> 2, 255 -> 9.
unsigned signedBits(int32_t v) {
  unsigned n = 1;
  while (n < 32 && (v < -(int64_t(1) << (n - 1)) || v >= (int64_t(1) << (n - 1)))) ++n;
  return n;
}

// The bits needed for v, with at least 1: 0 -> 1, 1 -> 1, 2 -> 2, 4 -> 3.
unsigned unsignedBits(uint32_t v) {
  unsigned n = 0;
  while (n < 32 && v >= (uint64_t(1) << n)) ++n;
  return std::max(n, 1u);
}

// The short form packs code << 6 with a length below 63; a length field of 63 means a 32-bit
// length follows. A 100-byte body for code 83 gets 83 << 6 | 63, then 100.
void appendTag(std::vector<uint8_t>& out, uint16_t code, const std::vector<uint8_t>& body) {
  if (body.size() < 63) {
    u16(out, uint32_t(code) << 6 | uint32_t(body.size()));
  } else {
    u16(out, uint32_t(code) << 6 | 63);
    u32(out, uint32_t(body.size()));
  }
  out.insert(out.end(), body.begin(), body.end());
}

// ---- paths ---------------------------------------------------------------

void Path::grow(int32_t x, int32_t y) {
  // The bounds start at INT32_MAX/INT32_MIN, so a path with no records keeps minX > maxX.
  minX = std::min(minX, x); maxX = std::max(maxX, x);
  minY = std::min(minY, y); maxY = std::max(maxY, y);
}

// Coordinates stay absolute; write() turns the edges that follow into deltas.
Path& Path::moveTo(int32_t x, int32_t y, uint16_t fill0, uint16_t fill1, uint16_t line) {
  m_records.push_back({true, false, x, y, 0, 0, fill0, fill1, line});
  m_x = x; m_y = y;
  grow(x, y);
  return *this;
}

Path& Path::lineTo(int32_t x, int32_t y) {
  m_records.push_back({false, false, x, y, 0, 0, 0, 0, 0});
  m_x = x; m_y = y;
  grow(x, y);
  return *this;
}

Path& Path::curveTo(int32_t cx, int32_t cy, int32_t x, int32_t y) {
  m_records.push_back({false, true, x, y, cx, cy, 0, 0, 0});
  m_x = x; m_y = y;
  grow(x, y);
  // The control point widens the bounds too, so they enclose the whole control polygon, which
  // contains the curve.
  grow(cx, cy);
  return *this;
}

// Counts lines and curves; moves are not counted.
size_t Path::edgeCount() const {
  return size_t(std::count_if(m_records.begin(), m_records.end(), [](const Record& r) { return !r.move; }));
}

// x, y track the previous end point from the origin. Fill indices are written in fillBits bits and
// line indices in lineBits bits, and with zero bits the stored styles are dropped.
void Path::write(BitWriter& w, unsigned fillBits, unsigned lineBits) const {
  int32_t x = 0, y = 0;
  for (const Record& r : m_records) {
    if (r.move) {
      w.bits(0, 1);
      // New styles, line, fill1, fill0, move.
      w.bits(0, 1);
      w.bits(lineBits ? 1 : 0, 1);
      w.bits(fillBits ? 1 : 0, 1);
      w.bits(fillBits ? 1 : 0, 1);
      w.bits(1, 1);
      unsigned n = std::max(signedBits(r.x), signedBits(r.y));
      w.bits(n, 5); w.sbits(r.x, n); w.sbits(r.y, n);
      if (fillBits) {
        w.bits(r.fill0, fillBits);
        w.bits(r.fill1, fillBits);
      }
      if (lineBits) w.bits(r.line, lineBits);
    } else if (!r.curve) {
      int32_t dx = r.x - x, dy = r.y - y;
      // The 4-bit field stores n - 2, so n is at least 2. Axis-aligned edges write one delta: dx =
      // 0, dy = -200 gives n = 9, field 7, flags 0 and 1, then -200 in 9 bits.
      unsigned n = std::max({signedBits(dx), signedBits(dy), 2u});
      w.bits(1, 1); w.bits(1, 1); w.bits(n - 2, 4);
      if (dx != 0 && dy != 0) {
        w.bits(1, 1); w.sbits(dx, n); w.sbits(dy, n);
      } else {
        w.bits(0, 1);
        w.bits(dx == 0 ? 1 : 0, 1);
        w.sbits(dx == 0 ? dy : dx, n);
      }
    } else {
      // The control point is relative to the current point, and the anchor is relative to the
      // control point.
      int32_t cdx = r.cx - x, cdy = r.cy - y, adx = r.x - r.cx, ady = r.y - r.cy;
      unsigned n = std::max({signedBits(cdx), signedBits(cdy), signedBits(adx), signedBits(ady), 2u});
      w.bits(1, 1); w.bits(0, 1); w.bits(n - 2, 4);
      w.sbits(cdx, n); w.sbits(cdy, n); w.sbits(adx, n); w.sbits(ady, n);
    }
    // Moves also set the current point, because their coordinates are absolute.
    x = r.x; y = r.y;
  }
  // A non-edge flag followed by five clear flags ends the shape; flush then aligns it to a byte.
  w.bits(0, 6);  // end of shape
  w.flush();
}

// ---- definitions ---------------------------------------------------------

SwfBuilder::SwfBuilder(int widthPx, int heightPx, double fps) : m_width(widthPx), m_height(heightPx), m_fps(fps) {
  // As the first definition, FileAttributes comes right after the header fields in finish().
  appendTag(m_defs, 69, {0, 0, 0, 0});  // FileAttributes: no flags
}

void SwfBuilder::tag(uint16_t code, const std::vector<uint8_t>& body) { appendTag(m_defs, code, body); }

// The first bounds are padded on every side by the widest line; the second are the bare edge
// bounds.
uint16_t SwfBuilder::defineShape(const std::vector<Fill>& fills, const std::vector<Line>& lines, const Path& path) {
  uint16_t id = m_nextId++;
  std::vector<uint8_t> b;
  u16(b, id);
  int32_t pad = 0;
  for (const Line& l : lines) pad = std::max<int32_t>(pad, l.width);
  rect(b, path.minX - pad, path.maxX + pad, path.minY - pad, path.maxY + pad);
  rect(b, path.minX, path.maxX, path.minY, path.maxY);
  u8(b, 0);  // even-odd fills, no stroke scaling hints
  // The style counts are single bytes, so only their low 8 bits are kept.
  u8(b, uint32_t(fills.size()));
  for (const Fill& f : fills) fillStyle(b, f);
  u8(b, uint32_t(lines.size()));
  for (const Line& l : lines) {
    u16(b, l.width);
    {
      // The flags make exactly 16 bits (2+2+1+3+5+1+2), so flushing adds no padding; the end cap
      // repeats the start cap.
      BitWriter w(b);
      w.bits(l.cap, 2); w.bits(l.join, 2);
      w.bits(0, 1);  // no fill
      w.bits(0, 1); w.bits(0, 1); w.bits(0, 1);
      w.bits(0, 5);
      w.bits(0, 1);
      w.bits(l.cap, 2);
    }
    // The miter limit is 8.8 and only follows miter joins: the default 3 becomes 768.
    if (l.join == 2) u16(b, uint16_t(std::lround(l.miter * 256)));
    rgba(b, l.color);
  }
  // Three fills need 2 bits; zero styles give 0 bits, which makes Path::write skip the indices.
  unsigned fillBits = fills.empty() ? 0 : unsignedBits(uint32_t(fills.size()));
  unsigned lineBits = lines.empty() ? 0 : unsignedBits(uint32_t(lines.size()));
  {
    // The counts byte and the records share one writer, so the records follow without padding.
    BitWriter w(b);
    w.bits(fillBits, 4);
    w.bits(lineBits, 4);
    path.write(w, fillBits, lineBits);
  }
  tag(83, b);  // DefineShape4
  return id;
}

// The start path is written with 1-bit fill and line indices, and the end path with none, so its
// moves carry no styles.
uint16_t SwfBuilder::defineMorph(const Fill& startFill, const Fill& endFill, const Line& startLine, const Line& endLine,
                                 const Path& start, const Path& end) {
  uint16_t id = m_nextId++;
  std::vector<uint8_t> b;
  u16(b, id);
  int32_t ps = startLine.width, pe = endLine.width;
  rect(b, start.minX - ps, start.maxX + ps, start.minY - ps, start.maxY + ps);
  rect(b, end.minX - pe, end.maxX + pe, end.minY - pe, end.maxY + pe);
  // A placeholder for the distance from just after this field to the end edges; it is patched
  // below once the start edges are written.
  size_t offsetAt = b.size();
  u32(b, 0);
  size_t afterOffset = b.size();
  // One morph fill: both ends of the same kind.
  u8(b, 1);
  // Only startFill's kind is checked. Any non-solid fill becomes 0x10 if linear and 0x12
  // otherwise, and g1 is indexed by g0's stop count, so it needs at least that many stops.
  if (startFill.kind == Fill::Solid) {
    u8(b, 0x00);
    rgba(b, startFill.color);
    rgba(b, endFill.color);
  } else {
    const Gradient& g0 = startFill.gradient;
    const Gradient& g1 = endFill.gradient;
    u8(b, g0.kind == Gradient::Linear ? 0x10 : 0x12);
    matrix(b, g0.matrix);
    matrix(b, g1.matrix);
    u8(b, uint32_t(g0.stops.size()));
    for (size_t i = 0; i < g0.stops.size(); ++i) {
      u8(b, g0.stops[i].first);
      rgba(b, g0.stops[i].second);
      u8(b, g1.stops[i].first);
      rgba(b, g1.stops[i].second);
    }
  }
  u8(b, 1);
  u16(b, startLine.width);
  u16(b, endLine.width);
  rgba(b, startLine.color);
  rgba(b, endLine.color);
  {
    BitWriter w(b);
    w.bits(1, 4);
    w.bits(1, 4);
    start.write(w, 1, 1);
  }
  // Measured after the writer's scope has flushed its padding; stored little-endian.
  uint32_t offset = uint32_t(b.size() - afterOffset);
  for (int i = 0; i < 4; ++i) b[offsetAt + size_t(i)] = uint8_t(offset >> (8 * i));
  {
    BitWriter w(b);
    w.bits(0, 4);
    w.bits(0, 4);
    end.write(w, 0, 0);
  }
  tag(46, b);  // DefineMorphShape
  return id;
}

// Format 5 is 32-bit ARGB: 0x336699 becomes FF 33 66 99. rgb needs width·height entries.
uint16_t SwfBuilder::defineBitmap(int width, int height, const std::vector<uint32_t>& rgb) {
  uint16_t id = m_nextId++;
  std::vector<uint8_t> pixels;
  for (uint32_t p : rgb) pixels.insert(pixels.end(), {0xFF, uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)});
  std::vector<uint8_t> b;
  u16(b, id);
  u8(b, 5);
  u16(b, uint32_t(width));
  u16(b, uint32_t(height));
  std::vector<uint8_t> z = zlibStored(pixels);
  b.insert(b.end(), z.begin(), z.end());
  tag(20, b);  // DefineBitsLossless
  return id;
}

uint16_t SwfBuilder::defineFont(const std::string& name, const std::vector<Path>& glyphs, const std::vector<uint16_t>& codes,
                                const std::vector<int16_t>& advances, int ascent, int descent) {
  uint16_t id = m_nextId++;
  std::vector<uint8_t> shapes;
  std::vector<uint32_t> offsets;
  const size_t n = glyphs.size();
  for (const Path& g : glyphs) {
    // Each offset is relative to the shape data; adding tableSize (n glyph offsets plus the
    // code-table offset, 4 bytes each) makes it relative to the table start: 3 glyphs put the
    // first shape at 16.
    offsets.push_back(uint32_t(shapes.size()));
    BitWriter w(shapes);
    w.bits(1, 4);
    w.bits(0, 4);
    g.write(w, 1, 0);
  }
  std::vector<uint8_t> b;
  u16(b, id);
  u8(b, 0x80 | 0x08 | 0x04);  // layout, wide offsets, wide codes
  u8(b, 1);                   // Latin
  u8(b, uint32_t(name.size()));
  b.insert(b.end(), name.begin(), name.end());
  u16(b, uint32_t(n));
  const uint32_t tableSize = uint32_t(n * 4 + 4);
  for (uint32_t o : offsets) u32(b, o + tableSize);
  u32(b, uint32_t(shapes.size()) + tableSize);  // code table offset
  b.insert(b.end(), shapes.begin(), shapes.end());
  // Codes, advances and bounds are written one per glyph, so codes and advances should match the
  // glyph count.
  for (uint16_t c : codes) u16(b, c);
  u16(b, uint32_t(ascent));
  u16(b, uint32_t(descent));
  u16(b, 0);  // leading
  for (int16_t a : advances) u16(b, uint16_t(a));
  for (const Path& g : glyphs) rect(b, g.minX, g.maxX, g.minY, g.maxY);
  u16(b, 0);  // no kerning
  tag(48, b);  // DefineFont2
  return id;
}

uint16_t SwfBuilder::defineText(uint16_t font, int height, Color color, int32_t x, int32_t y,
                                const std::vector<uint16_t>& glyphs, const std::vector<int16_t>& advances) {
  uint16_t id = m_nextId++;
  std::vector<uint8_t> b;
  u16(b, id);
  int32_t width = 0;
  for (int16_t a : advances) width += a;
  // The bounds run from x to x plus the summed advances, and from one height above the baseline to
  // a quarter height below it.
  rect(b, x, x + width, y - height, y + height / 4);
  matrix(b, Matrix{});
  // Starting at 1 keeps both widths non-zero even for an empty glyph list.
  unsigned glyphBits = 1, advanceBits = 1;
  for (uint16_t g : glyphs) glyphBits = std::max(glyphBits, unsignedBits(g));
  for (int16_t a : advances) advanceBits = std::max(advanceBits, signedBits(a));
  u8(b, glyphBits);
  u8(b, advanceBits);
  u8(b, 0x80 | 0x08 | 0x04 | 0x02 | 0x01);  // record with font, colour, y and x
  u16(b, font);
  rgba(b, color);
  u16(b, uint16_t(int16_t(x)));
  u16(b, uint16_t(int16_t(y)));
  u16(b, uint32_t(height));
  u8(b, uint32_t(glyphs.size()));
  {
    BitWriter w(b);
    for (size_t i = 0; i < glyphs.size(); ++i) {
      w.bits(glyphs[i], glyphBits);
      w.sbits(advances[i], advanceBits);
    }
  }
  // A zero byte ends the text records.
  u8(b, 0);
  tag(33, b);  // DefineText2
  return id;
}

// ---- timelines -----------------------------------------------------------

void SwfBuilder::Timeline::placeObject(bool move, uint16_t depth, uint16_t id, const Matrix& m, const ColorTransform* cx,
                                       int ratio, uint16_t clipDepth) {
  // PlaceObject2 flags: 0x01 modifies an existing depth, 0x02 places character id, 0x08 colour
  // transform, 0x10 ratio, 0x40 clip depth. A ratio of -1 or a clipDepth of 0 leaves that field
  // out, and fields follow in flag order.
  std::vector<uint8_t> b;
  uint8_t flags = 0x04;  // matrix
  if (move) flags |= 0x01;
  if (!move) flags |= 0x02;
  if (cx) flags |= 0x08;
  if (ratio >= 0) flags |= 0x10;
  if (clipDepth) flags |= 0x40;
  u8(b, flags);
  u16(b, depth);
  if (!move) u16(b, id);
  matrix(b, m);
  if (cx) colorTransform(b, *cx);
  if (ratio >= 0) u16(b, uint32_t(ratio));
  if (clipDepth) u16(b, clipDepth);
  appendTag(m_bytes, 26, b);
}

SwfBuilder::Timeline& SwfBuilder::Timeline::place(uint16_t depth, uint16_t id, const Matrix& m, const ColorTransform* cx,
                                                  int ratio, uint16_t clipDepth) {
  placeObject(false, depth, id, m, cx, ratio, clipDepth);
  return *this;
}

SwfBuilder::Timeline& SwfBuilder::Timeline::move(uint16_t depth, const Matrix& m, const ColorTransform* cx, int ratio) {
  placeObject(true, depth, 0, m, cx, ratio, 0);
  return *this;
}

// m_frames supplies the frame count for finish() and defineSprite().
SwfBuilder::Timeline& SwfBuilder::Timeline::showFrame() {
  appendTag(m_bytes, 1, {});
  ++m_frames;
  return *this;
}

SwfBuilder::Timeline& SwfBuilder::Timeline::background(Color c) {
  // SetBackgroundColor carries only RGB, so the colour's alpha is dropped.
  appendTag(m_bytes, 9, {c.r, c.g, c.b});
  return *this;
}

// Copies the timeline's tags at call time, adds an end tag and wraps them in DefineSprite; later
// changes to t are not included.
uint16_t SwfBuilder::defineSprite(const Timeline& t) {
  uint16_t id = m_nextId++;
  std::vector<uint8_t> b;
  u16(b, id);
  u16(b, uint32_t(t.frames()));
  b.insert(b.end(), t.bytes().begin(), t.bytes().end());
  appendTag(b, 0, {});
  tag(39, b);
  return id;
}

// The stage is in twips (20 per pixel), and the frame rate is 8.8 (24 fps -> 6144). finish leaves
// the builder unchanged, so calling it again gives the same bytes.
std::vector<uint8_t> SwfBuilder::finish() {
  std::vector<uint8_t> body;
  rect(body, 0, m_width * 20, 0, m_height * 20);
  u16(body, uint32_t(std::lround(m_fps * 256)));
  u16(body, uint32_t(m_root.frames()));
  body.insert(body.end(), m_defs.begin(), m_defs.end());
  body.insert(body.end(), m_root.bytes().begin(), m_root.bytes().end());
  appendTag(body, 0, {});
  std::vector<uint8_t> out = {'F', 'W', 'S', 8};
  // The file length covers the 8 header bytes too.
  u32(out, uint32_t(body.size() + 8));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

} // namespace mkdemo
