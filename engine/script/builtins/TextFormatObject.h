#pragma once

#include <array>
#include <string_view>

#include "engine/script/Object.h"

namespace engine::script {
class Machine;
}

namespace engine::script::builtins {

// A TextFormat: the fields scripts read and write through the getters and
// setters of TextFormat.prototype, kept here as script values (null for a
// field the format leaves alone).
class TextFormatObject : public Object {
public:
  // The fields in the order of the constructor's arguments, then the ones
  // it does not take.
  static constexpr std::array<std::string_view, 19> kFields = {
      "font",   "size",       "color",   "bold",        "italic",  "underline",     "url",
      "target", "align",      "leftMargin", "rightMargin", "indent", "leading",     "blockIndent",
      "tabStops", "bullet",   "kerning", "letterSpacing", "display"};

  explicit TextFormatObject(Object* proto);

  Value& field(size_t i) { return m_fields[i]; }
  const Value& field(size_t i) const { return m_fields[i]; }
  static int indexOf(std::string_view name);

  void trace(Tracer& tracer) const override;

private:
  std::array<Value, kFields.size()> m_fields;
};

// A new TextFormat with every field null but display ("block").
TextFormatObject* newTextFormat(Machine& m);
// The value a field takes from what a script writes (the conversions of
// TextFormat's setters and constructor).
Value textFormatValue(Machine& m, size_t field, const Value& value);

}  // namespace engine::script::builtins
