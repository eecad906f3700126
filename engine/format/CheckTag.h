#pragma once

#include <string>
#include <vector>

#include "engine/format/Tag.h"
#include "engine/format/TagStream.h"

namespace engine::format {

// Parses a tag with the reader its code calls for and returns the error,
// or "" when it parsed (or is a tag this reader leaves to others, such as
// ShowFrame, End and unknown codes). For tools, tests and the fuzz target;
// the movie loader parses each tag itself.
std::string checkTag(const Tag& tag);

// Everything wrong with a tag stream: the error of every tag that fails to
// parse, walking into sprites (to a fixed depth), and the stream's own
// error if it stops early.
std::vector<std::string> checkTags(TagStream stream);

}  // namespace engine::format
