#include "engine/script/ClipObject.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "engine/script/Builtins.h"
#include "engine/script/Machine.h"

namespace engine::script {

int levelNumber(std::string_view name, int swfVersion) {
  // Nine digits at most: a level's number is a depth, and no more fit.
  if (name.size() < 7 || name.size() > 15) return -1;
  for (size_t i = 0; i < 6; ++i) {
    char c = swfVersion >= 7 ? name[i] : char(name[i] | 0x20);
    if (c != "_level"[i] && name[i] != '_') return -1;
  }
  int number = 0;
  for (size_t i = 6; i < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9') return -1;
    number = number * 10 + (name[i] - '0');
  }
  return number;
}

bool ClipObject::getSpecial(Machine& machine, const String& name, Value& out) {
  if (m_removed) return false;
  const void* key = machine.keyOf(name);
  // Stored properties (timeline variables) come first.
  if (own(key)) return false;
  ScriptHost& host = machine.host();
  std::string_view text = name.view();
  if (!text.empty() && text[0] == '_') {
    if (key == machine.keyOf(machine.names().parent)) {
      out = Value::object(machine.clipObject(host.parent(m_clip)));
      if (out.isNull()) out = Value();
      return true;
    }
    if (key == machine.keyOf(machine.names().root)) {
      out = Value::object(machine.clipObject(host.root(m_clip)));
      return true;
    }
    if (machine.version() >= 6 && key == machine.keyOf(machine.names().global)) {
      out = Value::object(machine.global());
      return true;
    }
    if (int number = levelNumber(text, machine.version()); number >= 0) {
      ClipRef level = host.level(m_clip, number);
      if (!level) return false;
      out = Value::object(machine.clipObject(level));
      return true;
    }
  }
  if (ClipRef child = host.child(m_clip, text)) {
    out = Value::object(machine.clipObject(child));
    return true;
  }
  if (!text.empty() && text[0] == '_') {
    if (std::optional<Value> value = host.getProperty(m_clip, text)) {
      out = std::move(*value);
      return true;
    }
  }
  return false;
}

bool ClipObject::setSpecial(Machine& machine, const String& name, const Value& value) {
  if (m_removed) return true;  // a removed clip takes no writes
  std::string_view text = name.view();
  if (text.empty() || text[0] != '_') return lacksProperty(machine, name);
  Value primitive = value.isObject() && text != "_name" ? Value::number(machine.toNumber(value)) : value;
  if (primitive.isObject()) primitive = Value::string(machine.toString(value));
  return machine.host().setProperty(m_clip, text, primitive);
}

bool ClipObject::lacksProperty(Machine& machine, const String& name) {
  // A built-in property the movie layer does not draw ("blendMode",
  // "filters") is kept as a variable, and reported.
  if (!own(machine.keyOf(name)) && isBuiltinProperty(BuiltinClass::MovieClip, name.view(), machine.version())) {
    char text[96];
    const int n = std::snprintf(text, sizeof text, "MovieClip.%.*s", int(std::min<size_t>(name.size(), 64)),
                                name.data());
    machine.lacks(ScriptHost::Missing::Property, std::string_view(text, size_t(std::clamp(n, 0, 95))));
  }
  return false;
}

void ClipObject::enumerateSpecial(Machine& machine, std::vector<String>& names) {
  if (m_removed) return;
  std::vector<std::string> children;
  machine.host().childNames(m_clip, children);
  for (const std::string& child : children) names.push_back(String(child));
}

}  // namespace engine::script
