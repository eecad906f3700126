// TextFormat: the character and paragraph format of text, as a bag of
// fields that text fields read (setTextFormat) and fill in
// (getTextFormat). The fields are getters and setters on the prototype;
// each format object keeps its values natively and has getTextExtent as
// an own method, as Flash gives it.

#include <algorithm>
#include <cmath>

#include "engine/script/ArrayObject.h"
#include "engine/script/Function.h"
#include "engine/script/Machine.h"
#include "engine/script/NumberText.h"
#include "engine/script/Utf8.h"
#include "engine/script/builtins/Install.h"
#include "engine/script/builtins/TextFormatObject.h"

namespace engine::script::builtins {

TextFormatObject::TextFormatObject(Object* proto) : Object(proto) {
  for (Value& v : m_fields) v = Value::null();
}

int TextFormatObject::indexOf(std::string_view name) {
  for (size_t i = 0; i < kFields.size(); ++i)
    if (kFields[i] == name) return int(i);
  return -1;
}

void TextFormatObject::trace(Tracer& tracer) const {
  Object::trace(tracer);
  for (const Value& v : m_fields) tracer.mark(v);
}

namespace {

enum class FieldType { Text, Integer, Color, Flag, Align, Stops };

FieldType typeOf(std::string_view name) {
  if (name == "font" || name == "url" || name == "target" || name == "display") return FieldType::Text;
  if (name == "color") return FieldType::Color;
  if (name == "bold" || name == "italic" || name == "underline" || name == "bullet" || name == "kerning")
    return FieldType::Flag;
  if (name == "align") return FieldType::Align;
  if (name == "tabStops") return FieldType::Stops;
  return FieldType::Integer;
}

Value getTextExtent(NativeCall& c);

TextFormatObject* self(NativeCall& c) { return dynamic_cast<TextFormatObject*>(c.thisObject()); }

Value getField(NativeCall& c) {
  TextFormatObject* format = self(c);
  if (!format) return Value();
  return format->field(size_t(c.callee.data().asNumber()));
}

Value setField(NativeCall& c) {
  TextFormatObject* format = self(c);
  if (!format) return Value();
  Machine& m = c.machine;
  const size_t i = size_t(c.callee.data().asNumber());
  const std::string_view name = TextFormatObject::kFields[i];
  Value v;
  if (typeOf(name) == FieldType::Integer && !c.arg(0).isNullish()) {
    // The setters round where the constructor cuts: SWF 8 rounds half to
    // even, older movies cut. Margins cannot go below 0, nor before SWF 8
    // the indents and leading. What is no number counts as 0, and the
    // result is a 32-bit integer.
    const double n = m.toNumber(c.arg(0));
    if (m.unwinding()) return Value();
    double rounded = toInt32(m.version() >= 8 && std::isfinite(n) ? std::nearbyint(n) : n);
    const bool margin = name == "leftMargin" || name == "rightMargin";
    const bool paragraph = name == "indent" || name == "leading" || name == "blockIndent";
    if (margin || (paragraph && m.version() < 8)) rounded = std::max(rounded, 0.0);
    v = Value::number(rounded);
  } else {
    v = textFormatValue(m, i, c.arg(0));
    if (m.unwinding()) return Value();
    // What is no alignment leaves the alignment as it was.
    if (typeOf(name) == FieldType::Align && v.isNull()) return Value();
  }
  format->field(i) = std::move(v);
  return Value();
}

Value construct(NativeCall& c) {
  Machine& m = c.machine;
  Object* proto = m.get(Value::object(&c.callee), m.names().prototype).objectOrNull();
  TextFormatObject* format = m.heap().make<TextFormatObject>(proto);
  format->field(TextFormatObject::indexOf("display")) = Value::string("block");
  m.defineMethod(format, "getTextExtent", getTextExtent);
  // new TextFormat(font, size, color, bold, italic, underline, url, target,
  // align, leftMargin, rightMargin, indent, leading)
  for (size_t i = 0; i < 13 && i < c.count(); ++i) {
    format->field(i) = textFormatValue(m, i, c.arg(i));
    if (m.unwinding()) return Value();
  }
  return Value::object(format);
}

// The size a text would take in this format, in pixels. The engine lays out
// device text with no font metrics of its own, so the figures are those of
// a plain proportional face at the format's size.
Value getTextExtent(NativeCall& c) {
  Machine& m = c.machine;
  TextFormatObject* format = self(c);
  if (!format) return Value();
  String text = m.toString(c.arg(0));
  if (m.unwinding()) return Value();
  const Value& sizeValue = format->field(size_t(TextFormatObject::indexOf("size")));
  const double size = sizeValue.isNumber() ? sizeValue.asNumber() : 12;
  const double width = std::round(double(text.size()) * size * 0.5);
  const double ascent = std::round(size * 0.9), descent = std::round(size * 0.22);
  Object* result = m.newObject();
  m.set(result, "ascent", Value::number(ascent));
  m.set(result, "descent", Value::number(descent));
  m.set(result, "width", Value::number(width));
  m.set(result, "height", Value::number(ascent + descent));
  m.set(result, "textFieldWidth", Value::number(width + 4));
  m.set(result, "textFieldHeight", Value::number(ascent + descent + 4));
  return Value::object(result);
}

}  // namespace

TextFormatObject* newTextFormat(Machine& m) {
  Value ctor = m.get(Value::object(m.global()), m.intern("TextFormat"));
  Object* proto = ctor.isObject() ? m.get(ctor, m.names().prototype).objectOrNull() : nullptr;
  TextFormatObject* format = m.heap().make<TextFormatObject>(proto ? proto : m.prototypes().object);
  format->field(size_t(TextFormatObject::indexOf("display"))) = Value::string("block");
  m.defineMethod(format, "getTextExtent", getTextExtent);
  return format;
}

Value textFormatValue(Machine& m, size_t field, const Value& value) {
  if (value.isNullish()) return Value::null();
  switch (typeOf(TextFormatObject::kFields[field])) {
    case FieldType::Text: return Value::string(m.toString(value));
    case FieldType::Flag: return Value::boolean(m.toBoolean(value));
    case FieldType::Color: return Value::number(toUint32(m.toNumber(value)));
    case FieldType::Integer: {
      const double n = m.toNumber(value);
      return std::isfinite(n) ? Value::number(std::trunc(n)) : Value::null();
    }
    case FieldType::Align: {
      String word = m.toString(value);
      std::string lower = toLowerText(word.view(), false);
      if (lower == "left" || lower == "right" || lower == "center" || lower == "justify")
        return Value::string(lower);
      return Value::null();
    }
    case FieldType::Stops: {
      // An array of numbers; anything else leaves no stops.
      Object* from = value.objectOrNull();
      auto* array = dynamic_cast<ArrayObject*>(from);
      if (!array) return Value::null();
      std::vector<Value> stops;
      for (const Value& v : array->elements()) {
        stops.push_back(Value::number(std::trunc(m.toNumber(v))));
        if (m.unwinding()) return Value::null();
      }
      return Value::object(m.newArray(stops));
    }
  }
  return Value::null();
}

void installTextFormat(Machine& m) {
  Object* proto = m.newObject();
  m.defineClass("TextFormat", nullptr, construct, proto);
  for (size_t i = 0; i < TextFormatObject::kFields.size(); ++i) {
    String atom = m.intern(TextFormatObject::kFields[i]);
    FunctionObject* getter = m.newNative(getField);
    FunctionObject* setter = m.newNative(setField);
    getter->data() = Value::number(double(i));
    setter->data() = Value::number(double(i));
    Property& p = proto->add(m.keyOf(atom), atom, Value(), PropertyFlag::Hidden);
    p.getter = getter;
    p.setter = setter;
  }
}

}  // namespace engine::script::builtins
