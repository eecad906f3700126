#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/script/Action.h"

namespace engine::script {

// Decodes the action records of one block (a DoAction body, a function
// body, a button's or clip event's actions) one at a time, bounds-checked.
// A record whose payload does not fit its block, or whose payload is
// malformed, stops decoding with an error naming the action and offset; the
// actions before it stay valid. Blocks end at an End action or at the end
// of their bytes.
class ActionDecoder {
public:
  explicit ActionDecoder(std::span<const uint8_t> code) : m_code(code) {}

  // Decodes the record at position() and steps past it. False at the end
  // of the block or on error (failed() tells which).
  bool next(Action& out);

  size_t position() const { return m_pos; }
  // Moves to a byte offset in the block, as a branch does; an offset past
  // the end leaves the decoder at its end.
  void seek(size_t offset);
  bool atEnd() const { return m_pos >= m_code.size(); }
  bool failed() const { return !m_error.empty(); }
  const std::string& error() const { return m_error; }
  std::span<const uint8_t> code() const { return m_code; }

private:
  bool decodePayload(Action& out);

  std::span<const uint8_t> m_code;
  size_t m_pos = 0;
  std::string m_error;
};

// Every record of a block in order, for tools and tests. On a broken record
// the list ends before it and error (when given) says why.
std::vector<Action> decodeActions(std::span<const uint8_t> code,
                                  std::string* error = nullptr);

}  // namespace engine::script
