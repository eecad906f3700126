#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "engine/format/Tag.h"

namespace engine::format {

// Walks a sequence of tags (a movie's, or a sprite's nested one) without
// copying: each Tag is a header plus a view of exactly its body. The End tag
// is returned like any other and ends the walk; data that ends without one
// also ends it cleanly. A tag whose declared length runs past the data
// stops the walk with an error naming it.
class TagStream {
public:
  TagStream() = default;
  // baseOffset is the file offset of data[0].
  TagStream(std::span<const uint8_t> data, uint64_t baseOffset, uint8_t version);

  // The next tag, or false at the end or on an error.
  bool next(Tag& tag);

  bool failed() const { return !m_error.empty(); }
  const std::string& error() const { return m_error; }
  // True once the walk is over: End tag, end of data or error.
  bool finished() const { return m_finished; }
  bool sawEndTag() const { return m_sawEnd; }
  // File offset of the next tag header.
  uint64_t offset() const { return m_base + m_pos; }
  uint8_t version() const { return m_version; }

private:
  std::span<const uint8_t> m_data;
  uint64_t m_base = 0;
  size_t m_pos = 0;
  uint8_t m_version = 0;
  bool m_finished = false;
  bool m_sawEnd = false;
  std::string m_error;
};

}  // namespace engine::format
