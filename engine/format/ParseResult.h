#pragma once

#include <optional>
#include <string>
#include <utility>

#include "engine/format/ByteReader.h"
#include "engine/format/Tag.h"

namespace engine::format {

// A parsed record, or the reason it could not be parsed. Errors from tag
// parsers name the tag, its offset, the field and what went wrong.
template <class T>
class ParseResult {
public:
  ParseResult(T value) : m_value(std::move(value)) {}
  static ParseResult failure(std::string error) {
    ParseResult r;
    r.m_error = std::move(error);
    return r;
  }

  bool ok() const { return m_value.has_value(); }
  explicit operator bool() const { return ok(); }
  T& value() { return *m_value; }
  const T& value() const { return *m_value; }
  T* operator->() { return &*m_value; }
  const T* operator->() const { return &*m_value; }
  T& operator*() { return *m_value; }
  const T& operator*() const { return *m_value; }
  const std::string& error() const { return m_error; }

private:
  ParseResult() = default;
  std::optional<T> m_value;
  std::string m_error;
};

// "PlaceObject2 at offset 120: field 'matrix' runs past the end of its data
// (offset 131)".
std::string describeTagError(const Tag& tag, const ByteReader& r);

// The usual end of a tag parser: the value when the reader is still fine,
// else the described error.
template <class T>
ParseResult<T> finishTag(const Tag& tag, const ByteReader& r, T&& value) {
  if (r.failed()) return ParseResult<T>::failure(describeTagError(tag, r));
  return ParseResult<T>(std::forward<T>(value));
}

}  // namespace engine::format
