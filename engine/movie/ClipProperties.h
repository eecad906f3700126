#pragma once

#include <optional>
#include <string_view>

#include "engine/format/BasicRecords.h"
#include "engine/movie/DisplayObject.h"
#include "engine/script/Value.h"

namespace engine::movie {

// The display properties of an object that scripts read and write by name
// and that live in its transform and look: _x, _y, _xscale, _yscale,
// _rotation, _width, _height, _alpha, _visible. Names compare without
// case. Scales and rotation written by a script are kept as written (Flash
// reads back 370 % 360 = 10, not what the matrix rounds to); a placement of
// the timeline that sets the matrix starts them afresh from it.
std::optional<script::Value> getDisplayProperty(const DisplayObject& object, std::string_view name);
// False when the name is none of these. value is a primitive.
bool setDisplayProperty(DisplayObject& object, std::string_view name, const script::Value& value);

// A primitive value as the display properties read a number (the machine
// has turned objects into primitives already): strings by SWF 7 rules,
// undefined and null NaN.
double displayNumber(const script::Value& value);

// A matrix in doubles, for carrying bounds between spaces.
struct Affine {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  static Affine of(const format::Matrix& m) { return {m.a, m.b, m.c, m.d, double(m.tx), double(m.ty)}; }
  // This after o: o applies first.
  Affine operator*(const Affine& o) const;
  // False (and unchanged) when the matrix flattens space.
  bool invert();
};

// The box around the object's content (its shape's, text's or bitmap's,
// or for a clip what was drawn into it and its children's, each shape
// carried through its whole matrix), in twips of a space toSpace maps the
// object's own into; with or without the width of lines. Empty (all
// zero) when it has none.
format::Rect boundsIn(const DisplayObject& object, const Affine& toSpace, bool withStrokes);
// The same in the object's own coordinates, lines included.
format::Rect localBounds(const DisplayObject& object);
// The box around a rectangle carried through a matrix; empty stays empty.
format::Rect transformedBox(const format::Rect& r, const Affine& m);

}  // namespace engine::movie
