// TextField: the script side of edit text. A field's script object is the
// clip object the machine keeps for every named display object; its text
// properties are getters and setters on TextField.prototype that convert
// what a script writes and hand it to the host, which keeps the field.
// MovieClip.createTextField lives here too, as it makes fields.

#include <cmath>
#include <limits>

#include "engine/script/Function.h"
#include "engine/script/Machine.h"
#include "engine/script/NumberText.h"
#include "engine/script/builtins/Install.h"
#include "engine/script/builtins/TextFormatObject.h"

namespace engine::script::builtins {

namespace {

// How a property takes what a script writes.
enum class Kind : uint8_t { Text, Flag, Number, AutoSize, Word, Optional, MaxChars, ReadOnly };

struct PropertyEntry {
  const char* name;
  Kind kind;
  uint16_t flags;
};

constexpr uint16_t kAll = PropertyFlag::Hidden;
constexpr uint16_t kFrom6 = PropertyFlag::Hidden | PropertyFlag::Version6;
constexpr uint16_t kFrom7 = PropertyFlag::Hidden | PropertyFlag::Version7;
constexpr uint16_t kFrom8 = PropertyFlag::Hidden | PropertyFlag::Version8;

constexpr PropertyEntry kProperties[] = {
    {"text", Kind::Text, kAll},
    {"htmlText", Kind::Text, kAll},
    {"html", Kind::Flag, kAll},
    {"length", Kind::ReadOnly, kAll},
    {"textColor", Kind::Number, kAll},
    {"background", Kind::Flag, kAll},
    {"backgroundColor", Kind::Number, kAll},
    {"border", Kind::Flag, kAll},
    {"borderColor", Kind::Number, kAll},
    {"autoSize", Kind::AutoSize, kAll},
    {"wordWrap", Kind::Flag, kAll},
    {"multiline", Kind::Flag, kAll},
    {"selectable", Kind::Flag, kAll},
    {"type", Kind::Word, kAll},
    {"maxChars", Kind::MaxChars, kAll},
    {"restrict", Kind::Optional, kAll},
    {"password", Kind::Flag, kAll},
    {"embedFonts", Kind::Flag, kAll},
    {"variable", Kind::Optional, kAll},
    {"condenseWhite", Kind::Flag, kAll},
    {"scroll", Kind::Number, kAll},
    {"hscroll", Kind::Number, kAll},
    {"maxscroll", Kind::ReadOnly, kAll},
    {"maxhscroll", Kind::ReadOnly, kAll},
    {"bottomScroll", Kind::ReadOnly, kAll},
    {"textWidth", Kind::ReadOnly, kAll},
    {"textHeight", Kind::ReadOnly, kAll},
    {"antiAliasType", Kind::Word, kFrom8},
};

ClipRef self(NativeCall& c) { return c.machine.clipOf(c.thisValue); }

Value getProperty(NativeCall& c) {
  ClipRef field = self(c);
  if (!field) return Value();
  const PropertyEntry& entry = kProperties[size_t(c.callee.data().asNumber())];
  std::optional<Value> value = c.machine.host().getProperty(field, entry.name);
  return value ? *value : Value();
}

Value setProperty(NativeCall& c) {
  Machine& m = c.machine;
  ClipRef field = self(c);
  if (!field) return Value();
  const PropertyEntry& entry = kProperties[size_t(c.callee.data().asNumber())];
  const Value& in = c.arg(0);
  Value value;
  switch (entry.kind) {
    case Kind::Text:
    case Kind::Word: value = Value::string(m.toString(in)); break;
    case Kind::Flag: value = Value::boolean(m.toBoolean(in)); break;
    case Kind::Number: value = Value::number(m.toNumber(in)); break;
    case Kind::AutoSize: value = in.isBoolean() ? in : Value::string(m.toString(in)); break;
    case Kind::Optional: value = in.isNullish() ? Value::null() : Value::string(m.toString(in)); break;
    case Kind::MaxChars: value = in.isNullish() ? Value::null() : Value::number(m.toNumber(in)); break;
    case Kind::ReadOnly: return Value();
  }
  if (m.unwinding()) return Value();
  m.host().setProperty(field, entry.name, value);
  return Value();
}

// The format of the field's text (or, for getNewTextFormat, of text to
// come) as a new TextFormat.
Value formatOf(NativeCall& c, const char* prefix) {
  Machine& m = c.machine;
  ClipRef field = self(c);
  if (!field) return Value();
  TextFormatObject* format = newTextFormat(m);
  for (size_t i = 0; i < TextFormatObject::kFields.size(); ++i) {
    std::string name = std::string(prefix) + std::string(TextFormatObject::kFields[i]);
    std::optional<Value> value = m.host().getProperty(field, name);
    if (!value) continue;
    if (TextFormatObject::kFields[i] == "tabStops") {
      // Kept as "a,b,c"; scripts get an array, or null for none.
      std::string_view text = value->isString() ? value->asString().view() : std::string_view();
      if (text.empty()) {
        format->field(i) = Value::null();
        continue;
      }
      std::vector<Value> stops;
      size_t start = 0;
      while (start <= text.size()) {
        size_t end = text.find(',', start);
        if (end == std::string_view::npos) end = text.size();
        stops.push_back(Value::number(stringToNumber(text.substr(start, end - start), 7)));
        start = end + 1;
      }
      format->field(i) = Value::object(m.newArray(stops));
      continue;
    }
    format->field(i) = *value;
  }
  return Value::object(format);
}

// Writes the fields a format sets (those not null) to the field.
void applyFormat(Machine& m, ClipRef field, const Value& formatValue, const char* prefix) {
  auto* format = dynamic_cast<TextFormatObject*>(formatValue.objectOrNull());
  if (!format) return;
  for (size_t i = 0; i < TextFormatObject::kFields.size(); ++i) {
    Value value = format->field(i);
    if (value.isNull()) continue;
    if (TextFormatObject::kFields[i] == "tabStops") {
      std::string text;
      if (auto* stops = dynamic_cast<ArrayObject*>(value.objectOrNull())) {
        for (const Value& v : stops->elements()) {
          if (!text.empty()) text += ',';
          text += numberToString(v.isNumber() ? v.asNumber() : 0);
        }
      }
      value = Value::string(text);
    }
    m.host().setProperty(field, std::string(prefix) + std::string(TextFormatObject::kFields[i]), value);
  }
}

Value getTextFormat(NativeCall& c) { return formatOf(c, "format."); }
Value getNewTextFormat(NativeCall& c) { return formatOf(c, "newFormat."); }

// setTextFormat(format), (index, format) or (begin, end, format): this
// engine keeps one format per field, so every form formats the whole text.
Value setTextFormat(NativeCall& c) {
  ClipRef field = self(c);
  if (!field || c.count() == 0) return Value();
  // No characters, nothing to format.
  std::optional<Value> length = c.machine.host().getProperty(field, "length");
  if (!length || !length->isNumber() || length->asNumber() <= 0) return Value();
  applyFormat(c.machine, field, c.arg(c.count() >= 3 ? 2 : c.count() - 1), "format.");
  return Value();
}

Value setNewTextFormat(NativeCall& c) {
  if (ClipRef field = self(c); field && c.count() > 0) applyFormat(c.machine, field, c.arg(0), "newFormat.");
  return Value();
}

// replaceText(begin, end, text): the characters begin..end give way to
// text. Indices count characters (UTF-16 units from SWF 6).
Value replaceText(NativeCall& c) {
  Machine& m = c.machine;
  ClipRef field = self(c);
  if (!field || c.count() < 3) return Value();
  std::optional<Value> current = m.host().getProperty(field, "text");
  if (!current || !current->isString()) return Value();
  const double begin = m.toNumber(c.arg(0)), end = m.toNumber(c.arg(1));
  String with = m.toString(c.arg(2));
  if (m.unwinding() || !(begin >= 0) || !(end >= begin)) return Value();
  const std::string_view text = current->asString().view();
  // Byte offsets of the character indices, clamped to the text.
  auto offsetOf = [&](double index) {
    size_t i = 0, n = 0;
    while (i < text.size() && double(n) < index) {
      uint8_t b = uint8_t(text[i]);
      i += b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
      ++n;
    }
    return std::min(i, text.size());
  };
  const size_t from = offsetOf(begin), to = offsetOf(end);
  std::string result(text.substr(0, from));
  result += with.view();
  result += text.substr(to);
  Value made = m.makeString(std::move(result));
  if (m.unwinding()) return Value();
  m.host().setProperty(field, "text", made);
  return Value();
}

// No selection reaches a saver's movie: replaceSel puts the text where the
// caret rests, at the end of the field's text.
Value replaceSel(NativeCall& c) {
  Machine& m = c.machine;
  ClipRef field = self(c);
  if (!field || c.count() == 0) return Value();
  std::optional<Value> current = m.host().getProperty(field, "text");
  String with = m.toString(c.arg(0));
  if (m.unwinding() || !current || !current->isString()) return Value();
  Value made = m.makeString(current->asString().str() + std::string(with.view()));
  if (!m.unwinding()) m.host().setProperty(field, "text", made);
  return Value();
}

Value getDepth(NativeCall& c) {
  ClipRef field = self(c);
  std::optional<int> depth = field ? c.machine.host().depthOf(field) : std::nullopt;
  return depth ? Value::number(double(*depth) - ScriptHost::kScriptDepthOffset) : Value();
}

Value removeTextField(NativeCall& c) {
  if (ClipRef field = self(c)) c.machine.host().removeClip(field);
  return Value();
}

// Device fonts are not listed: a saver draws with embedded fonts only.
Value getFontList(NativeCall& c) { return Value::object(c.machine.newArray()); }

// createTextField(name, depth, x, y, width, height): Flash 8 returns the
// field; earlier players return nothing. The place and size are whole
// pixels (a number that is none counts as 0).
Value createTextField(NativeCall& c) {
  Machine& m = c.machine;
  ClipRef parent = m.clipOf(c.thisValue);
  if (!parent || c.count() < 6) return Value();
  String name = m.toString(c.arg(0));
  double numbers[5];
  for (size_t i = 0; i < 5; ++i) {
    numbers[i] = m.toNumber(c.arg(i + 1));
    if (m.unwinding()) return Value();
  }
  const int64_t depth = int64_t(toInt32(numbers[0])) + ScriptHost::kScriptDepthOffset;
  if (depth > std::numeric_limits<int>::max()) return Value();
  for (double& n : numbers) n = toInt32(n);
  ClipRef made = m.host().createTextField(parent, name.view(), int(depth), numbers[1], numbers[2], numbers[3],
                                          numbers[4]);
  if (!made || m.version() < 8) return Value();
  Object* object = m.clipObject(made);
  return object ? Value::object(object) : Value();
}

}  // namespace

void installTextField(Machine& m) {
  Object* proto = m.newObject();
  m.prototypes().textField = proto;
  FunctionObject* ctor = m.defineClass("TextField", nullptr, nullptr, proto);
  // Before SWF 6 the class is there but shows no prototype.
  if (Property* p = ctor->own(m.keyOf(m.names().prototype))) p->flags |= PropertyFlag::Version6;
  m.defineMethod(ctor, "getFontList", getFontList);
  for (size_t i = 0; i < std::size(kProperties); ++i) {
    const PropertyEntry& entry = kProperties[i];
    String atom = m.intern(entry.name);
    FunctionObject* getter = m.newNative(getProperty);
    getter->data() = Value::number(double(i));
    FunctionObject* setter = m.newNative(setProperty);
    setter->data() = Value::number(double(i));
    Property& p = proto->add(m.keyOf(atom), atom, Value(), entry.flags);
    p.getter = getter;
    p.setter = setter;
  }
  m.defineMethod(proto, "getTextFormat", getTextFormat, kFrom6);
  m.defineMethod(proto, "setTextFormat", setTextFormat, kFrom6);
  m.defineMethod(proto, "getNewTextFormat", getNewTextFormat, kFrom6);
  m.defineMethod(proto, "setNewTextFormat", setNewTextFormat, kFrom6);
  m.defineMethod(proto, "replaceSel", replaceSel, kFrom6);
  m.defineMethod(proto, "replaceText", replaceText, kFrom7);
  m.defineMethod(proto, "getDepth", getDepth, kFrom6);
  m.defineMethod(proto, "removeTextField", removeTextField, kFrom6);
  // Fields broadcast onChanged and onScroller to their listeners.
  Value broadcaster = m.get(Value::object(m.global()), m.intern("AsBroadcaster"));
  for (const char* name : {"addListener", "removeListener", "broadcastMessage"}) {
    Value method = m.get(broadcaster, m.intern(name));
    if (method.isObject()) m.defineValue(proto, name, method, kFrom6);
  }
  if (Object* clipProto = m.prototypes().movieClip)
    m.defineMethod(clipProto, "createTextField", createTextField);
}

}  // namespace engine::script::builtins
