// String: the wrapper class of strings and the methods every string value
// reaches through its prototype.
//
// Positions count UTF-16 units from SWF 6 on and bytes before (UnitText).
// Index arguments wrap like 32-bit integers (4294967297 is 1, NaN is 0),
// and each method has its own rules for negative and missing ones, which
// follow Flash's.

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "engine/script/Machine.h"
#include "engine/script/NumberText.h"
#include "engine/script/Utf8.h"
#include "engine/script/builtins/Install.h"

namespace engine::script::builtins {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

bool wideText(Machine& m) { return m.version() >= 6; }

// The text a method works on: the primitive of a string or of a String
// object, else what `this` converts to.
String selfText(NativeCall& c) {
  if (c.thisValue.isString()) return c.thisValue.asString();
  if (Object* self = c.thisObject(); self && self->kind() == ObjectKind::String && self->primitive().isString())
    return self->primitive().asString();
  return c.machine.toString(c.thisValue);
}

int64_t toIndex(Machine& m, const Value& value) { return toInt32(m.toNumber(value)); }

int64_t clampIndex(int64_t index, size_t size) { return std::clamp<int64_t>(index, 0, int64_t(size)); }

Value result(Machine& m, const UnitText& text, int64_t begin, int64_t end) {
  if (begin >= end) return Value::string(String());
  return m.makeString(text.slice(size_t(begin), size_t(end)));
}

Value charAt(NativeCall& c) {
  Machine& m = c.machine;
  String self = selfText(c);
  UnitText text(self.view(), wideText(m));
  int64_t i = toIndex(m, c.arg(0));
  if (i < 0 || i >= int64_t(text.size())) return Value::string(String());
  return result(m, text, i, i + 1);
}

Value charCodeAt(NativeCall& c) {
  Machine& m = c.machine;
  String self = selfText(c);
  UnitText text(self.view(), wideText(m));
  int64_t i = toIndex(m, c.arg(0));
  if (i < 0) return Value::number(kNaN);
  // Movies before SWF 6 read past the end as the string's terminating 0.
  if (i >= int64_t(text.size())) return Value::number(wideText(m) ? kNaN : 0);
  return Value::number(text.at(size_t(i)));
}

Value concat(NativeCall& c) {
  Machine& m = c.machine;
  std::string out(selfText(c).view());
  for (const Value& arg : c.args) {
    out.append(m.toString(arg).view());
    if (m.unwinding()) return Value();
    if (out.size() > ScriptLimits::kMaxStringLength) break;
  }
  return m.makeString(std::move(out));
}

// A unit of 0 ends the string, as Flash's strings end at a NUL.
Value fromCharCode(NativeCall& c) {
  Machine& m = c.machine;
  std::string out;
  for (const Value& arg : c.args) {
    uint32_t unit = uint32_t(toInt32(m.toNumber(arg))) & 0xFFFF;
    if (m.unwinding()) return Value();
    if (unit == 0) break;
    if (wideText(m)) {
      appendUtf8(out, unit);
    } else {
      out += char(unit & 0xFF);
    }
  }
  return m.makeString(std::move(out));
}

Value indexOf(NativeCall& c) {
  Machine& m = c.machine;
  if (c.count() == 0) return Value();
  String self = selfText(c);
  String needleText = m.toString(c.arg(0));
  UnitText text(self.view(), wideText(m));
  UnitText needle(needleText.view(), wideText(m));
  int64_t from = std::max<int64_t>(0, toIndex(m, c.arg(1)));
  if (from > int64_t(text.size())) return Value::number(-1);
  size_t at = text.find(needle, size_t(from));
  return Value::number(at == std::string_view::npos ? -1 : double(at));
}

Value lastIndexOf(NativeCall& c) {
  Machine& m = c.machine;
  if (c.count() == 0) return Value();
  String self = selfText(c);
  String needleText = m.toString(c.arg(0));
  UnitText text(self.view(), wideText(m));
  UnitText needle(needleText.view(), wideText(m));
  int64_t from = c.arg(1).isUndefined() ? int64_t(text.size()) : toIndex(m, c.arg(1));
  if (from < 0) return Value::number(-1);
  size_t at = text.findLast(needle, size_t(from));
  return Value::number(at == std::string_view::npos ? -1 : double(at));
}

// slice(begin, end): negative positions count from the end; a missing end
// is the end of the string.
Value slice(NativeCall& c) {
  Machine& m = c.machine;
  if (c.count() == 0) return Value();
  String self = selfText(c);
  UnitText text(self.view(), wideText(m));
  int64_t size = int64_t(text.size());
  auto position = [&](const Value& v) {
    int64_t i = toIndex(m, v);
    return clampIndex(i < 0 ? i + size : i, text.size());
  };
  int64_t begin = position(c.arg(0));
  int64_t end = c.arg(1).isUndefined() ? size : position(c.arg(1));
  return result(m, text, begin, end);
}

// substring(a, b): negative positions are 0 and the two are put in order.
Value substring(NativeCall& c) {
  Machine& m = c.machine;
  if (c.count() == 0) return Value();
  String self = selfText(c);
  UnitText text(self.view(), wideText(m));
  int64_t begin = clampIndex(toIndex(m, c.arg(0)), text.size());
  int64_t end = c.arg(1).isUndefined() ? int64_t(text.size()) : clampIndex(toIndex(m, c.arg(1)), text.size());
  if (begin > end) std::swap(begin, end);
  return result(m, text, begin, end);
}

// substr(start, length): a negative start counts from the end. A negative
// length is taken from the end too, and Flash then gives nothing when the
// cut would reach the last unit.
Value substr(NativeCall& c) {
  Machine& m = c.machine;
  if (c.count() == 0) return Value();
  String self = selfText(c);
  UnitText text(self.view(), wideText(m));
  int64_t size = int64_t(text.size());
  int64_t start = toIndex(m, c.arg(0));
  if (start < 0) start = std::max<int64_t>(0, start + size);
  start = std::min(start, size);
  int64_t length = c.arg(1).isUndefined() ? size : toIndex(m, c.arg(1));
  if (length < 0) {
    length += size;
    if (length < 0 || start + length >= size) return Value::string(String());
  }
  return result(m, text, start, start + std::min(length, size - start));
}

// split(separator, limit): a limit keeps that many elements (none when it
// is 0 or negative). From SWF 6 on an undefined separator gives the whole
// string in one element, whatever the limit, and an empty one gives each
// unit. Before, an undefined separator is a comma and an empty one gives
// the whole string.
Value split(NativeCall& c) {
  Machine& m = c.machine;
  String self = selfText(c);
  ArrayObject* array = m.newArray();
  auto& elements = array->elements();
  const bool wide = wideText(m);
  if (c.arg(0).isUndefined() && wide) {
    elements.push_back(Value::string(self));
    return Value::object(array);
  }
  size_t limit = ScriptLimits::kMaxArrayLength;
  if (!c.arg(1).isUndefined()) limit = size_t(std::clamp<int64_t>(toIndex(m, c.arg(1)), 0, int64_t(limit)));
  String separatorText = c.arg(0).isUndefined() ? String(",") : m.toString(c.arg(0));
  if (m.unwinding()) return Value::object(array);
  // SWF 5 splits by one character only: an empty separator gives the whole
  // text whatever the limit, a limit below one gives nothing, even for the
  // empty string, and a longer separator is never found.
  if (!wide) {
    if (separatorText.empty() || (limit > 0 && separatorText.view().size() > 1)) {
      elements.push_back(Value::string(self));
      return Value::object(array);
    }
    if (limit == 0) return Value::object(array);
  }
  // The empty string split by a separator is one empty string, whatever
  // the limit ("".split("") is empty).
  if (self.empty() && !separatorText.empty()) {
    elements.push_back(Value::string(self));
    return Value::object(array);
  }
  if (limit == 0) return Value::object(array);
  UnitText text(self.view(), wide);
  UnitText separator(separatorText.view(), wide);
  if (separator.size() == 0 && !wide) {
    elements.push_back(Value::string(self));
    return Value::object(array);
  }
  if (separator.size() == 0) {
    for (size_t i = 0; i < text.size() && elements.size() < limit; ++i)
      elements.push_back(Value::string(String(text.slice(i, i + 1))));
    return Value::object(array);
  }
  size_t from = 0;
  while (elements.size() < limit) {
    size_t at = text.find(separator, from);
    if (at == std::string_view::npos) {
      elements.push_back(Value::string(String(text.slice(from, text.size()))));
      break;
    }
    elements.push_back(Value::string(String(text.slice(from, at))));
    from = at + separator.size();
  }
  return Value::object(array);
}

Value toUpperCase(NativeCall& c) {
  Machine& m = c.machine;
  return m.makeString(toUpperText(selfText(c).view(), wideText(m)));
}

Value toLowerCase(NativeCall& c) {
  Machine& m = c.machine;
  return m.makeString(toLowerText(selfText(c).view(), wideText(m)));
}

// toString and valueOf give a String object's text; moved onto any other
// object they give that object's text ("[type Function]" on a function).
// An object whose own toString is this one (String.prototype itself, when
// a comparison asks it for its value) reads as its type's name instead of
// asking itself again without end.
Value valueOf(NativeCall& c) {
  if (c.thisValue.isString()) return c.thisValue;
  Object* self = c.thisObject();
  if (self && self->kind() == ObjectKind::String) return self->primitive();
  if (!self) return Value();
  Value method;
  c.machine.lookup(self, c.machine.intern("toString"), method);
  if (c.machine.unwinding()) return Value();
  Object* found = method.objectOrNull();
  if (found && found->kind() == ObjectKind::Function && static_cast<FunctionObject*>(found)->native() == &valueOf)
    return Value::string(String(self->kind() == ObjectKind::Function ? "[type Function]" : "[type Object]"));
  String text = c.machine.toString(c.thisValue);
  if (c.machine.unwinding()) return Value();
  return Value::string(text);
}

Value stringCall(NativeCall& c) {
  Machine& m = c.machine;
  if (c.count() == 0) return Value::string(String());
  return Value::string(m.toString(c.arg(0)));
}

// new String(x): a String object holding x as a string, with the prototype
// of the class new was given (a subclass's, when it is one).
Value stringConstruct(NativeCall& c) {
  Machine& m = c.machine;
  String text = c.count() == 0 ? String() : m.toString(c.arg(0));
  if (m.unwinding()) return Value();
  Object* proto = m.get(Value::object(&c.callee), m.intern("prototype")).objectOrNull();
  Object* wrapper = m.heap().make<Object>(proto, ObjectKind::String);
  if (Object* made = c.thisObject())
    for (const Property& p : made->properties()) wrapper->add(m.keyOf(p.name), p.name, p.value, p.flags);
  wrapper->setPrimitive(Value::string(text));
  size_t length = m.version() >= 6 ? utf16Length(text.view()) : text.size();
  m.defineValue(wrapper, "length", Value::number(double(length)));
  return Value::object(wrapper);
}

}  // namespace

void installString(Machine& m) {
  Object* proto = m.newObject();
  m.prototypes().string = proto;
  FunctionObject* constructor = m.defineClass("String", stringCall, stringConstruct, proto);
  m.defineMethod(constructor, "fromCharCode", fromCharCode);
  m.defineMethod(proto, "valueOf", valueOf);
  m.defineMethod(proto, "toString", valueOf);
  m.defineMethod(proto, "toUpperCase", toUpperCase);
  m.defineMethod(proto, "toLowerCase", toLowerCase);
  m.defineMethod(proto, "charAt", charAt);
  m.defineMethod(proto, "charCodeAt", charCodeAt);
  m.defineMethod(proto, "concat", concat);
  m.defineMethod(proto, "indexOf", indexOf);
  m.defineMethod(proto, "lastIndexOf", lastIndexOf);
  m.defineMethod(proto, "slice", slice);
  m.defineMethod(proto, "substring", substring);
  m.defineMethod(proto, "split", split);
  m.defineMethod(proto, "substr", substr);
}

}  // namespace engine::script::builtins
