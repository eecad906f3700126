#include "engine/script/Machine.h"

// Sections:
//   construction, collection
//   clips
//   conversions and comparisons
//   properties: get, set, find, delete, enumerate
//   making objects and functions
//   calls and construction
//   errors

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <unordered_set>

#include "engine/script/Builtins.h"
#include "engine/script/ClipObject.h"
#include "engine/script/Interpreter.h"
#include "engine/script/NumberText.h"
#include "engine/script/Utf8.h"
#include "engine/script/builtins/Install.h"

namespace engine::script {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Prototype chains longer than this are cut (a chain can be made circular
// through __proto__).
constexpr int kMaxChain = 256;

}  // namespace

// ---------------------------------------------------------------------------
// construction, collection

Machine::Machine(ScriptHost& host, int swfVersion) : m_host(host), m_version(swfVersion) {
  m_names = {intern("__proto__"), intern("__resolve"), intern("length"), intern("prototype"), intern("this"),
             intern("_global"), intern("_root"), intern("_parent"), intern("__constructor__"),
             intern("valueOf"), intern("toString"), intern("_level0"), intern("arguments"), intern("super"),
             intern("callee"), intern("caller"), intern("String"), intern("Number"), intern("Boolean")};
  m_protos.object = m_heap.make<Object>(nullptr);
  m_protos.function = m_heap.make<Object>(m_protos.object);
  // The global object has no prototype: it prints as "[type Object]".
  m_global = m_heap.make<Object>(nullptr);
  m_interpreter = std::make_unique<Interpreter>(*this);
  installBuiltins();
}

Machine::~Machine() = default;

void Machine::installBuiltins() { builtins::installAll(*this); }

size_t Machine::collectGarbage() {
  if (m_runs > 0) return 0;
  return m_heap.collect([&](Tracer& tracer) {
    tracer.mark(m_global);
    const Object* protos[] = {m_protos.object, m_protos.function, m_protos.array, m_protos.string,
                              m_protos.number, m_protos.boolean,  m_protos.date,  m_protos.error,
                              m_protos.movieClip, m_protos.button, m_protos.textField};
    for (const Object* p : protos) tracer.mark(p);
    for (auto& [id, object] : m_clipObjects) tracer.mark(object);
    for (const Value& v : m_extraRoots) tracer.mark(v);
    for (const Timer& t : m_timers) {
      tracer.mark(t.function);
      tracer.mark(t.object);
      for (const Value& v : t.args) tracer.mark(v);
    }
    for (auto& [proto, list] : m_interfaces) {
      tracer.mark(proto);
      for (Object* iface : list) tracer.mark(iface);
    }
    tracer.mark(m_thrown);
    m_interpreter->markRoots(tracer);
  });
}

// ---------------------------------------------------------------------------
// timers

namespace {
// A movie may keep this many timers; setInterval past it gives no timer.
constexpr size_t kMaxTimers = 4096;
// Calls of timers in one advance of the clock: an interval far shorter
// than a frame catches up, but a zero interval cannot spin.
constexpr int kMaxTimerCallsPerAdvance = 1000;
}  // namespace

int Machine::addTimer(const Value& function, const Value& object, const String& method,
                      std::vector<Value> args, double interval, bool once) {
  if (m_timers.size() >= kMaxTimers) return 0;
  if (std::isnan(interval) || interval < 0) interval = 0;
  const int id = m_nextTimerId++;
  m_timers.push_back({id, function, object, intern(method), std::move(args), interval,
                      m_timerClock + interval, once});
  return id;
}

bool Machine::removeTimer(int id) {
  auto it = std::find_if(m_timers.begin(), m_timers.end(), [id](const Timer& t) { return t.id == id; });
  if (it == m_timers.end()) return false;
  m_timers.erase(it);
  return true;
}

void Machine::advanceTimers(double milliseconds) {
  m_timerClock += milliseconds;
  for (int calls = 0; calls < kMaxTimerCallsPerAdvance; ++calls) {
    // The earliest due timer, the oldest first among equals.
    auto next = m_timers.end();
    for (auto it = m_timers.begin(); it != m_timers.end(); ++it)
      if (it->due <= m_timerClock && (next == m_timers.end() || it->due < next->due)) next = it;
    if (next == m_timers.end()) return;
    const int id = next->id;
    Value function = next->function;
    Value object = next->object;
    String method = next->method;
    std::vector<Value> args = next->args;
    if (next->once) {
      m_timers.erase(next);
    } else {
      // An interval shorter than what passed fires again at once; a zero
      // interval fires once per advance.
      next->due = next->interval > 0 ? next->due + next->interval : m_timerClock + 1e-9;
    }
    if (!method.empty()) {
      Object* target = liveObject(object.objectOrNull());
      if (!target) {
        removeTimer(id);  // its object is gone
        continue;
      }
      callMethod(Value::object(target), method, args);
    } else {
      call(function, Value(), args);
    }
    m_host.timerRan();
  }
}

// ---------------------------------------------------------------------------
// clips

Object* Machine::clipObject(ClipRef clip) {
  if (!clip) return nullptr;
  auto it = m_clipObjects.find(clip.id);
  if (it != m_clipObjects.end()) return it->second;
  if (!m_host.exists(clip)) return nullptr;
  Object* proto = m_protos.movieClip ? m_protos.movieClip : m_protos.object;
  if (std::optional<Value> kind = m_host.getProperty(clip, "__kind"); kind && kind->isString()) {
    if (kind->asString().view() == "button" && m_protos.button) proto = m_protos.button;
    if (kind->asString().view() == "text" && m_protos.textField) proto = m_protos.textField;
  }
  auto* object = m_heap.make<ClipObject>(proto, clip, String(m_host.targetPath(clip)));
  m_clipObjects.emplace(clip.id, object);
  return object;
}

void Machine::clipRemoved(ClipRef clip) {
  auto it = m_clipObjects.find(clip.id);
  if (it == m_clipObjects.end()) return;
  static_cast<ClipObject*>(it->second)->markRemoved();
  m_clipObjects.erase(it);
}

Object* Machine::liveObject(Object* object) {
  if (!object || object->kind() != ObjectKind::Clip) return object;
  auto* clip = static_cast<ClipObject*>(object);
  if (!clip->removed()) return object;
  // Follow the path the clip had: a clip placed there since answers.
  ClipRef root = m_host.root(ClipRef{});
  std::string_view path = clip->path().view();
  ClipRef found = resolvePath(root, path);
  return found ? clipObject(found) : nullptr;
}

ClipRef Machine::clipOf(const Value& value) {
  Object* object = liveObject(value.objectOrNull());
  if (!object || object->kind() != ObjectKind::Clip) return {};
  return static_cast<ClipObject*>(object)->clip();
}

ClipRef Machine::resolvePath(ClipRef base, std::string_view path) {
  // Paths from a clip that was removed lead nowhere.
  if (!m_host.exists(base)) return {};
  Object* object = walkPath(clipObject(base), path);
  if (!object || object->kind() != ObjectKind::Clip || static_cast<ClipObject*>(object)->removed()) return {};
  return static_cast<ClipObject*>(object)->clip();
}

Object* Machine::walkPath(Object* start, std::string_view path) {
  Object* object = start;
  if (!object) return nullptr;
  // ':' and '/' always separate names; '.' does until the first '/', after
  // which it is part of a name ("/a.b" is the clip named "a.b").
  bool slashes = false;
  if (!path.empty() && path.front() == '/') {
    ClipRef clip = object->kind() == ObjectKind::Clip ? static_cast<ClipObject*>(object)->clip() : ClipRef{};
    object = clipObject(m_host.root(clip));
    path.remove_prefix(1);
    slashes = true;
  }
  size_t i = 0;
  while (object && i < path.size()) {
    if (path[i] == ':') {
      ++i;
      continue;
    }
    // ".." before a separator or the end is the parent.
    if (path.compare(i, 2, "..") == 0 && (i + 2 == path.size() || path[i + 2] == '/' || path[i + 2] == ':')) {
      ClipRef clip = object->kind() == ObjectKind::Clip ? static_cast<ClipObject*>(object)->clip() : ClipRef{};
      object = clip ? clipObject(m_host.parent(clip)) : nullptr;
      i += 2;
      if (i < path.size() && path[i] == '/') {
        slashes = true;
        ++i;
      }
      continue;
    }
    size_t end = i;
    while (end < path.size() && path[end] != ':' && path[end] != '/' && (path[end] != '.' || slashes)) ++end;
    if (end == i) {
      // "a..b" is read as "a.b"; "a//b" leads nowhere.
      if (path[end] == '/') return nullptr;
      ++i;
      continue;
    }
    std::string_view part = path.substr(i, end - i);
    if (end < path.size() && path[end] == '/') slashes = true;
    i = end + 1;
    object = pathStep(object, part);
  }
  return object;
}

Object* Machine::pathStep(Object* object, std::string_view name) {
  if (object->kind() == ObjectKind::Clip) {
    auto* clip = static_cast<ClipObject*>(object);
    if (clip->removed()) return nullptr;
    // A child clip comes before a variable of the same name.
    if (ClipRef child = m_host.child(clip->clip(), name)) return clipObject(child);
  }
  Value value = get(Value::object(object), intern(name));
  Object* held = unwinding() ? nullptr : value.objectOrNull();
  // Only a live clip counts: a removed one would be followed by its own
  // path, which can lead back to this very variable.
  if (held && held->kind() == ObjectKind::Clip && static_cast<ClipObject*>(held)->removed()) return nullptr;
  return held;
}

void Machine::gotoFrame(ClipRef clip, const Value& frame, bool play, int bias) {
  if (!clip) return;
  // A frame number wraps to 32 bits, and so does the step to counting from
  // 0; a frame past the last is the last.
  auto go = [&](double number) {
    int64_t index = int64_t(int32_t(uint32_t(toInt32(number)) - 1u)) + bias;
    if (index < 0) return;
    m_host.gotoFrame(clip, int(std::min<int64_t>(index, std::max(m_host.totalFrames(clip) - 1, 0))), play);
  };
  if (frame.isObject()) {
    String text = toString(frame);
    if (unwinding()) return;
    gotoFrame(clip, Value::string(text), play, bias);
    return;
  }
  if (frame.isString()) {
    std::string_view text = frame.asString().view();
    size_t colon = text.rfind(':');
    if (colon != std::string_view::npos) {
      clip = resolvePath(clip, text.substr(0, colon));
      text = text.substr(colon + 1);
      if (!clip) return;
    }
    double number = stringToNumber(text, m_version);
    if (!std::isnan(number)) {
      go(number);
    } else {
      int labelFrame = m_host.frameOfLabel(clip, text);
      if (labelFrame >= 0) m_host.gotoFrame(clip, labelFrame + bias, play);
    }
    return;
  }
  double number = toNumber(frame);
  if (std::isnan(number)) return;
  go(number);
}

// ---------------------------------------------------------------------------
// conversions and comparisons

Value Machine::toPrimitive(const Value& value, Hint hint) {
  Object* object = value.objectOrNull();
  if (!object) return value;
  object = liveObject(object);
  // A clip that is gone, with nothing at its path, has an empty path.
  if (!object) return Value::string(String());
  if (object->kind() == ObjectKind::Clip) return Value::string(String(m_host.targetPath(clipOf(Value::object(object)))));
  // Dates read as text from SWF 6 on; before, like any object, as numbers.
  const bool hinted = hint != Hint::None;
  if (hint == Hint::None) hint = object->kind() == ObjectKind::Date && m_version >= 6 ? Hint::String : Hint::Number;
  const Value self = Value::object(object);
  // Conversions never ask __resolve for the methods.
  auto callIfFunction = [&](const char* method, bool& called) -> Value {
    Value fn;
    lookup(object, intern(method), fn);
    called = !unwinding() && fn.isObject() && fn.asObject()->kind() == ObjectKind::Function;
    return called ? call(fn, self, {}) : Value();
  };
  // Flash does not go from one method to the other as ECMAScript does: a
  // string conversion asks toString alone, and a number conversion falls
  // back to toString only when valueOf gives an object. Without a hint (an
  // addition) there is no fallback: the object itself comes back, so o + o
  // is NaN without a call to toString. Only a string from toString is
  // taken; anything else reads as the type's name.
  bool called = false;
  if (hint == Hint::Number) {
    Value result = callIfFunction("valueOf", called);
    if (unwinding()) return Value();
    if (!called || result.isPrimitive()) return result;
    if (!hinted) return self;
  }
  Value result = callIfFunction("toString", called);
  if (aborting()) return Value();
  // A throw from toString still leaves the type's name as the text (a
  // trace prints it before the throw goes on).
  if (called && result.isString() && !throwing()) return result;
  return Value::string(String(object->kind() == ObjectKind::Function ? "[type Function]" : "[type Object]"));
}

double Machine::toNumber(const Value& value) {
  switch (value.kind()) {
    case Value::Kind::Undefined:
    case Value::Kind::Null: return m_version >= 7 ? kNaN : 0.0;
    case Value::Kind::Boolean: return value.asBoolean() ? 1.0 : 0.0;
    case Value::Kind::Number: return value.asNumber();
    case Value::Kind::String: return stringToNumber(value.asString().view(), m_version);
    case Value::Kind::Object: {
      Object* object = liveObject(value.asObject());
      if (!object || object->kind() == ObjectKind::Clip) return kNaN;
      Value primitive = toPrimitive(value, Hint::Number);
      return primitive.isObject() ? kNaN : toNumber(primitive);
    }
  }
  return kNaN;
}

String Machine::toString(const Value& value) {
  switch (value.kind()) {
    case Value::Kind::Undefined: return String(m_version >= 7 ? "undefined" : "");
    case Value::Kind::Null: return String("null");
    case Value::Kind::Boolean: return String(value.asBoolean() ? "true" : "false");
    case Value::Kind::Number: return String(numberToString(value.asNumber()));
    case Value::Kind::String: return value.asString();
    case Value::Kind::Object: {
      Value primitive = toPrimitive(value, Hint::String);
      return primitive.isObject() ? String() : toString(primitive);
    }
  }
  return String();
}

bool Machine::toBoolean(const Value& value) const {
  switch (value.kind()) {
    case Value::Kind::Undefined:
    case Value::Kind::Null: return false;
    case Value::Kind::Boolean: return value.asBoolean();
    case Value::Kind::Number: {
      double d = value.asNumber();
      return d != 0 && !std::isnan(d);
    }
    case Value::Kind::String: {
      if (m_version >= 7) return !value.asString().empty();
      double d = stringToNumber(value.asString().view(), m_version);
      return d != 0 && !std::isnan(d);
    }
    case Value::Kind::Object: return true;
  }
  return false;
}

// A primitive becomes an object through the class _global holds for it
// now: new String(s), new Number(n), new Boolean(b). While that is still
// the machine's own native class with its own prototype, the wrapper is
// made here directly (and property reads skip it altogether).
bool Machine::convertsThroughOwnClass(const Value& primitive) {
  const String& name = primitive.isString()   ? m_names.stringClass
                       : primitive.isNumber() ? m_names.numberClass
                                              : m_names.booleanClass;
  Object* proto = primitive.isString() ? m_protos.string : primitive.isNumber() ? m_protos.number : m_protos.boolean;
  const Property* entry = m_global->own(keyOf(name));
  if (!entry || entry->isAccessor()) return false;
  Object* function = entry->value.objectOrNull();
  if (!function || function->kind() != ObjectKind::Function || !static_cast<FunctionObject*>(function)->native())
    return false;
  const Property* prototype = function->own(keyOf(m_names.prototype));
  return prototype && !prototype->isAccessor() && prototype->value.objectOrNull() == proto;
}

// Otherwise the class is read from _global (a getter runs, __resolve is not
// asked) and constructed with the primitive; anything but a function, or a
// construction that gives no object, converts to nothing.
Object* Machine::wrapThroughGlobalClass(const Value& primitive) {
  const String& name = primitive.isString()   ? m_names.stringClass
                       : primitive.isNumber() ? m_names.numberClass
                                              : m_names.booleanClass;
  Value constructor;
  if (!getFromChain(m_global, Value::object(m_global), name, constructor, nullptr) || unwinding()) return nullptr;
  Object* function = constructor.objectOrNull();
  if (!function || function->kind() != ObjectKind::Function) return nullptr;
  Value made = construct(constructor, std::span<const Value>(&primitive, 1));
  if (unwinding()) return nullptr;
  return liveObject(made.objectOrNull());
}

Object* Machine::toObject(const Value& value) {
  switch (value.kind()) {
    case Value::Kind::Undefined:
    case Value::Kind::Null: return nullptr;
    case Value::Kind::Object: return liveObject(value.asObject());
    case Value::Kind::Boolean:
    case Value::Kind::Number:
    case Value::Kind::String: {
      if (!convertsThroughOwnClass(value)) return wrapThroughGlobalClass(value);
      Object* proto = value.isBoolean() ? m_protos.boolean : value.isNumber() ? m_protos.number : m_protos.string;
      ObjectKind kind = value.isBoolean() ? ObjectKind::Boolean
                        : value.isNumber() ? ObjectKind::Number
                                           : ObjectKind::String;
      Object* wrapper = m_heap.make<Object>(proto ? proto : m_protos.object, kind);
      wrapper->setPrimitive(value);
      // A string's wrapper has its length, as new String() gives it.
      if (value.isString()) {
        std::string_view text = value.asString().view();
        defineValue(wrapper, m_names.length, Value::number(double(m_version >= 6 ? utf16Length(text) : text.size())));
      }
      return wrapper;
    }
  }
  return nullptr;
}

const char* Machine::typeOf(const Value& value) {
  switch (value.kind()) {
    case Value::Kind::Undefined: return "undefined";
    case Value::Kind::Null: return "null";
    case Value::Kind::Boolean: return "boolean";
    case Value::Kind::Number: return "number";
    case Value::Kind::String: return "string";
    case Value::Kind::Object: {
      Object* object = value.asObject();
      if (object->kind() == ObjectKind::Function) return "function";
      if (object->kind() == ObjectKind::Clip) {
        std::optional<Value> kind = m_host.getProperty(static_cast<ClipObject*>(object)->clip(), "__kind");
        if (kind && kind->isString() && kind->asString().view() == "text") return "object";
        return "movieclip";
      }
      return "object";
    }
  }
  return "undefined";
}

bool strictEquals(const Value& a, const Value& b) {
  if (a.kind() != b.kind()) return false;
  switch (a.kind()) {
    case Value::Kind::Undefined:
    case Value::Kind::Null: return true;
    case Value::Kind::Boolean: return a.asBoolean() == b.asBoolean();
    // NaN is equal to itself in Flash.
    case Value::Kind::Number:
      return a.asNumber() == b.asNumber() || (std::isnan(a.asNumber()) && std::isnan(b.asNumber()));
    case Value::Kind::String: return a.asString() == b.asString();
    case Value::Kind::Object: return a.asObject() == b.asObject();
  }
  return false;
}

bool Machine::sameObject(Object* a, Object* b) {
  Object* x = liveObject(a);
  Object* y = liveObject(b);
  if (x == y) return true;
  // A clip reference is a path to Flash: two clips of the same path (one
  // a rewind left at a depth of its own) are one to the comparison.
  if (!x || !y || x->kind() != ObjectKind::Clip || y->kind() != ObjectKind::Clip) return false;
  std::string path = m_host.targetPath(static_cast<ClipObject*>(x)->clip());
  return !path.empty() && path == m_host.targetPath(static_cast<ClipObject*>(y)->clip());
}

bool Machine::strictlyEqual(const Value& a, const Value& b) {
  if (a.isObject() && b.isObject() && a.asObject() != b.asObject()) return sameObject(a.asObject(), b.asObject());
  return strictEquals(a, b);
}

bool Machine::looseEquals(const Value& a, const Value& b) {
  using K = Value::Kind;
  if (m_version < 6 && (a.isObject() || b.isObject())) return looseEqualsSwf5(a, b);
  if (a.kind() == b.kind()) {
    if (a.isObject()) return sameObject(a.asObject(), b.asObject());
    return strictEquals(a, b);
  }
  if (a.isNullish() && b.isNullish()) return true;
  if (a.isNullish() || b.isNullish()) return false;
  if (a.isObject() || b.isObject()) {
    const Value& object = a.isObject() ? a : b;
    const Value& other = a.isObject() ? b : a;
    // Equality asks valueOf alone: an object whose valueOf gives an object
    // (Object.prototype's gives the object itself) equals no primitive,
    // whatever its toString says. Clips and dates convert as usual.
    Object* o = liveObject(object.asObject());
    if (o && o->kind() != ObjectKind::Clip && o->kind() != ObjectKind::Date) {
      Value fn = get(Value::object(o), m_names.valueOf);
      if (unwinding()) return false;
      if (fn.isObject() && fn.asObject()->kind() == ObjectKind::Function) {
        Value primitive = call(fn, Value::object(o), {});
        if (primitive.isObject() || unwinding()) return false;
        return looseEquals(primitive, other);
      }
    }
    Value primitive = toPrimitive(object, Hint::None);
    if (primitive.isObject() || unwinding()) return false;
    return looseEquals(primitive, other);
  }
  if (a.kind() == K::String && b.kind() == K::String) return a.asString() == b.asString();
  // Only a NaN that is a number equals NaN: "NaN" == NaN is false.
  return toNumber(a) == toNumber(b);
}

bool Machine::looseEqualsSwf5(const Value& a, const Value& b) {
  // SWF 5 compares objects by their valueOf, even two objects (new
  // Number(1) == new Number(1)) or an object and undefined; only objects
  // whose valueOf gives an object are compared as objects.
  auto valueOf = [&](const Value& v) -> Value {
    Object* object = liveObject(v.objectOrNull());
    if (!object) return v.isObject() ? Value() : v;
    if (object->kind() == ObjectKind::Clip) return Value::object(object);
    Value fn = get(Value::object(object), m_names.valueOf);
    if (unwinding() || !fn.isObject() || fn.asObject()->kind() != ObjectKind::Function) return Value();
    return call(fn, Value::object(object), {});
  };
  Value x = valueOf(a);
  if (unwinding()) return false;
  Value y = valueOf(b);
  if (unwinding()) return false;
  if (x.isObject() && y.isObject()) return sameObject(x.asObject(), y.asObject());
  if (x.isObject()) x = toPrimitive(x, Hint::String);
  if (y.isObject()) y = toPrimitive(y, Hint::String);
  if (unwinding()) return false;
  return looseEquals(x, y);
}

Value Machine::lessThan(const Value& a, const Value& b) {
  // A comparison asks an object's valueOf alone: an object whose valueOf
  // gives an object is "not less" at once, before the other side is
  // converted. A clip compares as NaN, so the answer is undefined.
  auto operand = [&](const Value& v, bool& opaque) -> Value {
    opaque = false;
    Object* object = liveObject(v.objectOrNull());
    if (!v.isObject()) return v;
    if (!object || object->kind() == ObjectKind::Clip) return Value::number(kNaN);
    Value fn;
    lookup(object, m_names.valueOf, fn);
    if (unwinding() || !fn.isObject() || fn.asObject()->kind() != ObjectKind::Function) return Value();
    Value result = call(fn, Value::object(object), {});
    opaque = result.isObject();
    return result;
  };
  bool opaque = false;
  Value x = operand(a, opaque);
  if (unwinding() || opaque) return Value::boolean(false);
  Value y = operand(b, opaque);
  if (unwinding() || opaque) return Value::boolean(false);
  if (x.isString() && y.isString()) return Value::boolean(textLess(x.asString().view(), y.asString().view()));
  double p = toNumber(x);
  double q = toNumber(y);
  if (std::isnan(p) || std::isnan(q)) return Value();
  return Value::boolean(p < q);
}

// ---------------------------------------------------------------------------
// properties

Property* Machine::find(Object* object, const String& name, Object** holder) {
  String atom = intern(name);
  const void* key = keyOf(atom);
  int steps = 0;
  for (Object* o = object; o && steps < kMaxChain; o = o->proto(), ++steps) {
    Property* p = o->own(key);
    if (p && propertyVisible(p->flags, m_version)) {
      if (holder) *holder = o;
      return p;
    }
  }
  return nullptr;
}

Value Machine::get(const Value& object, const String& name) {
  switch (object.kind()) {
    case Value::Kind::Undefined:
    case Value::Kind::Null: return Value();
    case Value::Kind::String:
    case Value::Kind::Number:
    case Value::Kind::Boolean:
      if (!convertsThroughOwnClass(object)) {
        Object* wrapper = wrapThroughGlobalClass(object);
        return wrapper ? getFrom(wrapper, Value::object(wrapper), name) : Value();
      }
      break;
    case Value::Kind::Object: break;
  }
  switch (object.kind()) {
    case Value::Kind::Undefined:
    case Value::Kind::Null: return Value();
    case Value::Kind::String: {
      String atom = intern(name);
      if (keyOf(atom) == keyOf(m_names.length)) {
        std::string_view s = object.asString().view();
        return Value::number(double(m_version >= 6 ? utf16Length(s) : s.size()));
      }
      return getFrom(m_protos.string, object, atom);
    }
    case Value::Kind::Number: return getFrom(m_protos.number, object, name);
    case Value::Kind::Boolean: return getFrom(m_protos.boolean, object, name);
    case Value::Kind::Object: {
      Object* o = liveObject(object.asObject());
      if (!o) return Value();
      return getFrom(o, Value::object(o), name);
    }
  }
  return Value();
}

bool Machine::getFromChain(Object* object, const Value& thisValue, const String& atom, Value& out,
                           Object** holder) {
  const void* key = keyOf(atom);
  if (key == keyOf(m_names.proto)) {
    // super stands for the prototype it reads through: its __proto__ is
    // that prototype's.
    if (object->kind() == ObjectKind::Super) {
      Object* above = object->proto() ? object->proto()->proto() : nullptr;
      out = above ? Value::object(above) : Value();
    } else if (object->proto()) {
      out = Value::object(object->proto());
    } else {
      // An object made without a prototype (new of a function that has
      // none, Object.prototype itself) reads __proto__ as undefined.
      out = Value();
    }
    if (holder) *holder = object;
    return true;
  }
  int steps = 0;
  Object* o = object;
  for (; o && steps < kMaxChain; o = o->proto(), ++steps) {
    if (o->getSpecial(*this, atom, out)) {
      if (holder) *holder = o;
      return true;
    }
    Property* p = o->own(key);
    if (p && propertyVisible(p->flags, m_version)) {
      if (holder) *holder = o;
      if (!p->isAccessor()) {
        out = p->value;
      } else {
        // A getter Flash will not run reads the value last written.
        Value stored = p->value;
        if (!callAccessor(p->getter, o, key, thisValue, {}, out)) out = stored;
      }
      return true;
    }
  }
  // Only a circular chain is this long.
  if (o) abort("script: a prototype chain leads back to itself; script stopped");
  return false;
}

bool Machine::lookup(Object* object, const String& name, Value& out) {
  object = liveObject(object);
  if (!object) return false;
  return getFromChain(object, Value::object(object), intern(name), out, nullptr);
}

Value Machine::getWithHolder(Object* object, const Value& thisValue, const String& name, Object** holder) {
  if (!object) return Value();
  Value out;
  if (getFromChain(object, thisValue, intern(name), out, holder)) return out;
  return getFrom(object, thisValue, name);
}

Value Machine::getFrom(Object* object, const Value& thisValue, const String& name) {
  if (!object) return Value();
  String atom = intern(name);
  Value out;
  if (getFromChain(object, thisValue, atom, out, nullptr)) return out;
  // A name found nowhere goes to __resolve, when the object has one.
  const void* key = keyOf(atom);
  // Flash passes over a __resolve that is a primitive or a clip and takes
  // the next one up the chain; any other object ends the search.
  if (key == keyOf(m_names.resolve) || unwinding()) return Value();
  Object* holder = nullptr;
  int steps = 0;
  for (Object* from = object; from && steps < kMaxChain; from = holder->proto(), ++steps) {
    Property* resolve = find(from, m_names.resolve, &holder);
    if (!resolve) return Value();
    if (resolve->isAccessor()) return Value();
    Object* function = resolve->value.objectOrNull();
    if (!function || function->kind() == ObjectKind::Clip) continue;
    if (function->kind() != ObjectKind::Function) return Value();
    Value arg = Value::string(atom);
    return call(resolve->value, thisValue, std::span<const Value>(&arg, 1));
  }
  return Value();
}

Object* Machine::makeSuper(Object* holder, const Value& thisValue) {
  if (!holder) return nullptr;
  Object* super = m_heap.make<Object>(holder->proto(), ObjectKind::Super);
  super->setPrimitive(thisValue);
  // Found without __resolve: super() never asks it.
  Value constructor;
  getFromChain(holder, thisValue, m_names.constructorName, constructor, nullptr);
  defineValue(super, "__constructor__", constructor, PropertyFlag::Hidden);
  return super;
}

Value Machine::callWithSuper(const Value& function, const Value& thisValue, std::span<const Value> args,
                             Object* holder) {
  if (unwinding()) return Value();
  Object* object = function.objectOrNull();
  if (!object || object->kind() != ObjectKind::Function) return Value();
  auto& fn = *static_cast<FunctionObject*>(object);
  Object* super = fn.script() ? makeSuper(holder, thisValue) : nullptr;
  return callFunction(fn, thisValue, args, false, super);
}

void Machine::reportMissingMethod(const Value& object, const String& name) {
  BuiltinClass owner;
  if (object.isString()) {
    owner = BuiltinClass::String;
  } else if (object.isNumber()) {
    owner = BuiltinClass::Number;
  } else if (object.isBoolean()) {
    owner = BuiltinClass::Boolean;
  } else if (object.isObject() && object.asObject()->kind() == ObjectKind::Clip) {
    owner = BuiltinClass::MovieClip;
  } else {
    return;
  }
  if (!isBuiltinMethod(owner, name.view(), m_version)) return;
  // Built in a buffer on the stack: a loop may call a missing method
  // millions of times a frame, and the list finds a name it has without
  // allocating. Built-in names are short; the list cuts longer ones anyway.
  char text[96];
  const int n = std::snprintf(text, sizeof text, "%s.%.*s", builtinClassName(owner),
                              int(std::min<size_t>(name.size(), 64)), name.data());
  m_host.unsupported(ScriptHost::Missing::Method,
                     std::string_view(text, size_t(std::clamp(n, 0, int(sizeof text) - 1))));
}

void Machine::set(const Value& object, const String& name, const Value& value) {
  Object* o = liveObject(object.objectOrNull());
  if (!o) return;
  setOn(o, Value::object(o), name, value);
}

bool Machine::setOn(Object* object, const Value& thisValue, const String& name, const Value& value) {
  String atom = intern(name);
  const void* key = keyOf(atom);
  if (key == keyOf(m_names.proto)) {
    // A chain may be made circular: a lookup that goes round it stops the
    // script (see getFromChain), as in Flash.
    if (value.isObject() || value.isNullish()) object->setProto(value.objectOrNull());
    return true;
  }
  if (object->setSpecial(*this, atom, value)) return true;
  // A watch on the name sees the write first; what it returns is written.
  // The old value it is given is the one stored where the name is found,
  // on the object or up its chain; for a property made by addProperty that
  // is the last value written to it (the getter is not asked).
  auto watched = [&](const Value& old, Value& stored) {
    if (object->hasWatches()) callWatch(object, atom, thisValue, old, value, stored);
  };
  Property* own = object->own(key);
  if (own && !propertyVisible(own->flags, m_version)) {
    // A write to a property hidden from this version makes it a plain
    // property of this version's.
    own->getter = own->setter = nullptr;
    own->flags = 0;
  }
  Property* inherited = nullptr;
  if (!own) {
    // An inherited accessor takes the write.
    Object* holder = nullptr;
    inherited = object->proto() ? find(object->proto(), atom, &holder) : nullptr;
    if (inherited && inherited->isAccessor()) return setAccessor(holder, object, key, thisValue, value, watched);
  } else {
    if (own->isAccessor()) return setAccessor(object, object, key, thisValue, value, watched);
    if (own->flags & PropertyFlag::ReadOnly) return false;
  }
  Value stored = value;
  if (object->hasWatches()) {
    watched(own ? own->value : inherited ? inherited->value : Value(), stored);
    // A callback that throws leaves the property undefined.
    if (aborting()) return false;
    own = object->own(key);  // the callback may have changed the object
  }
  if (own) {
    own->value = std::move(stored);
  } else {
    object->add(key, atom, std::move(stored));
    m_heap.charge(sizeof(Property));
  }
  return !unwinding();
}

bool Machine::callWatch(Object* object, const String& atom, const Value& thisValue, const Value& old,
                        const Value& value, Value& stored) {
  const void* key = keyOf(atom);
  for (const Object::Watch& w : object->watches()) {
    if (keyOf(intern(w.name)) != key) continue;
    Value args[] = {Value::string(atom), old, value, w.data};
    Value result;
    Object* callback = w.callback;  // the list may change while it runs
    if (!callAccessor(callback, object, key, thisValue, args, result)) return false;
    stored = throwing() ? Value() : result;
    return true;
  }
  return false;
}

template <typename Watched>
bool Machine::setAccessor(Object* holder, Object* object, const void* key, const Value& thisValue,
                          const Value& value, Watched& watched) {
  Value stored = value, ignored;
  Property* p = holder->own(key);
  watched(p ? p->value : Value(), stored);
  if (unwinding()) return false;
  // Calls may change the holder's properties: each step finds the
  // property again.
  p = holder->own(key);
  if (!p || !p->isAccessor()) return true;
  if (p->setter) callAccessor(p->setter, object, key, thisValue, std::span<const Value>(&stored, 1), ignored);
  if (unwinding()) return false;
  // The value written is kept: a getter Flash will not run reads it.
  p = holder->own(key);
  if (p && p->isAccessor()) p->value = std::move(stored);
  return true;
}

bool Machine::hasProperty(Object* object, const String& name) {
  object = liveObject(object);
  if (!object) return false;
  Value special;
  String atom = intern(name);
  for (Object* o = object; o; o = o->proto()) {
    if (o->getSpecial(*this, atom, special)) return true;
    if (o->own(keyOf(atom))) return true;
  }
  return false;
}

bool Machine::hasOwnProperty(Object* object, const String& name) {
  object = liveObject(object);
  if (!object) return false;
  String atom = intern(name);
  // __proto__ is every object's own member, as long as it has a prototype.
  if (keyOf(atom) == keyOf(m_names.proto)) return object->proto() != nullptr;
  Property* p = object->own(keyOf(atom));
  if (p) return propertyVisible(p->flags, m_version);
  if (object->kind() == ObjectKind::Array) {
    Value special;
    return object->getSpecial(*this, atom, special);
  }
  return false;
}

bool Machine::deleteProperty(Object* object, const String& name) {
  object = liveObject(object);
  if (!object) return false;
  String atom = intern(name);
  const void* key = keyOf(atom);
  Property* p = object->own(key);
  if (!p) return object->deleteSpecial(*this, atom);
  if (!propertyVisible(p->flags, m_version) || (p->flags & PropertyFlag::DontDelete)) return false;
  return object->remove(key);
}

void Machine::enumerate(Object* object, std::vector<String>& names) {
  object = liveObject(object);
  if (!object) return;
  std::unordered_set<const void*> seen;
  int steps = 0;
  for (Object* o = object; o && steps < kMaxChain; o = o->proto(), ++steps) {
    std::vector<String> special;
    o->enumerateSpecial(*this, special);
    for (String& name : special) {
      String atom = intern(name);
      if (seen.insert(keyOf(atom)).second) names.push_back(std::move(atom));
    }
    for (const Property& p : o->properties()) {
      const void* key = keyOf(p.name);
      if (!seen.insert(key).second) continue;
      if ((p.flags & PropertyFlag::DontEnum) || !propertyVisible(p.flags, m_version)) continue;
      names.push_back(p.name);
    }
  }
}

bool Machine::instanceOf(const Value& value, Object* constructor) {
  Object* object = liveObject(value.objectOrNull());
  if (!object || !constructor) return false;
  Object* target = get(constructor, "prototype").objectOrNull();
  if (!target) return false;
  int steps = 0;
  for (Object* o = object->proto(); o && steps < kMaxChain; o = o->proto(), ++steps) {
    if (o == target) return true;
    // The interfaces an ActionScript 2 class implements, and the ones
    // those interfaces extend in turn (an interface's own ImplementsOp).
    auto it = m_interfaces.find(o);
    if (it == m_interfaces.end()) continue;
    std::vector<Object*> pending(it->second.begin(), it->second.end());
    while (!pending.empty() && steps < kMaxChain) {
      Object* iface = pending.back();
      pending.pop_back();
      ++steps;
      if (iface == constructor) return true;
      Object* ifaceProto = get(iface, "prototype").objectOrNull();
      for (Object* p = ifaceProto; p && steps < kMaxChain; p = p->proto(), ++steps) {
        if (p == target) return true;
        auto inner = m_interfaces.find(p);
        if (inner != m_interfaces.end() && pending.size() < size_t(kMaxChain)) pending.insert(pending.end(), inner->second.begin(), inner->second.end());
      }
    }
  }
  return false;
}

void Machine::setInterfaces(Object* prototype, std::vector<Object*> interfaces) {
  m_interfaces[prototype] = std::move(interfaces);
}

// ---------------------------------------------------------------------------
// making objects and functions

ArrayObject* Machine::newArray() { return m_heap.make<ArrayObject>(m_protos.array ? m_protos.array : m_protos.object); }

ArrayObject* Machine::newArray(std::span<const Value> elements) {
  ArrayObject* array = newArray();
  array->elements().assign(elements.begin(), elements.end());
  m_heap.charge(elements.size() * sizeof(Value));
  return array;
}

FunctionObject* Machine::newNative(NativeFunction call, NativeFunction construct) {
  return m_heap.make<FunctionObject>(m_protos.function, call, construct);
}

Object* Machine::makePrototype(FunctionObject* function) {
  Object* proto = newObject();
  defineValue(function, "prototype", Value::object(proto), PropertyFlag::Hidden);
  defineValue(proto, "constructor", Value::object(function), PropertyFlag::Hidden);
  return proto;
}

FunctionObject* Machine::defineClass(std::string_view name, NativeFunction call, NativeFunction construct,
                                     Object* prototype, uint16_t flags) {
  FunctionObject* function = newNative(call, construct);
  if (!prototype) prototype = newObject();
  defineValue(function, "prototype", Value::object(prototype), PropertyFlag::Hidden);
  defineValue(prototype, "constructor", Value::object(function), PropertyFlag::Hidden);
  defineValue(m_global, name, Value::object(function), flags);
  return function;
}

FunctionObject* Machine::defineMethod(Object* object, std::string_view name, NativeFunction call,
                                      uint16_t flags) {
  FunctionObject* function = newNative(call);
  defineValue(object, name, Value::object(function), flags);
  return function;
}

void Machine::defineValue(Object* object, std::string_view name, Value value, uint16_t flags) {
  defineValue(object, intern(name), std::move(value), flags);
}

void Machine::defineValue(Object* object, const String& name, Value value, uint16_t flags) {
  String atom = intern(name);
  const void* key = keyOf(atom);
  if (Property* p = object->own(key)) {
    p->value = std::move(value);
    p->getter = p->setter = nullptr;
    p->flags = flags;
    return;
  }
  object->add(key, atom, std::move(value), flags);
  m_heap.charge(sizeof(Property));
}

Value Machine::makeString(std::string text) {
  if (text.size() > ScriptLimits::kMaxStringLength) {
    abort("script: a string grew past its limit; script stopped");
    return Value::string(String());
  }
  chargeWork(text.size());
  return Value::string(String(text));
}

// ---------------------------------------------------------------------------
// calls and construction

Value Machine::call(const Value& function, const Value& thisValue, std::span<const Value> args) {
  if (unwinding()) return Value();
  Object* object = function.objectOrNull();
  if (!object || object->kind() != ObjectKind::Function) return Value();
  return callFunction(*static_cast<FunctionObject*>(object), thisValue, args, false);
}

Value Machine::callMethod(const Value& object, const String& name, std::span<const Value> args) {
  Value function = get(object, name);
  if (unwinding()) return Value();
  Value self = object.isObject() ? Value::object(liveObject(object.asObject())) : object;
  return call(function, self, args);
}

Value Machine::construct(const Value& constructor, std::span<const Value> args) {
  if (unwinding()) return Value();
  Object* object = constructor.objectOrNull();
  if (!object || object->kind() != ObjectKind::Function) return Value();
  auto& function = *static_cast<FunctionObject*>(object);
  Value proto = get(constructor, m_names.prototype);
  Object* instance = newObject(proto.objectOrNull());
  defineValue(instance, "__constructor__", constructor, PropertyFlag::Hidden);
  if (m_version < 7) defineValue(instance, "constructor", constructor, PropertyFlag::Hidden);
  Value result = callFunction(function, Value::object(instance), args, true);
  if (function.constructor() && result.isObject()) return result;
  // A native constructor that answers null made nothing (a BitmapData of
  // a size Flash refuses): new gives undefined.
  if (function.constructor() && result.isNull()) return Value();
  return Value::object(instance);
}

Value Machine::callFunction(FunctionObject& function, const Value& thisValue, std::span<const Value> args,
                            bool construct, Object* superObject) {
  if (m_callDepth >= m_maxCallDepth) {
    abort(m_maxCallDepth == ScriptLimits::kMaxCallDepth ? "script: 256 levels of recursion were exceeded; script stopped"
                                                        : "script: the movie's recursion limit was exceeded; script stopped");
    return Value();
  }
  ++m_callDepth;
  ++m_runs;
  Value result;
  if (function.script()) {
    result = m_interpreter->callScript(function, thisValue, args, superObject);
  } else {
    NativeFunction entry = construct && function.constructor() ? function.constructor() : function.native();
    if (entry) {
      NativeCall nativeCall{*this, thisValue, args, function, construct};
      result = entry(nativeCall);
    }
  }
  --m_runs;
  --m_callDepth;
  if (m_runs == 0) endOutermostRun();
  return result;
}

bool Machine::callAccessor(Object* function, Object* object, const void* key, const Value& thisValue,
                           std::span<const Value> args, Value& result) {
  // Flash skips one that would run too deep inside the ones of the same
  // property; before SWF 7, inside any one of them at all.
  const int limit = m_version < 7 ? 1 : ScriptLimits::kMaxAccessorDepth;
  int running = 0;
  for (const RunningAccessor& r : m_runningAccessors)
    if (r.object == object && r.key == key && ++running >= limit) return false;
  m_runningAccessors.push_back({object, key});
  result = call(Value::object(function), thisValue, args);
  m_runningAccessors.pop_back();
  return true;
}

Machine::Status Machine::runTimeline(ClipRef clip, std::span<const uint8_t> code) {
  return m_interpreter->runTimeline(clip, code);
}

void Machine::endOutermostRun() {
  // A throw nobody caught is reported; an abort ends here.
  if (m_throwing) {
    Value thrown = catchThrown();
    std::string text = toStdString(thrown);
    // Flash's trace log shows it too.
    m_host.trace("Warning: Uncaught exception, " + text);
    m_host.warn("script: uncaught exception: " + text);
  }
  m_aborting = false;
}

// ---------------------------------------------------------------------------
// errors

void Machine::throwValue(Value value) {
  if (m_aborting) return;
  m_thrown = std::move(value);
  m_throwing = true;
}

Value Machine::catchThrown() {
  m_throwing = false;
  Value thrown = std::move(m_thrown);
  m_thrown = Value();
  return thrown;
}

void Machine::abort(std::string_view warning) {
  if (!m_aborting) m_host.warn(warning);
  m_aborting = true;
  m_throwing = false;
  m_thrown = Value();
}

}  // namespace engine::script
