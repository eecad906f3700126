// flash.display.BitmapData: a rectangle of pixels a movie makes and paints
// through script. Movies from SWF 8 on have it.
//
// The methods read their geometry arguments (rectangles, points, colour
// transforms) as plain objects by their fields, so they work with the
// flash.geom classes and with anything shaped like them. A method called on
// something that is not a bitmap, or on a disposed one, answers -1, as
// Flash does; the size limits are Flash's for the movie's version.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/script/Machine.h"
#include "engine/script/NumberText.h"
#include "engine/script/builtins/BitmapDataObject.h"
#include "engine/script/builtins/Install.h"
#include "engine/script/builtins/PlayerObjects.h"

namespace engine::script::builtins {

namespace {

constexpr int kRed = 1, kGreen = 2, kBlue = 4, kAlpha = 8;

struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
};

// Pixel work counts against the frame's action budget like any other
// work a script makes the machine do, so loops over big bitmaps end.
void chargePixels(Machine& m, int64_t pixels) { m.chargeWork(size_t(std::max<int64_t>(pixels, 0)) * sizeof(uint32_t)); }

BitmapDataObject* bitmapOf(const Value& value) {
  Object* object = value.objectOrNull();
  return object ? dynamic_cast<BitmapDataObject*>(object) : nullptr;
}

// The bitmap a method runs on: nullptr when `this` is none or disposed.
BitmapDataObject* self(NativeCall& call) {
  BitmapDataObject* bitmap = bitmapOf(call.thisValue);
  return bitmap && !bitmap->disposed() ? bitmap : nullptr;
}

Value minusOne() { return Value::number(-1); }

int toInt(Machine& m, const Value& value) { return toInt32(m.toNumber(value)); }

double field(Machine& m, Object* object, std::string_view name) { return m.toNumber(m.get(object, name)); }

bool readRect(Machine& m, const Value& value, Rect& out) {
  Object* object = value.objectOrNull();
  if (!object) return false;
  out.x = toInt32(field(m, object, "x"));
  out.y = toInt32(field(m, object, "y"));
  out.width = toInt32(field(m, object, "width"));
  out.height = toInt32(field(m, object, "height"));
  return !m.unwinding();
}

bool readPoint(Machine& m, const Value& value, int& x, int& y) {
  Object* object = value.objectOrNull();
  if (!object) return false;
  x = toInt32(field(m, object, "x"));
  y = toInt32(field(m, object, "y"));
  return !m.unwinding();
}

// A class of the flash package by path ("geom", "Rectangle"), if a movie
// or the player has made it by now.
Value flashClass(Machine& m, std::string_view package, std::string_view name) {
  Value flash = m.get(m.global(), "flash");
  Object* flashObject = flash.objectOrNull();
  if (!flashObject) return Value();
  Object* packageObject = m.get(flashObject, package).objectOrNull();
  if (!packageObject) return Value();
  return m.get(packageObject, name);
}

// A flash.geom.Rectangle made through whatever the script has left at
// that name: Flash answers -1 when it is not a function. Where the package
// has no Rectangle at all, a plain object with the same fields.
Value makeRect(Machine& m, const Rect& rect) {
  Value args[] = {Value::number(rect.x), Value::number(rect.y), Value::number(rect.width),
                  Value::number(rect.height)};
  Value rectangle = flashClass(m, "geom", "Rectangle");
  if (m.unwinding()) return Value();
  if (!rectangle.isUndefined()) {
    Object* constructor = rectangle.objectOrNull();
    if (!constructor || constructor->kind() != ObjectKind::Function) return minusOne();
    return m.construct(rectangle, args);
  }
  Object* object = m.newObject();
  const char* names[] = {"x", "y", "width", "height"};
  for (int i = 0; i < 4; ++i) m.set(object, names[i], args[i]);
  return Value::object(object);
}

// Clips a copy of source's rect to dest at (dx, dy): what lies outside
// either bitmap is dropped, moving the other side along with it.
bool clipCopy(const BitmapDataObject& source, Rect& rect, int& dx, int& dy, const BitmapDataObject& dest) {
  if (rect.x < 0) {
    dx -= rect.x;
    rect.width += rect.x;
    rect.x = 0;
  }
  if (rect.y < 0) {
    dy -= rect.y;
    rect.height += rect.y;
    rect.y = 0;
  }
  if (dx < 0) {
    rect.x -= dx;
    rect.width += dx;
    dx = 0;
  }
  if (dy < 0) {
    rect.y -= dy;
    rect.height += dy;
    dy = 0;
  }
  rect.width = std::min({rect.width, source.width() - rect.x, dest.width() - dx});
  rect.height = std::min({rect.height, source.height() - rect.y, dest.height() - dy});
  return rect.width > 0 && rect.height > 0;
}

// A rectangle of the bitmap itself, clipped to it.
bool clipTo(const BitmapDataObject& bitmap, Rect& rect) {
  int x0 = std::max(rect.x, 0), y0 = std::max(rect.y, 0);
  int x1 = int(std::min<int64_t>(int64_t(rect.x) + rect.width, bitmap.width()));
  int y1 = int(std::min<int64_t>(int64_t(rect.y) + rect.height, bitmap.height()));
  rect = {x0, y0, x1 - x0, y1 - y0};
  return rect.width > 0 && rect.height > 0;
}

// The pixels of a clipped source rectangle, row by row, read before the
// destination is written (source and destination may be one bitmap).
std::vector<uint32_t> readRegion(const BitmapDataObject& source, const Rect& rect, bool straight) {
  std::vector<uint32_t> region;
  region.reserve(size_t(rect.width) * size_t(rect.height));
  for (int y = rect.y; y < rect.y + rect.height; ++y)
    for (int x = rect.x; x < rect.x + rect.width; ++x) region.push_back(straight ? source.get(x, y) : source.at(x, y));
  return region;
}

uint32_t channel(uint32_t argb, int shift) { return (argb >> shift) & 0xFF; }

uint32_t pack(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return (a << 24) | (r << 16) | (g << 8) | b; }

uint32_t clampByte(int64_t value) { return uint32_t(std::clamp<int64_t>(value, 0, 255)); }

// Flash's sizes: up to 2880 pixels a side before SWF 10; from then on
// 8191 a side and 16777215 pixels in all.
bool validSize(int version, int width, int height) {
  if (width <= 0 || height <= 0) return false;
  if (version < 10) return width <= 2880 && height <= 2880;
  return width <= 8191 && height <= 8191 && int64_t(width) * height <= 16777215;
}

BitmapDataObject* makeBitmap(Machine& m, Object* proto, int width, int height, bool transparent) {
  const size_t bytes = size_t(width) * size_t(height) * sizeof(uint32_t);
  m.heap().charge(bytes);
  if (m.heap().overBudget()) {
    m.abort("script: a BitmapData would pass the heap's budget; script stopped");
    return nullptr;
  }
  return m.heap().make<BitmapDataObject>(proto, width, height, transparent);
}

Value construct(NativeCall& call) {
  Machine& m = call.machine;
  // An invalid size makes no bitmap: new gives undefined.
  if (call.count() < 2) return Value::null();
  const int width = toInt(m, call.arg(0));
  const int height = toInt(m, call.arg(1));
  if (m.unwinding() || !validSize(m.version(), width, height)) return Value::null();
  const bool transparent = call.count() < 3 || m.toBoolean(call.arg(2));
  uint32_t fill = 0xFFFFFFFFu;
  if (call.count() >= 4) fill = toUint32(m.toNumber(call.arg(3)));
  if (m.unwinding()) return Value::null();
  Object* proto = m.get(Value::object(&call.callee), m.names().prototype).objectOrNull();
  BitmapDataObject* bitmap = makeBitmap(m, proto, width, height, transparent);
  if (!bitmap) return Value::null();
  std::fill(bitmap->pixels().begin(), bitmap->pixels().end(), bitmap->store(fill));
  return Value::object(bitmap);
}

Value callAsFunction(NativeCall&) { return Value(); }

Value getWidth(NativeCall& call) {
  BitmapDataObject* b = self(call);
  return b ? Value::number(b->width()) : minusOne();
}

Value getHeight(NativeCall& call) {
  BitmapDataObject* b = self(call);
  return b ? Value::number(b->height()) : minusOne();
}

Value getTransparent(NativeCall& call) {
  BitmapDataObject* b = self(call);
  return b ? Value::boolean(b->transparent()) : minusOne();
}

Value getRectangle(NativeCall& call) {
  BitmapDataObject* b = self(call);
  return b ? makeRect(call.machine, {0, 0, b->width(), b->height()}) : minusOne();
}

Value getPixel(NativeCall& call) {
  Machine& m = call.machine;
  BitmapDataObject* b = self(call);
  if (!b || call.count() < 2) return minusOne();
  const int x = toInt(m, call.arg(0)), y = toInt(m, call.arg(1));
  if (m.unwinding() || !b->contains(x, y)) return Value::number(0);
  return Value::number(b->get(x, y) & 0xFFFFFF);
}

Value getPixel32(NativeCall& call) {
  Machine& m = call.machine;
  BitmapDataObject* b = self(call);
  if (!b || call.count() < 2) return minusOne();
  const int x = toInt(m, call.arg(0)), y = toInt(m, call.arg(1));
  if (m.unwinding() || !b->contains(x, y)) return Value::number(0);
  return Value::number(int32_t(b->get(x, y)));
}

// setPixel changes the colour and keeps the pixel's alpha.
Value setPixel(NativeCall& call) {
  Machine& m = call.machine;
  BitmapDataObject* b = self(call);
  if (!b || call.count() < 3) return minusOne();
  const int x = toInt(m, call.arg(0)), y = toInt(m, call.arg(1));
  const uint32_t rgb = toUint32(m.toNumber(call.arg(2))) & 0xFFFFFF;
  if (m.unwinding() || !b->contains(x, y)) return Value();
  b->put(x, y, (b->get(x, y) & 0xFF000000u) | rgb);
  return Value();
}

Value setPixel32(NativeCall& call) {
  Machine& m = call.machine;
  BitmapDataObject* b = self(call);
  if (!b || call.count() < 3) return minusOne();
  const int x = toInt(m, call.arg(0)), y = toInt(m, call.arg(1));
  const uint32_t argb = toUint32(m.toNumber(call.arg(2)));
  if (m.unwinding() || !b->contains(x, y)) return Value();
  b->put(x, y, argb);
  return Value();
}

Value fillRect(NativeCall& call) {
  Machine& m = call.machine;
  BitmapDataObject* b = self(call);
  if (!b || call.count() < 2) return minusOne();
  Rect rect;
  if (!readRect(m, call.arg(0), rect)) return minusOne();
  const uint32_t color = toUint32(m.toNumber(call.arg(1)));
  if (m.unwinding() || !clipTo(*b, rect)) return Value();
  chargePixels(m, int64_t(rect.width) * rect.height);
  const uint32_t stored = b->store(color);
  for (int y = rect.y; y < rect.y + rect.height; ++y)
    std::fill_n(&b->at(rect.x, y), rect.width, stored);
  return Value();
}

Value clone(NativeCall& call) {
  Machine& m = call.machine;
  BitmapDataObject* b = self(call);
  if (!b) return minusOne();
  BitmapDataObject* copy = makeBitmap(m, b->proto(), b->width(), b->height(), b->transparent());
  if (!copy) return Value();
  chargePixels(m, int64_t(b->width()) * b->height());
  copy->pixels() = b->pixels();
  return Value::object(copy);
}

Value dispose(NativeCall& call) {
  if (BitmapDataObject* b = self(call)) b->dispose();
  return Value();
}

// floodFill: the 4-connected region of pixels equal to the one at (x, y)
// takes the colour.
Value floodFill(NativeCall& call) {
  Machine& m = call.machine;
  BitmapDataObject* b = self(call);
  if (!b || call.count() < 3) return minusOne();
  const int x0 = toInt(m, call.arg(0)), y0 = toInt(m, call.arg(1));
  const uint32_t color = b->store(toUint32(m.toNumber(call.arg(2))));
  if (m.unwinding() || !b->contains(x0, y0)) return Value();
  const uint32_t target = b->at(x0, y0);
  if (target == color) return Value();
  chargePixels(m, int64_t(b->width()) * b->height());
  // Each pixel is painted as it is queued, so it is queued once at most:
  // the queue never outgrows the bitmap.
  std::vector<std::pair<int, int>> stack{{x0, y0}};
  b->at(x0, y0) = color;
  auto visit = [&](int x, int y) {
    if (!b->contains(x, y) || b->at(x, y) != target) return;
    b->at(x, y) = color;
    stack.push_back({x, y});
  };
  while (!stack.empty()) {
    auto [x, y] = stack.back();
    stack.pop_back();
    visit(x + 1, y);
    visit(x - 1, y);
    visit(x, y + 1);
    visit(x, y - 1);
  }
  return Value();
}

// Source over dest, both premultiplied.
uint32_t blendOver(uint32_t src, uint32_t dst) {
  const uint32_t sa = src >> 24;
  if (sa == 0xFF) return src;
  if (sa == 0) return dst;
  const uint32_t inv = 256 - sa;
  auto mix = [&](int shift) { return clampByte(channel(src, shift) + ((channel(dst, shift) * inv) >> 8)); };
  return pack(mix(24), mix(16), mix(8), mix(0));
}

// copyPixels(source, sourceRect, destPoint, alphaBitmap, alphaPoint,
// mergeAlpha): a straight copy, or with mergeAlpha (or an alpha bitmap,
// whose alpha scales the source's) the source drawn over what is there.
Value copyPixels(NativeCall& call) {
  Machine& m = call.machine;
  BitmapDataObject* b = self(call);
  if (!b || call.count() < 3) return minusOne();
  BitmapDataObject* source = bitmapOf(call.arg(0));
  Rect rect;
  int dx = 0, dy = 0;
  if (!source || source->disposed() || !readRect(m, call.arg(1), rect) || !readPoint(m, call.arg(2), dx, dy))
    return minusOne();
  BitmapDataObject* alpha = bitmapOf(call.arg(3));
  if (alpha && alpha->disposed()) alpha = nullptr;
  int ax = 0, ay = 0;
  if (alpha) readPoint(m, call.arg(4), ax, ay);
  const bool mergeAlpha = m.toBoolean(call.arg(5));
  if (m.unwinding()) return Value();
  const int sx = rect.x, sy = rect.y;
  if (!clipCopy(*source, rect, dx, dy, *b)) return Value();
  chargePixels(m, int64_t(rect.width) * rect.height);
  // Alpha bitmap coordinates follow the source rectangle's clipping.
  ax += rect.x - sx;
  ay += rect.y - sy;
  const std::vector<uint32_t> region = readRegion(*source, rect, false);
  for (int y = 0; y < rect.height; ++y) {
    const uint32_t* row = &region[size_t(y) * size_t(rect.width)];
    for (int x = 0; x < rect.width; ++x) {
      uint32_t pixel = row[size_t(x)];
      if (!source->transparent()) pixel |= 0xFF000000u;
      if (alpha) {
        const int px = ax + x, py = ay + y;
        const uint32_t scale = alpha->contains(px, py) ? alpha->at(px, py) >> 24 : 0;
        auto mul = [&](int shift) { return (channel(pixel, shift) * scale + 127) / 255; };
        pixel = pack(mul(24), mul(16), mul(8), mul(0));
      }
      // An opaque bitmap takes the premultiplied colour as it is.
      uint32_t& target = b->at(dx + x, dy + y);
      if (mergeAlpha || alpha) target = blendOver(pixel, target);
      else target = pixel;
      if (!b->transparent()) target |= 0xFF000000u;
    }
  }
  return Value();
}

int channelShift(int channelFlag) {
  switch (channelFlag) {
    case kRed: return 16;
    case kGreen: return 8;
    case kBlue: return 0;
    case kAlpha: return 24;
    default: return -1;
  }
}

Value copyChannel(NativeCall& call) {
  Machine& m = call.machine;
  BitmapDataObject* b = self(call);
  if (!b || call.count() < 5) return minusOne();
  BitmapDataObject* source = bitmapOf(call.arg(0));
  Rect rect;
  int dx = 0, dy = 0;
  if (!source || source->disposed() || !readRect(m, call.arg(1), rect) || !readPoint(m, call.arg(2), dx, dy))
    return minusOne();
  const int from = channelShift(toInt(m, call.arg(3)));
  const int to = channelShift(toInt(m, call.arg(4)));
  if (m.unwinding() || from < 0 || to < 0) return Value();
  if (to == 24 && !b->transparent()) return Value();
  if (!clipCopy(*source, rect, dx, dy, *b)) return Value();
  chargePixels(m, int64_t(rect.width) * rect.height);
  const std::vector<uint32_t> region = readRegion(*source, rect, true);
  for (int y = 0; y < rect.height; ++y) {
    const uint32_t* row = &region[size_t(y) * size_t(rect.width)];
    for (int x = 0; x < rect.width; ++x) {
      const uint32_t value = channel(row[size_t(x)], from);
      uint32_t pixel = b->get(dx + x, dy + y);
      pixel = (pixel & ~(0xFFu << to)) | (value << to);
      b->put(dx + x, dy + y, pixel);
    }
  }
  return Value();
}

bool hasRectFields(Machine& m, Object* object) {
  if (!object) return false;
  for (const char* name : {"x", "y", "width", "height"})
    if (!m.hasProperty(object, m.intern(name))) return false;
  return true;
}

bool isInstance(Machine& m, const Value& value, std::string_view package, std::string_view name) {
  Object* constructor = flashClass(m, package, name).objectOrNull();
  return constructor && m.instanceOf(value, constructor);
}

// colorTransform(rect, transform): each channel times its multiplier plus
// its offset, in Flash's 8.8 fixed point. The rectangle may be any object
// with its four fields; the transform must be a flash.geom.ColorTransform
// (-2 and -3 otherwise). Flash answers -1 either way.
Value colorTransform(NativeCall& call) {
  Machine& m = call.machine;
  BitmapDataObject* b = self(call);
  if (!b || call.count() < 2) return minusOne();
  if (!hasRectFields(m, call.arg(0).objectOrNull())) return Value::number(-2);
  if (!isInstance(m, call.arg(1), "geom", "ColorTransform")) return Value::number(-3);
  Rect rect;
  Object* transform = call.arg(1).objectOrNull();
  if (!readRect(m, call.arg(0), rect)) return minusOne();
  static constexpr const char* kMult[4] = {"alphaMultiplier", "redMultiplier", "greenMultiplier", "blueMultiplier"};
  static constexpr const char* kOffset[4] = {"alphaOffset", "redOffset", "greenOffset", "blueOffset"};
  int64_t mult[4], add[4];
  for (int i = 0; i < 4; ++i) {
    mult[i] = toInt32(field(m, transform, kMult[i]) * 256);
    add[i] = toInt32(field(m, transform, kOffset[i]));
  }
  if (m.unwinding() || !clipTo(*b, rect)) return minusOne();
  chargePixels(m, int64_t(rect.width) * rect.height);
  for (int y = rect.y; y < rect.y + rect.height; ++y) {
    for (int x = rect.x; x < rect.x + rect.width; ++x) {
      const uint32_t pixel = b->get(x, y);
      uint32_t out[4];
      for (int i = 0; i < 4; ++i) {
        const int shift = 24 - 8 * i;
        out[i] = clampByte(((int64_t(channel(pixel, shift)) * mult[i]) >> 8) + add[i]);
      }
      b->put(x, y, pack(out[0], out[1], out[2], out[3]));
    }
  }
  return minusOne();
}

// merge(source, rect, point, redMult, greenMult, blueMult, alphaMult): each
// channel becomes (source * mult + dest * (256 - mult)) / 256, in
// straight colour. Without alphaMult the source's alpha is taken whole. A
// point that is none is the origin. Flash answers -1, or -2 for a source
// that is not a bitmap, -3 for a disposed one, -4 for a rectangle without
// its fields.
Value merge(NativeCall& call) {
  Machine& m = call.machine;
  BitmapDataObject* b = self(call);
  if (!b || call.count() < 6) return minusOne();
  BitmapDataObject* source = bitmapOf(call.arg(0));
  if (!source) return Value::number(-2);
  if (source->disposed()) return Value::number(-3);
  if (!hasRectFields(m, call.arg(1).objectOrNull())) return Value::number(-4);
  Rect rect;
  int dx = 0, dy = 0;
  if (!readRect(m, call.arg(1), rect)) return minusOne();
  readPoint(m, call.arg(2), dx, dy);
  int64_t mult[4];  // a, r, g, b
  mult[1] = toInt(m, call.arg(3));
  mult[2] = toInt(m, call.arg(4));
  mult[3] = toInt(m, call.arg(5));
  mult[0] = call.count() > 6 ? toInt(m, call.arg(6)) : 256;
  // Below zero a multiplier counts as zero.
  for (int64_t& value : mult) value = std::max<int64_t>(value, 0);
  if (m.unwinding() || !clipCopy(*source, rect, dx, dy, *b)) return minusOne();
  chargePixels(m, int64_t(rect.width) * rect.height);
  const std::vector<uint32_t> region = readRegion(*source, rect, true);
  for (int y = 0; y < rect.height; ++y) {
    const uint32_t* row = &region[size_t(y) * size_t(rect.width)];
    for (int x = 0; x < rect.width; ++x) {
      const uint32_t src = row[size_t(x)], dst = b->get(dx + x, dy + y);
      uint32_t out[4];
      for (int i = 0; i < 4; ++i) {
        const int shift = 24 - 8 * i;
        out[i] = clampByte((int64_t(channel(src, shift)) * mult[i] + int64_t(channel(dst, shift)) * (256 - mult[i])) /
                           256);
      }
      b->put(dx + x, dy + y, pack(out[0], out[1], out[2], out[3]));
    }
  }
  return minusOne();
}

// An operation Flash does not know compares with "<".
bool compareOp(std::string_view op, uint32_t a, uint32_t b) {
  if (op == "<=") return a <= b;
  if (op == ">") return a > b;
  if (op == ">=") return a >= b;
  if (op == "==") return a == b;
  if (op == "!=") return a != b;
  return a < b;
}

// threshold(source, rect, point, operation, threshold, color, mask,
// copySource): the pixels whose stored (premultiplied) value under the
// mask passes the test against the threshold take color, the others the
// source's (with copySource) or stay. Returns how many passed; -2 for a
// source that is not a bitmap, -3 for a disposed one, -4 for a rectangle
// without its fields. A point that is none is the origin.
Value threshold(NativeCall& call) {
  Machine& m = call.machine;
  BitmapDataObject* b = self(call);
  if (!b || call.count() < 5) return minusOne();
  BitmapDataObject* source = bitmapOf(call.arg(0));
  if (!source) return Value::number(-2);
  if (source->disposed()) return Value::number(-3);
  if (!hasRectFields(m, call.arg(1).objectOrNull())) return Value::number(-4);
  Rect rect;
  int dx = 0, dy = 0;
  if (!readRect(m, call.arg(1), rect)) return Value();
  readPoint(m, call.arg(2), dx, dy);
  const String op = m.toString(call.arg(3));
  const uint32_t limit = toUint32(m.toNumber(call.arg(4)));
  const uint32_t color = call.count() > 5 ? toUint32(m.toNumber(call.arg(5))) : 0;
  const uint32_t mask = call.count() > 6 ? toUint32(m.toNumber(call.arg(6))) : 0xFFFFFFFFu;
  const bool copySource = m.toBoolean(call.arg(7));
  if (m.unwinding() || !clipCopy(*source, rect, dx, dy, *b)) return Value::number(0);
  chargePixels(m, int64_t(rect.width) * rect.height);
  int count = 0;
  const std::vector<uint32_t> region = readRegion(*source, rect, false);
  for (int y = 0; y < rect.height; ++y) {
    const uint32_t* row = &region[size_t(y) * size_t(rect.width)];
    for (int x = 0; x < rect.width; ++x) {
      if (compareOp(op.view(), row[x] & mask, limit & mask)) {
        // Premultiplied even into an opaque bitmap, as Flash does.
        b->at(dx + x, dy + y) = BitmapDataObject::premultiply(color);
        ++count;
      } else if (copySource) {
        // Copied as stored, even into an opaque bitmap, as Flash does.
        b->at(dx + x, dy + y) = row[x];
      }
    }
  }
  return Value::number(count);
}

// compare(other): 0 when equal, a bitmap of the differences otherwise; a
// negative code when they cannot be compared.
Value compare(NativeCall& call) {
  Machine& m = call.machine;
  BitmapDataObject* b = self(call);
  if (!b || call.count() < 1) return minusOne();
  BitmapDataObject* other = bitmapOf(call.arg(0));
  if (!other || other->disposed()) return Value::number(-2);
  if (b->width() != other->width()) return Value::number(-3);
  if (b->height() != other->height()) return Value::number(-4);
  if (b->pixels() == other->pixels()) return Value::number(0);
  BitmapDataObject* result = makeBitmap(m, b->proto(), b->width(), b->height(), true);
  if (!result) return Value();
  bool differ = false;
  chargePixels(m, int64_t(b->width()) * b->height());
  for (int y = 0; y < b->height(); ++y) {
    for (int x = 0; x < b->width(); ++x) {
      const uint32_t p = b->get(x, y), q = other->get(x, y);
      uint32_t out = 0;
      if ((p & 0xFFFFFF) != (q & 0xFFFFFF)) {
        out = pack(0xFF, (channel(p, 16) - channel(q, 16)) & 0xFF, (channel(p, 8) - channel(q, 8)) & 0xFF,
                   (channel(p, 0) - channel(q, 0)) & 0xFF);
      } else if (p != q) {
        out = pack((channel(p, 24) - channel(q, 24)) & 0xFF, 0xFF, 0xFF, 0xFF);
      }
      differ = differ || out != 0;
      result->put(x, y, out);
    }
  }
  if (!differ) return Value::number(0);
  return Value::object(result);
}

bool hasXY(Machine& m, Object* object) {
  return object && m.hasProperty(object, m.intern("x")) && m.hasProperty(object, m.intern("y"));
}

bool isRectangle(Machine& m, Object* object) {
  return m.hasProperty(object, m.intern("width")) || m.hasProperty(object, m.intern("height"));
}

// hitTest(firstPoint, firstAlphaThreshold, secondObject, secondPoint,
// secondAlphaThreshold): whether this bitmap, placed at firstPoint, has a
// pixel at least as opaque as the threshold under a point, in a
// rectangle, or where another bitmap has one. Arguments it cannot use
// give -2 (first point), -3 (second object) or -4 (second point).
Value hitTest(NativeCall& call) {
  Machine& m = call.machine;
  BitmapDataObject* b = self(call);
  if (!b || call.count() < 3) return minusOne();
  Object* first = call.arg(0).objectOrNull();
  if (!hasXY(m, first)) return Value::number(-2);
  int fx = 0, fy = 0;
  if (!readPoint(m, call.arg(0), fx, fy)) return Value();
  // Thresholds compare as signed numbers: one below zero passes anything.
  const int64_t firstThreshold = toInt(m, call.arg(1));
  Object* second = call.arg(2).objectOrNull();
  if (m.unwinding() || !second) return Value::number(-3);
  auto opaque = [](const BitmapDataObject& bitmap, int x, int y, int64_t limit) {
    return bitmap.contains(x, y) && int64_t(bitmap.at(x, y) >> 24) >= limit;
  };
  if (BitmapDataObject* other = dynamic_cast<BitmapDataObject*>(second)) {
    if (other->disposed()) return Value::number(-3);
    int sx = 0, sy = 0;
    if (call.count() > 3) {
      if (!hasXY(m, call.arg(3).objectOrNull())) return Value::number(-4);
      if (!readPoint(m, call.arg(3), sx, sy)) return Value();
    }
    const int64_t secondThreshold = call.count() > 4 ? toInt(m, call.arg(4)) : 1;
    if (m.unwinding()) return Value();
    const int x0 = std::max(fx, sx), y0 = std::max(fy, sy);
    const int x1 = int(std::min(int64_t(fx) + b->width(), int64_t(sx) + other->width()));
    const int y1 = int(std::min(int64_t(fy) + b->height(), int64_t(sy) + other->height()));
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        if (opaque(*b, x - fx, y - fy, firstThreshold) && opaque(*other, x - sx, y - sy, secondThreshold))
          return Value::boolean(true);
    return Value::boolean(false);
  }
  if (!hasXY(m, second)) return Value::number(-3);
  if (!isRectangle(m, second)) {
    int px = 0, py = 0;
    if (!readPoint(m, call.arg(2), px, py)) return Value();
    return Value::boolean(opaque(*b, px - fx, py - fy, firstThreshold));
  }
  Rect rect;
  if (!readRect(m, call.arg(2), rect)) return Value();
  rect.x -= fx;
  rect.y -= fy;
  if (!clipTo(*b, rect)) return Value::boolean(false);
  chargePixels(m, int64_t(rect.width) * rect.height);
  for (int y = rect.y; y < rect.y + rect.height; ++y)
    for (int x = rect.x; x < rect.x + rect.width; ++x)
      if (opaque(*b, x, y, firstThreshold)) return Value::boolean(true);
  return Value::boolean(false);
}

// getColorBoundsRect(mask, color, findColor): the smallest rectangle
// holding every pixel that matches color under mask (or, with findColor
// false, every one that does not). Flash matches a transparent bitmap's
// stored (premultiplied) pixels against the masked colour, and an opaque
// one's colour under the mask against the colour's own, alpha aside.
Value getColorBoundsRect(NativeCall& call) {
  Machine& m = call.machine;
  BitmapDataObject* b = self(call);
  if (!b || call.count() < 2) return minusOne();
  const uint32_t mask = toUint32(m.toNumber(call.arg(0)));
  const uint32_t color = toUint32(m.toNumber(call.arg(1)));
  const bool find = call.count() < 3 || m.toBoolean(call.arg(2));
  if (m.unwinding()) return Value();
  const bool transparent = b->transparent();
  const uint32_t pixelMask = transparent ? mask : mask & 0xFFFFFF;
  const uint32_t target = transparent ? color & mask : color & 0xFFFFFF;
  int x0 = b->width(), y0 = b->height(), x1 = -1, y1 = -1;
  chargePixels(m, int64_t(b->width()) * b->height());
  for (int y = 0; y < b->height(); ++y) {
    for (int x = 0; x < b->width(); ++x) {
      if (((b->at(x, y) & pixelMask) == target) != find) continue;
      x0 = std::min(x0, x);
      x1 = std::max(x1, x);
      y0 = std::min(y0, y);
      y1 = std::max(y1, y);
    }
  }
  if (x1 < 0) return makeRect(m, {});
  return makeRect(m, {x0, y0, x1 - x0 + 1, y1 - y0 + 1});
}

// scroll(dx, dy): the picture moves; what it uncovers keeps its pixels.
Value scroll(NativeCall& call) {
  Machine& m = call.machine;
  BitmapDataObject* b = self(call);
  if (!b || call.count() < 2) return minusOne();
  const int dx = toInt(m, call.arg(0)), dy = toInt(m, call.arg(1));
  if (m.unwinding()) return Value();
  const int w = b->width(), h = b->height();
  if (std::abs(int64_t(dx)) >= w || std::abs(int64_t(dy)) >= h) return Value();
  chargePixels(m, int64_t(w) * h);
  std::vector<uint32_t> before = b->pixels();
  for (int y = std::max(0, dy); y < std::min(h, h + dy); ++y)
    for (int x = std::max(0, dx); x < std::min(w, w + dx); ++x)
      b->at(x, y) = before[size_t(y - dy) * size_t(w) + size_t(x - dx)];
  return Value();
}

// paletteMap(source, rect, point, red, green, blue, alpha): each channel
// looks its value up in an array of colours (the channel is kept where
// no array is given), and the four results are added.
Value paletteMap(NativeCall& call) {
  Machine& m = call.machine;
  BitmapDataObject* b = self(call);
  if (!b || call.count() < 3) return minusOne();
  BitmapDataObject* source = bitmapOf(call.arg(0));
  Rect rect;
  int dx = 0, dy = 0;
  if (!source || source->disposed() || !readRect(m, call.arg(1), rect) || !readPoint(m, call.arg(2), dx, dy))
    return minusOne();
  // Tables in the order r, g, b, a.
  std::array<std::array<uint32_t, 256>, 4> tables;
  const int shifts[4] = {16, 8, 0, 24};
  for (int t = 0; t < 4; ++t) {
    Object* array = call.arg(3 + size_t(t)).objectOrNull();
    for (uint32_t i = 0; i < 256; ++i) {
      if (array) {
        tables[size_t(t)][i] = toUint32(m.toNumber(m.get(Value::object(array), m.intern(std::to_string(i)))));
        if (m.unwinding()) return Value();
      } else {
        tables[size_t(t)][i] = i << shifts[t];
      }
    }
  }
  if (!clipCopy(*source, rect, dx, dy, *b)) return Value();
  chargePixels(m, int64_t(rect.width) * rect.height);
  const std::vector<uint32_t> region = readRegion(*source, rect, true);
  for (int y = 0; y < rect.height; ++y) {
    const uint32_t* row = &region[size_t(y) * size_t(rect.width)];
    for (int x = 0; x < rect.width; ++x) {
      uint32_t sum = 0;
      for (int t = 0; t < 4; ++t) sum += tables[size_t(t)][channel(row[size_t(x)], shifts[t])];
      b->put(dx + x, dy + y, sum);
    }
  }
  return Value();
}

// Flash's random numbers for noise: the minimal standard generator
// (x' = 16807 x mod 2^31 - 1). A seed of zero or below starts from 1 - seed.
class ParkMiller {
public:
  explicit ParkMiller(int64_t seed) {
    seed %= kModulus;
    m_state = seed <= 0 ? 1 - seed : seed;
  }
  uint32_t next() {
    m_state = (m_state * 16807) % kModulus;
    return uint32_t(m_state);
  }

private:
  static constexpr int64_t kModulus = 2147483647;
  int64_t m_state;
};

// noise(seed, low, high, channels, grayScale): every pixel's chosen
// channels (one value for all three in gray) take random values from low
// to high (the generator's value modulo the range); the others are 0,
// alpha 255. It answers 0.
Value noise(NativeCall& call) {
  Machine& m = call.machine;
  BitmapDataObject* b = self(call);
  if (!b || call.count() < 1) return minusOne();
  const int seed = toInt(m, call.arg(0));
  const int low = call.count() > 1 ? std::clamp(toInt(m, call.arg(1)), 0, 255) : 0;
  const int high = call.count() > 2 ? std::clamp(toInt(m, call.arg(2)), 0, 255) : 255;
  const int channels = call.count() > 3 ? toInt(m, call.arg(3)) : kRed | kGreen | kBlue;
  const bool gray = m.toBoolean(call.arg(4));
  if (m.unwinding()) return Value();
  ParkMiller random(seed);
  const int range = high - low + 1;
  auto value = [&]() -> uint32_t {
    const uint32_t r = random.next();
    return range > 0 ? uint32_t(low) + r % uint32_t(range) : uint32_t(low);
  };
  chargePixels(m, int64_t(b->width()) * b->height());
  for (int y = 0; y < b->height(); ++y) {
    for (int x = 0; x < b->width(); ++x) {
      uint32_t red = 0, green = 0, blue = 0, alpha = 255;
      if (gray) {
        red = green = blue = value();
      } else {
        if (channels & kRed) red = value();
        if (channels & kGreen) green = value();
        if (channels & kBlue) blue = value();
      }
      if ((channels & kAlpha) && b->transparent()) alpha = value();
      b->put(x, y, pack(alpha, red, green, blue));
    }
  }
  return Value::number(0);
}

// What the engine cannot do yet: reported once, the call does nothing.
Value lacking(NativeCall& call, std::string_view name) {
  call.machine.lacks(ScriptHost::Missing::Method, name);
  return self(call) ? Value() : minusOne();
}

Value draw(NativeCall& call) { return lacking(call, "BitmapData.draw"); }
Value applyFilter(NativeCall& call) { return lacking(call, "BitmapData.applyFilter"); }
Value perlinNoise(NativeCall& call) { return lacking(call, "BitmapData.perlinNoise"); }
Value pixelDissolve(NativeCall& call) { return lacking(call, "BitmapData.pixelDissolve"); }

// generateFilterRect(rect, filter): the area a filter would cover; without
// filters that grow it, the rectangle itself.
Value generateFilterRect(NativeCall& call) {
  Machine& m = call.machine;
  BitmapDataObject* b = self(call);
  if (!b) return minusOne();
  Rect rect;
  if (!readRect(m, call.arg(0), rect)) return minusOne();
  return makeRect(m, rect);
}

// BitmapData.loadBitmap(linkageName): a new bitmap holding a copy of the
// library bitmap exported under that name; undefined when there is none.
Value loadBitmap(NativeCall& call) {
  Machine& m = call.machine;
  if (call.count() < 1) return Value();
  const String name = m.toString(call.arg(0));
  if (m.unwinding()) return Value();
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  if (!m.host().exportedBitmap(name.view(), width, height, pixels)) return Value();
  if (width <= 0 || height <= 0 || pixels.size() != size_t(width) * size_t(height)) return Value();
  // The function keeps BitmapData's prototype.
  BitmapDataObject* bitmap = makeBitmap(m, call.callee.data().objectOrNull(), width, height, true);
  if (!bitmap) return Value();
  bitmap->pixels() = std::move(pixels);
  return Value::object(bitmap);
}

// A package object inside parent (flash, flash.display), shared with the
// other classes of the flash package: made when it is not there yet. The
// flash object is shown from SWF 8 on.
Object* packageIn(Machine& m, Object* parent, std::string_view name, uint16_t flags) {
  String atom = m.intern(name);
  if (Property* property = parent->own(m.keyOf(atom)))
    if (Object* existing = property->value.objectOrNull()) return existing;
  Object* package = m.newObject();
  m.defineValue(parent, atom, Value::object(package), flags);
  return package;
}

}  // namespace

