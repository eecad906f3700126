#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A small writer of SWF movies for the demo generator: shapes (with
// gradients, bitmap fills and line styles), a morph shape, a lossless
// bitmap, a font with its glyph outlines, static text, sprites and
// PlaceObject2 records. Coordinates are twips.
namespace mkdemo {

struct Color {
  uint8_t r = 0, g = 0, b = 0, a = 255;
};

struct Matrix {
  double a = 1, b = 0, c = 0, d = 1;
  int32_t tx = 0, ty = 0;
  static Matrix translate(double x, double y) { return {1, 0, 0, 1, int32_t(x), int32_t(y)}; }
  // Scale, then rotate (radians), then translate.
  static Matrix make(double sx, double sy, double angle, double x, double y);
};

struct ColorTransform {
  int mulR = 256, mulG = 256, mulB = 256, mulA = 256;
  int addR = 0, addG = 0, addB = 0, addA = 0;
};

class BitWriter {
public:
  explicit BitWriter(std::vector<uint8_t>& out) : m_out(out) {}
  ~BitWriter() { flush(); }
  void bits(uint32_t value, unsigned n);
  void sbits(int32_t value, unsigned n) { bits(uint32_t(value), n); }
  void flush();

private:
  std::vector<uint8_t>& m_out;
  uint32_t m_acc = 0;
  unsigned m_count = 0;
};

unsigned signedBits(int32_t v);
unsigned unsignedBits(uint32_t v);

struct Gradient {
  enum Kind { Linear, Radial, Focal } kind = Linear;
  Matrix matrix;
  uint8_t spread = 0;  // 0 pad, 1 reflect, 2 repeat
  bool linearRgb = false;
  std::vector<std::pair<uint8_t, Color>> stops;
  double focal = 0;
};

struct Fill {
  enum Kind { Solid, GradientFill, BitmapFill } kind = Solid;
  Color color;
  Gradient gradient;
  uint16_t bitmapId = 0;
  Matrix bitmapMatrix;
  bool repeat = true, smooth = true;
};

struct Line {
  uint16_t width = 20;
  Color color;
  uint8_t cap = 0;   // 0 round, 1 none, 2 square
  uint8_t join = 0;  // 0 round, 1 bevel, 2 miter
  double miter = 3;
};

// Outline records: moves with styles, lines and quadratic curves.
class Path {
public:
  // Style indices from 1; 0 is none.
  Path& moveTo(int32_t x, int32_t y, uint16_t fill0, uint16_t fill1, uint16_t line);
  Path& lineTo(int32_t x, int32_t y);
  Path& curveTo(int32_t cx, int32_t cy, int32_t x, int32_t y);
  // Writes the records (after the fill and line bit counts, which the
  // caller writes) up to and including the end record.
  void write(BitWriter& w, unsigned fillBits, unsigned lineBits) const;
  int32_t minX = INT32_MAX, minY = INT32_MAX, maxX = INT32_MIN, maxY = INT32_MIN;
  size_t edgeCount() const;

private:
  struct Record {
    bool move;
    bool curve;
    int32_t x, y, cx, cy;
    uint16_t fill0, fill1, line;
  };
  void grow(int32_t x, int32_t y);
  std::vector<Record> m_records;
  int32_t m_x = 0, m_y = 0;
};

class SwfBuilder {
public:
  SwfBuilder(int widthPx, int heightPx, double fps);

  uint16_t defineShape(const std::vector<Fill>& fills, const std::vector<Line>& lines, const Path& path);
  uint16_t defineMorph(const Fill& startFill, const Fill& endFill, const Line& startLine, const Line& endLine,
                       const Path& start, const Path& end);
  // Opaque pixels, 0xRRGGBB, rows top to bottom.
  uint16_t defineBitmap(int width, int height, const std::vector<uint32_t>& rgb);
  // Glyph outlines on a 1024 em (y up is negative), codes and advances.
  uint16_t defineFont(const std::string& name, const std::vector<Path>& glyphs, const std::vector<uint16_t>& codes,
                      const std::vector<int16_t>& advances, int ascent, int descent);
  // One line of text: glyph indices with their advances, at (x, y) twips.
  uint16_t defineText(uint16_t font, int height, Color color, int32_t x, int32_t y,
                      const std::vector<uint16_t>& glyphs, const std::vector<int16_t>& advances);

  // The tags of a timeline (the main one or a sprite's).
  class Timeline {
  public:
    Timeline& place(uint16_t depth, uint16_t id, const Matrix& m, const ColorTransform* cx = nullptr, int ratio = -1,
                    uint16_t clipDepth = 0);
    Timeline& move(uint16_t depth, const Matrix& m, const ColorTransform* cx = nullptr, int ratio = -1);
    Timeline& showFrame();
    Timeline& background(Color c);
    int frames() const { return m_frames; }
    const std::vector<uint8_t>& bytes() const { return m_bytes; }

  private:
    void placeObject(bool move, uint16_t depth, uint16_t id, const Matrix& m, const ColorTransform* cx, int ratio,
                     uint16_t clipDepth);
    std::vector<uint8_t> m_bytes;
    int m_frames = 0;
  };

  uint16_t defineSprite(const Timeline& t);
  Timeline& root() { return m_root; }
  std::vector<uint8_t> finish();

private:
  void tag(uint16_t code, const std::vector<uint8_t>& body);

  int m_width, m_height;
  double m_fps;
  uint16_t m_nextId = 1;
  std::vector<uint8_t> m_defs;
  Timeline m_root;
};

void appendTag(std::vector<uint8_t>& out, uint16_t code, const std::vector<uint8_t>& body);

} // namespace mkdemo
