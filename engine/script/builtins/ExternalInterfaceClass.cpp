// flash.external.ExternalInterface: calls between a movie and the program
// that hosts it. A screen saver hosts no script container, so the
// interface is not available: addCallback is refused and call() answers
// null. The helpers that turn values into the interface's XML form work
// as in Flash, since movies use them on their own.

#include <string>

#include "engine/script/ArrayObject.h"
#include "engine/script/Machine.h"
#include "engine/script/ScriptLimits.h"
#include "engine/script/builtins/GeomSupport.h"
#include "engine/script/builtins/Install.h"
#include "engine/script/builtins/XmlNode.h"

namespace engine::script::builtins {

namespace {

Value nothing(NativeCall&) { return Value(); }
Value refused(NativeCall&) { return Value::boolean(false); }
Value noAnswer(NativeCall&) { return Value::null(); }

// The five entities, as XML writes them.
std::string escapeXml(std::string_view text) {
  std::string out;
  appendEscaped(out, text);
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
      // In the order for..in visits them (the last of the names first),
      // which is newest first.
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

// Reading the interface's XML back into values: a node (anything with a
// nodeName) named for its type, its text or elements below it. Names are
// case-sensitive; a node of no known type reads as undefined.
class XmlReader {
public:
  explicit XmlReader(Machine& m) : m_m(m) {}

  Value value(const Value& node, int depth) {
    if (m_m.unwinding() || depth > ScriptLimits::kMaxCallDepth || !node.isObject()) return Value();
    // The name must be text: an object that merely prints as a type name
    // is no type.
    Value nodeName = m_m.get(node, m_m.intern("nodeName"));
    Object* nameObject = nodeName.objectOrNull();
    if (nameObject && nameObject->kind() != ObjectKind::String) return Value();
    std::string name = m_m.toStdString(nodeName);
    if (name == "null") return Value::null();
    if (name == "true") return Value::boolean(true);
    if (name == "false") return Value::boolean(false);
    Value child = m_m.get(node, m_m.intern("firstChild"));
    if (name == "string") return Value::string(m_m.toString(child));
    if (name == "number") return Value::number(m_m.toNumber(child));
    // <class>Date</class>: the global of that name.
    if (name == "class") return m_m.get(m_m.global(), m_m.toString(child));
    if (name == "array") return array(node, depth);
    if (name == "object") return object(node, depth);
    return Value();
  }

  // <array><property id="0">...</property>...</array>
  Value array(const Value& node, int depth) { return members(node, depth, Value::object(m_m.newArray()), true); }
  Value object(const Value& node, int depth) { return members(node, depth, Value::object(m_m.newObject()), true); }
  // <arguments>...</arguments>: the values in order.
  Value arguments(const Value& node, int depth) { return members(node, depth, Value::object(m_m.newArray()), false); }

private:
  Value members(const Value& node, int depth, Value into, bool named) {
    if (!node.isObject()) return into;
    Value children = m_m.get(node, m_m.intern("childNodes"));
    Object* list = children.objectOrNull();
    if (!list || list->kind() != ObjectKind::Array) return into;
    std::vector<Value> elements = static_cast<ArrayObject*>(list)->elements();
    uint32_t next = 0;
    for (const Value& child : elements) {
      if (m_m.unwinding()) break;
      if (named) {
        if (m_m.toStdString(m_m.get(child, m_m.intern("nodeName"))) != "property") continue;
        Value attributes = m_m.get(child, m_m.intern("attributes"));
        String id = m_m.toString(m_m.get(attributes, m_m.intern("id")));
        m_m.set(into, m_m.intern(id), value(m_m.get(child, m_m.intern("firstChild")), depth + 1));
      } else {
        m_m.set(into, m_m.intern(std::to_string(next++)), value(child, depth + 1));
      }
    }
    return into;
  }

  Machine& m_m;
};

template <Value (XmlReader::*Read)(const Value&, int)>
Value readXml(NativeCall& call) {
  XmlReader reader(call.machine);
  return (reader.*Read)(call.arg(0), 0);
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
  // The container side, talking to its script engine: with no container
  // they answer nothing.
  m.defineMethod(ei, "_toAS", readXml<&XmlReader::value>, since8);
  m.defineMethod(ei, "_arrayToAS", readXml<&XmlReader::array>, since8);
  m.defineMethod(ei, "_objectToAS", readXml<&XmlReader::object>, since8);
  m.defineMethod(ei, "_argumentsToAS", readXml<&XmlReader::arguments>, since8);
  for (const char* name : {"_arrayToJS", "_objectToJS", "_toJS", "_jsQuoteString", "_callIn", "_callOut", "_evalJS",
                           "_initJS", "_objectID"})
    m.defineMethod(ei, name, nothing, since8);
}

}  // namespace engine::script::builtins
