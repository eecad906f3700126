// flash.external.ExternalInterface: calls between a movie and the program
// that hosts it. A screen saver hosts no script container, so the
// interface is not available: addCallback is refused and call() answers
// null. The helpers that turn values into the interface's XML form work
// as in Flash, since movies use them on their own.

#include <string>

#include "engine/script/Machine.h"
#include "engine/script/ScriptLimits.h"
#include "engine/script/builtins/GeomSupport.h"
#include "engine/script/builtins/Install.h"

namespace engine::script::builtins {

namespace {

Value nothing(NativeCall&) { return Value(); }
Value refused(NativeCall&) { return Value::boolean(false); }
Value noAnswer(NativeCall&) { return Value::null(); }

std::string escapeXml(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out += c;
    }
  }
  return out;
}

// Only the five entities, spelled in lower case, are decoded.
std::string unescapeXml(std::string_view text) {
  static constexpr std::pair<std::string_view, char> kEntities[] = {
      {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
  std::string out;
  for (size_t i = 0; i < text.size();) {
    bool matched = false;
    if (text[i] == '&')
      for (const auto& [entity, c] : kEntities)
        if (text.substr(i, entity.size()) == entity) {
          out += c;
          i += entity.size();
          matched = true;
          break;
        }
    if (!matched) out += text[i++];
  }
  return out;
}

// The text functions answer null for an empty string.
Value escapeXmlFn(NativeCall& call) {
  if (call.count() == 0) return Value::null();
  std::string text = call.machine.toStdString(call.arg(0));
  if (call.machine.unwinding() || text.empty()) return Value::null();
  return call.machine.makeString(escapeXml(text));
}

Value unescapeXmlFn(NativeCall& call) {
  if (call.count() == 0) return Value::null();
  std::string text = call.machine.toStdString(call.arg(0));
  if (call.machine.unwinding() || text.empty()) return Value::null();
  return call.machine.makeString(unescapeXml(text));
}

// Serialisation into the interface's XML. The text grows with what a
// script built, so it stops (leaving the machine aborting) past the string
// limit; depth is bounded as every nested call is.
class XmlWriter {
public:
  explicit XmlWriter(Machine& m) : m_m(m) {}

  bool failed() const { return m_failed || m_m.unwinding(); }
  std::string& text() { return m_text; }

  void add(std::string_view s) {
    if (m_text.size() + s.size() > ScriptLimits::kMaxStringLength) m_failed = true;
    if (!m_failed) m_text += s;
  }

  void value(const Value& v, int depth) {
    if (failed()) return;
    if (depth > ScriptLimits::kMaxCallDepth) {
      m_failed = true;
      return;
    }
    if (v.isUndefined()) return add("<undefined/>");
    if (v.isNull()) return add("<null/>");
    if (v.isBoolean()) return add(v.asBoolean() ? "<true/>" : "<false/>");
    if (v.isNumber()) {
      add("<number>");
      add(m_m.toStdString(v));
      return add("</number>");
    }
    if (v.isString()) {
      add("<string>");
      add(v.asString().view().empty() ? "null" : escapeXml(v.asString().view()));
      return add("</string>");
    }
    Object* object = v.objectOrNull();
    if (!object || object->kind() == ObjectKind::Function) return add("<null/>");
    // Anything with a length is written as an array.
    if (!m_m.get(v, m_m.intern("length")).isUndefined()) return array(v, depth);
    objectBody(v, depth);
  }

  // Strings have elements too (undefined ones, as many as characters).
  static bool hasElements(const Value& v) {
    if (v.isUndefined() || v.isNull()) return false;
    Object* object = v.objectOrNull();
    return !object || object->kind() != ObjectKind::Function;
  }

  int length(const Value& v) {
    double n = m_m.toNumber(m_m.get(v, m_m.intern("length")));
    if (!(n > 0)) return 0;
    return n > double(ScriptLimits::kMaxArrayLength) ? int(ScriptLimits::kMaxArrayLength) : int(n);
  }

  void array(const Value& v, int depth) {
    add("<array>");
    if (hasElements(v)) {
      int n = length(v);
      for (int i = 0; i < n && !failed(); ++i) {
        std::string index = std::to_string(i);
        add("<property id=\"" + index + "\">");
        value(m_m.get(v, m_m.intern(index)), depth + 1);
        add("</property>");
      }
    }
    add("</array>");
  }

  void arguments(const Value& v, int depth) {
    add("<arguments>");
    if (hasElements(v)) {
      int n = length(v);
      // The first element is the function's name, not an argument.
      for (int i = 1; i < n && !failed(); ++i) value(m_m.get(v, m_m.intern(std::to_string(i))), depth + 1);
    }
    add("</arguments>");
  }

  void objectBody(const Value& v, int depth) {
    add("<object>");
    if (v.isObject() && v.objectOrNull()->kind() != ObjectKind::Function) {
      std::vector<String> names;
      m_m.enumerate(v.objectOrNull(), names);
      // In the order the properties were made: enumeration lists the
      // newest first.
      for (auto it = names.rbegin(); it != names.rend(); ++it) {
        const String& name = *it;
        if (failed()) break;
        add("<property id=\"" + std::string(name.view()) + "\">");
        value(m_m.get(v, name), depth + 1);
        add("</property>");
      }
    }
    add("</object>");
  }

private:
  Machine& m_m;
  std::string m_text;
  bool m_failed = false;
};

template <void (XmlWriter::*Write)(const Value&, int)>
Value writeXml(NativeCall& call) {
  XmlWriter writer(call.machine);
  (writer.*Write)(call.arg(0), 0);
  if (writer.failed()) return Value();
  return call.machine.makeString(std::move(writer.text()));
}

}  // namespace

void installExternalInterface(Machine& m) {
  Object* package = packageAt(m, "flash.external");
  Object* proto = m.newObject();
  FunctionObject* ei = defineClassIn(m, package, "ExternalInterface", nothing, nothing, proto);
  // A movie older than SWF 8 that reaches the class sees its members as
  // undefined, though they are there.
  const uint16_t since8 = PropertyFlag::Hidden | PropertyFlag::Version8;
  m.defineValue(ei, "available", Value::boolean(false), since8 | PropertyFlag::ReadOnly);
  m.defineMethod(ei, "addCallback", refused, since8);
  m.defineMethod(ei, "call", noAnswer, since8);
  m.defineMethod(ei, "_escapeXML", escapeXmlFn, since8);
  m.defineMethod(ei, "_unescapeXML", unescapeXmlFn, since8);
  m.defineMethod(ei, "_toXML", writeXml<&XmlWriter::value>, since8);
  m.defineMethod(ei, "_arrayToXML", writeXml<&XmlWriter::array>, since8);
  m.defineMethod(ei, "_argumentsToXML", writeXml<&XmlWriter::arguments>, since8);
  m.defineMethod(ei, "_objectToXML", writeXml<&XmlWriter::objectBody>, since8);
  // The container side: reading its XML back into values, and talking
  // to its script engine. With no container they answer nothing.
  for (const char* name : {"_argumentsToAS", "_arrayToAS", "_objectToAS", "_toAS", "_arrayToJS", "_objectToJS",
                           "_toJS", "_jsQuoteString", "_callIn", "_callOut", "_evalJS", "_initJS", "_objectID"})
    m.defineMethod(ei, name, nothing, since8);
}

}  // namespace engine::script::builtins