void installBitmapData(Machine& m) {
  if (m.version() < 8) return;
  Object* flash = packageIn(m, m.global(), "flash", PropertyFlag::DontEnum | PropertyFlag::Version8);
  Object* display = packageIn(m, flash, "display", PropertyFlag::DontEnum);
  FunctionObject* constructor = m.newNative(callAsFunction, construct);
  Object* proto = m.makePrototype(constructor);
  m.defineValue(display, "BitmapData", Value::object(constructor), PropertyFlag::DontEnum);
  defineAccessor(m, proto, "width", getWidth, nullptr, PropertyFlag::DontDelete);
  defineAccessor(m, proto, "height", getHeight, nullptr, PropertyFlag::DontDelete);
  defineAccessor(m, proto, "transparent", getTransparent, nullptr, PropertyFlag::DontDelete);
  defineAccessor(m, proto, "rectangle", getRectangle, nullptr, PropertyFlag::DontDelete);
  struct Method {
    const char* name;
    NativeFunction fn;
  };
  const Method methods[] = {
      {"getPixel", getPixel},
      {"getPixel32", getPixel32},
      {"setPixel", setPixel},
      {"setPixel32", setPixel32},
      {"fillRect", fillRect},
      {"clone", clone},
      {"dispose", dispose},
      {"floodFill", floodFill},
      {"copyPixels", copyPixels},
      {"copyChannel", copyChannel},
      {"colorTransform", colorTransform},
      {"merge", merge},
      {"threshold", threshold},
      {"compare", compare},
      {"hitTest", hitTest},
      {"getColorBoundsRect", getColorBoundsRect},
      {"scroll", scroll},
      {"paletteMap", paletteMap},
      {"draw", draw},
      {"applyFilter", applyFilter},
      {"generateFilterRect", generateFilterRect},
      {"noise", noise},
      {"perlinNoise", perlinNoise},
      {"pixelDissolve", pixelDissolve},
  };
  for (const Method& method : methods) m.defineMethod(proto, method.name, method.fn);
  m.defineMethod(constructor, "loadBitmap", loadBitmap)->data() = Value::object(proto);
  m.defineValue(constructor, "RED_CHANNEL", Value::number(kRed), 0);
  m.defineValue(constructor, "GREEN_CHANNEL", Value::number(kGreen), 0);
  m.defineValue(constructor, "BLUE_CHANNEL", Value::number(kBlue), 0);
  m.defineValue(constructor, "ALPHA_CHANNEL", Value::number(kAlpha), 0);
}

}  // namespace engine::script::builtins
