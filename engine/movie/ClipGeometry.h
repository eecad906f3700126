#pragma once

#include "engine/format/BasicRecords.h"
#include "engine/format/ShapeTags.h"
#include "engine/movie/ClipProperties.h"

namespace engine::movie {

class DisplayObject;

// Geometry of display objects for scripts: hit tests against the shapes
// themselves and the matrices between spaces.

// Whether a point (twips, in the shape's space) lies in one of the
// shape's fills, by its winding rule, or on one of its lines.
bool shapeContains(const format::Shape& shape, double x, double y);

// Whether a point in the object's parent space hits the object's shapes
// (its own, its children's, what was drawn into it), masks honoured.
bool objectContains(const DisplayObject& object, double x, double y);

// The object's matrix to the stage, through its parents.
Affine stageMatrixOf(const DisplayObject& object);

}  // namespace engine::movie
