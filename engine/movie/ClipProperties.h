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

// The object's bounds in its own coordinates, in twips: its shape's, text's
// or bitmap's, or for a clip its children's; empty (all zero) when it has
// none.
format::Rect localBounds(const DisplayObject& object);
// The same without the width of lines (getRect).
format::Rect localEdgeBounds(const DisplayObject& object);
// The box around a rectangle carried through a matrix; empty stays empty.
format::Rect transformedBounds(const format::Rect& r, const format::Matrix& m);

}  // namespace engine::movie
