/*
 * Formats a failed tag parse as tag name and offset, then the field if one is set, then the
 * reader's error and its offset.
 */
#include "engine/format/ParseResult.h"

namespace engine::format {

std::string describeTagError(const Tag& tag, const ByteReader& r) {
  std::string s = std::string(tag.name()) + " at offset " + std::to_string(tag.offset) + ": ";
  if (*r.errorField()) s += "field '" + std::string(r.errorField()) + "' ";
  s += r.error();
  s += " (offset " + std::to_string(r.errorOffset()) + ")";
  return s;
}

}  // namespace engine::format
