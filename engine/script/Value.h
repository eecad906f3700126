#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace engine::script {

// A reference to a movie clip, resolved by the host each time it is used:
// the clip may have been removed since the reference was made. id 0 is no
// clip.
struct ClipRef {
  uint32_t id = 0;
  explicit operator bool() const { return id != 0; }
  friend bool operator==(ClipRef, ClipRef) = default;
};

// A value of the AVM1 machine. The object kinds (objects, functions,
// arrays) join as the machine grows; a movie clip is held by reference.
class Value {
public:
  enum class Kind : uint8_t { Undefined, Null, Boolean, Number, String, Clip };

  Value() = default;
  static Value undefined() { return Value(); }
  static Value null() { return Value(Null{}); }
  static Value boolean(bool b) { return Value(b); }
  static Value number(double d) { return Value(d); }
  static Value string(std::string s) { return Value(std::move(s)); }
  static Value clip(ClipRef c) { return Value(c); }

  Kind kind() const { return static_cast<Kind>(m_data.index()); }
  bool isUndefined() const { return kind() == Kind::Undefined; }
  bool isNull() const { return kind() == Kind::Null; }
  bool isBoolean() const { return kind() == Kind::Boolean; }
  bool isNumber() const { return kind() == Kind::Number; }
  bool isString() const { return kind() == Kind::String; }
  bool isClip() const { return kind() == Kind::Clip; }

  // The stored payload; call only for the matching kind.
  bool asBoolean() const { return std::get<bool>(m_data); }
  double asNumber() const { return std::get<double>(m_data); }
  const std::string& asString() const { return std::get<std::string>(m_data); }
  ClipRef asClip() const { return std::get<ClipRef>(m_data); }

  // Conversions by the rules of the movie's SWF version. Clips convert
  // through the host (their path), so these treat them as opaque: a clip
  // is true, NaN, and "" here.
  double toNumber(int swfVersion) const;
  bool toBoolean(int swfVersion) const;
  std::string toString(int swfVersion) const;

  // Flash's text for a number: integers without a point, otherwise up to
  // 15 significant digits; exponent form below 1e-5 and from 1e15 on.
  static std::string numberToString(double value);
  // The number a string stands for, by the SWF 5+ rules (NaN when it is
  // not one): leading white space, optional sign, decimal or "0x" hex.
  static double stringToNumber(std::string_view text, int swfVersion);

  friend bool operator==(const Value&, const Value&) = default;

private:
  struct Null {
    friend bool operator==(Null, Null) = default;
  };
  explicit Value(Null n) : m_data(n) {}
  explicit Value(bool b) : m_data(b) {}
  explicit Value(double d) : m_data(d) {}
  explicit Value(std::string s) : m_data(std::move(s)) {}
  explicit Value(ClipRef c) : m_data(c) {}

  // Index order matches Kind.
  std::variant<std::monostate, Null, bool, double, std::string, ClipRef> m_data;
};

}  // namespace engine::script
