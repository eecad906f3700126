#pragma once

#include <string>

#include "engine/format/Tag.h"

namespace engine::format {

// Parses a tag with the reader its code calls for and returns the error,
// or "" when it parsed (or is a tag this reader leaves to others, such as
// ShowFrame, End and unknown codes). For tools, tests and the fuzz target;
// the movie loader parses each tag itself.
std::string checkTag(const Tag& tag);

}  // namespace engine::format
