// LoadVars, and the variables loadVariables puts on a clip.
#include <string>

#include "engine/script/Function.h"
#include "engine/script/NumberText.h"
#include "engine/script/builtins/Install.h"
#include "engine/script/builtins/Loading.h"

namespace engine::script::builtins {

namespace {

// Form encoding writes a space as '+'; unescape alone keeps it.
std::string formUnescape(std::string_view text, int version) {
  std::string spaced(text);
  for (char& c : spaced)
    if (c == '+') c = ' ';
  return unescapeText(spaced, version);
}

Value noop(NativeCall&) { return Value(); }

// new LoadVars(): a plain object; everything lives on the prototype.
Value construct(NativeCall&) { return Value(); }

Value decode(NativeCall& c) {
  if (c.count() == 0 || !c.thisValue.isObject()) return Value();
  String text = c.machine.toString(c.arg(0));
  if (c.machine.unwinding()) return Value();
  decodeVariables(c.machine, c.thisValue, text.view());
  return Value();
}

// name=value pairs of the enumerable properties, escaped, joined by '&',
// the newest first (functions too, as their text).
Value toString(NativeCall& c) {
  Machine& m = c.machine;
  Object* self = c.thisObject();
  if (!self) return Value();
  std::vector<String> names;
  m.enumerate(self, names);
  std::string out;
  for (auto it = names.rbegin(); it != names.rend(); ++it) {
    const String& name = *it;
    Value value = m.get(c.thisValue, name);
    if (m.unwinding()) return Value();
    String text = m.toString(value);
    if (m.unwinding()) return Value();
    if (!out.empty()) out += '&';
    out += escapeText(name.view(), m.version());
    out += '=';
    out += escapeText(text.view(), m.version());
    if (out.size() > ScriptLimits::kMaxStringLength) break;
  }
  return m.makeString(std::move(out));
}

Value getBytesLoaded(NativeCall& c) { return c.machine.get(c.thisValue, c.machine.intern("_bytesLoaded")); }
Value getBytesTotal(NativeCall& c) { return c.machine.get(c.thisValue, c.machine.intern("_bytesTotal")); }

// The default onData: text is decoded and reports success; no text
// reports failure.
Value onData(NativeCall& c) {
  Machine& m = c.machine;
  bool ok = !c.arg(0).isUndefined();
  if (ok) {
    Value text[] = {c.arg(0)};
    m.callMethod(c.thisValue, m.intern("decode"), text);
    if (m.unwinding()) return Value();
  }
  m.set(c.thisValue, m.intern("loaded"), Value::boolean(ok));
  if (m.unwinding()) return Value();
  Value result[] = {Value::boolean(ok)};
  m.callMethod(c.thisValue, m.intern("onLoad"), result);
  return Value();
}

// What a load hands over a frame after it was asked for: the counts, then
// onData with the text (undefined when there was none).
Value deliver(NativeCall& c) {
  Machine& m = c.machine;
  Value target = c.callee.data();
  if (c.arg(0).isString()) {
    Value bytes = Value::number(double(c.arg(0).asString().view().size()));
    m.set(target, m.intern("_bytesLoaded"), bytes);
    m.set(target, m.intern("_bytesTotal"), bytes);
    if (m.unwinding()) return Value();
  }
  m.callMethod(target, m.intern("onData"), c.args.subspan(0, 1));
  return Value();
}

bool startLoad(Machine& m, const Value& target, const Value& url) {
  if (!target.isObject()) return false;
  std::string where = m.toStdString(url);
  if (m.unwinding()) return false;
  m.set(target, m.intern("loaded"), Value::boolean(false));
  m.set(target, m.intern("_bytesLoaded"), Value::number(0));
  m.set(target, m.intern("_bytesTotal"), Value());
  if (m.unwinding()) return false;
  std::optional<std::string> text = m.host().loadText(where);
  // An empty file hands over nothing, as a missing one does.
  std::vector<Value> args{text && !text->empty() ? m.makeString(std::move(*text)) : Value()};
  if (m.unwinding()) return false;
  FunctionObject* handOver = m.newNative(deliver);
  handOver->data() = target;
  m.addTimer(Value::object(handOver), Value(), String(), std::move(args), 0, true);
  return true;
}

Value load(NativeCall& c) {
  if (c.count() == 0) return Value::boolean(false);
  return Value::boolean(startLoad(c.machine, c.thisValue, c.arg(0)));
}

// sendAndLoad(url, target): nothing is sent; the answer goes to target.
Value sendAndLoad(NativeCall& c) {
  if (c.count() < 2) return Value::boolean(false);
  return Value::boolean(startLoad(c.machine, c.arg(1), c.arg(0)));
}

// send(url, window): a request the player records, as getURL makes one.
Value send(NativeCall& c) {
  Machine& m = c.machine;
  if (c.count() == 0) return Value::boolean(false);
  std::string url = m.toStdString(c.arg(0));
  std::string window = c.count() > 1 ? m.toStdString(c.arg(1)) : std::string();
  if (m.unwinding()) return Value();
  std::string method = c.count() > 2 ? m.toStdString(c.arg(2)) : std::string("POST");
  m.host().getUrl(url, window, method == "GET" ? 1 : 2);
  return Value::boolean(true);
}

// The data event of a clip whose variables arrived.
Value deliverToClip(NativeCall& c) {
  Machine& m = c.machine;
  ClipRef clip = m.clipOf(c.callee.data());
  if (!m.host().exists(clip) || !c.arg(0).isString()) return Value();
  decodeVariables(m, c.callee.data(), c.arg(0).asString().view());
  if (m.unwinding()) return Value();
  m.host().variablesLoaded(clip);
  return Value();
}

// clip.loadVariables(url): the file's variables onto the clip.
Value clipLoadVariables(NativeCall& c) {
  Machine& m = c.machine;
  ClipRef clip = m.clipOf(c.thisValue);
  if (c.count() == 0 || !m.host().exists(clip)) return Value();
  std::string url = m.toStdString(c.arg(0));
  if (m.unwinding()) return Value();
  loadVariables(m, clip, url);
  return Value();
}

}  // namespace

void decodeVariables(Machine& m, const Value& target, std::string_view text) {
  int version = m.version();
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('&', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view pair = text.substr(start, end - start);
    start = end + 1;
    if (pair.empty()) continue;
    size_t equals = pair.find('=');
    std::string name = formUnescape(pair.substr(0, equals), version);
    std::string value = equals == std::string_view::npos ? std::string() : formUnescape(pair.substr(equals + 1), version);
    Value v = m.makeString(std::move(value));
    if (m.unwinding()) return;
    m.set(target, m.intern(name), v);
    if (m.unwinding()) return;
  }
}

void loadVariables(Machine& m, ClipRef clip, std::string_view url) {
  Object* object = m.clipObject(clip);
  if (!object) return;
  std::optional<std::string> text = m.host().loadText(url);
  if (!text) return;
  std::vector<Value> args{m.makeString(std::move(*text))};
  if (m.unwinding()) return;
  FunctionObject* handOver = m.newNative(deliverToClip);
  handOver->data() = Value::object(object);
  m.addTimer(Value::object(handOver), Value(), String(), std::move(args), 0, true);
}

void installLoadVars(Machine& m) {
  Object* proto = m.newObject();
  m.defineClass("LoadVars", noop, construct, proto);
  m.defineMethod(proto, "load", load);
  m.defineMethod(proto, "send", send);
  m.defineMethod(proto, "sendAndLoad", sendAndLoad);
  m.defineMethod(proto, "decode", decode);
  m.defineMethod(proto, "toString", toString);
  m.defineMethod(proto, "getBytesLoaded", getBytesLoaded);
  m.defineMethod(proto, "getBytesTotal", getBytesTotal);
  m.defineMethod(proto, "addRequestHeader", noop);
  m.defineMethod(proto, "onData", onData);
  m.defineMethod(proto, "onLoad", noop);
  if (Object* clipProto = m.prototypes().movieClip) m.defineMethod(clipProto, "loadVariables", clipLoadVariables);
  m.defineValue(proto, "contentType", m.makeString("application/x-www-form-urlencoded"));
}

}  // namespace engine::script::builtins
