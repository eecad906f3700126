#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/script/ArrayObject.h"
#include "engine/script/AtomTable.h"
#include "engine/script/Function.h"
#include "engine/script/Heap.h"
#include "engine/script/Object.h"
#include "engine/script/ScriptHost.h"
#include "engine/script/ScriptLimits.h"
#include "engine/script/Value.h"

namespace engine::script {

class Interpreter;

// The ActionScript 1/2 machine of one movie: its heap, atoms, global
// object and built-in classes, and the interpreter that runs the movie's
// action blocks. The movie layer drives it (timeline code, events,
// collection between frames) and answers what it asks of clips through
// ScriptHost.
//
// Everything a script does goes through here: property access along
// prototype chains (with getters, setters, watches and __resolve), the
// conversions between values, calls and construction. Built-in classes
// (script/builtins/) are native functions over this interface.
//
// Errors: a thrown script value is pending (throwing()) until a Try catches
// it or the outermost run ends; a limit reached aborts every run in
// progress (aborting()). Native functions that call back into script check
// these and return at once.
class Machine {
public:
  enum class Status {
    Normal,    // ran to the end of the block
    Returned,  // a Return action ended the block
    Thrown,    // an uncaught Throw ended the block
    Aborted,   // a broken record or a limit stopped it
  };

  Machine(ScriptHost& host, int swfVersion);
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  ScriptHost& host() { return m_host; }
  int version() const { return m_version; }
  AtomTable& atoms() { return m_atoms; }
  Heap& heap() { return m_heap; }
  const Heap& heap() const { return m_heap; }

  // --- Running --------------------------------------------------------------

  // Runs a timeline's action block with the clip as `this` and target.
  Status runTimeline(ClipRef clip, std::span<const uint8_t> code);
  // Calls a function value; undefined when it is not one. A pending throw
  // or abort leaves undefined.
  Value call(const Value& function, const Value& thisValue, std::span<const Value> args);
  // Calls object[name](args).
  Value callMethod(const Value& object, const String& name, std::span<const Value> args);
  // new constructor(args); undefined when it is not a function.
  Value construct(const Value& constructor, std::span<const Value> args);

  // A new frame: the action budget starts again.
  void beginFrame() { m_budget = ScriptLimits::kActionBudgetPerFrame; }
  uint64_t& budget() { return m_budget; }
  // Work beyond the action itself, in bytes built: charged to the action
  // budget, so a loop that builds long strings is stopped by the work it
  // does, not by its count of actions.
  void chargeWork(size_t bytes) {
    const uint64_t actions = bytes / ScriptLimits::kBytesPerAction;
    m_budget -= std::min(m_budget, actions);
  }
  // Frees what nothing reaches: the roots are the global object, every
  // live clip's object, and what the host marks (queued work, timers).
  // Only between runs.
  size_t collectGarbage();
  // Further roots the host keeps (event handlers queued, intervals).
  std::vector<Value>& extraRoots() { return m_extraRoots; }

  // --- Timers ---------------------------------------------------------------

  // setInterval and setTimeout: a function (or an object and the name of
  // its method, looked up at each call) called with args every interval
  // milliseconds of movie time, or once. Returns the timer's id (from 1).
  int addTimer(const Value& function, const Value& object, const String& method,
               std::vector<Value> args, double interval, bool once);
  bool removeTimer(int id);
  // Movie time passes: the timers that fall due run, in the order they
  // fall due.
  void advanceTimers(double milliseconds);

  // --- Clips ----------------------------------------------------------------

  // The script object of a live clip, made on first use; nullptr when the
  // clip is gone.
  Object* clipObject(ClipRef clip);
  // The clip is removed: its object no longer answers for it (references
  // to it find a clip of the same path, if one appears).
  void clipRemoved(ClipRef clip);
  // The clip a value stands for: a clip object (followed by path when its
  // clip was removed), or nothing.
  ClipRef clipOf(const Value& value);
  // The object a clip reference leads to now: itself while its clip lives,
  // else the object of the clip now at its path, else nullptr.
  Object* liveObject(Object* object);
  ClipRef resolvePath(ClipRef base, std::string_view path);
  // The object a target path leads to from start ("a/b", "a.b", "a:b",
  // "../a", "/a" from the root), through clips and plain objects alike;
  // nullptr when a step finds no object.
  Object* walkPath(Object* start, std::string_view path);
  // One step of a target path: a clip's child of that name, else the
  // object's property, which must be an object.
  Object* pathStep(Object* object, std::string_view name);
  // gotoAndPlay / gotoAndStop / GotoFrame2: a frame number (from 1) or a
  // label, or "path:frame" aiming at another clip; bias is the scene bias.
  void gotoFrame(ClipRef clip, const Value& frame, bool play, int bias = 0);

  // --- Values ---------------------------------------------------------------

  String intern(std::string_view text) { return m_atoms.intern(text); }
  String intern(const String& text) { return m_atoms.intern(text); }
  // The key a name is looked up by: its atom from SWF 7 on, the folded
  // atom before. The one place where names lose their case.
  const void* keyOf(const String& atom) const { return m_version >= 7 ? atom.key() : atom.foldedKey(); }
  bool sameName(const String& a, const String& b) { return keyOf(intern(a)) == keyOf(intern(b)); }

  enum class Hint { None, Number, String };
  Value toPrimitive(const Value& value, Hint hint = Hint::None);
  double toNumber(const Value& value);
  String toString(const Value& value);
  std::string toStdString(const Value& value) { return toString(value).str(); }
  bool toBoolean(const Value& value) const;
  // The object of a value: itself, or a new wrapper of a primitive;
  // nullptr for undefined and null.
  Object* toObject(const Value& value);
  const char* typeOf(const Value& value);
  // Equals2 (==) and Less2 (<: undefined when either side is NaN).
  bool looseEquals(const Value& a, const Value& b);
  // StrictEquals (===): as strictEquals, but two clip references are the
  // same clip when they lead to the same path, as Flash resolves them.
  bool strictlyEqual(const Value& a, const Value& b);
  Value lessThan(const Value& a, const Value& b);
  // A number, a string or a boolean as its own kind in SWF 4 style
  // results: booleans from SWF 5 on, 1 and 0 before.
  Value truth(bool value) const { return m_version >= 5 ? Value::boolean(value) : Value::number(value ? 1 : 0); }

  // --- Properties -----------------------------------------------------------

  // object[name]: primitives read through their class's prototype.
  Value get(const Value& object, const String& name);
  Value get(Object* object, const String& name) { return get(Value::object(object), name); }
  Value get(Object* object, std::string_view name) { return get(Value::object(object), intern(name)); }
  // object[name] = value, through setters, watches and read-only flags.
  void set(const Value& object, const String& name, const Value& value);
  void set(Object* object, std::string_view name, const Value& value) { set(Value::object(object), intern(name), value); }
  // The value of name along object's chain (no __resolve); false when no
  // object in the chain has it.
  bool lookup(Object* object, const String& name, Value& out);
  // get() that also tells which object of the chain held the name.
  Value getWithHolder(Object* object, const Value& thisValue, const String& name, Object** holder);
  // Calls a function found on holder: inside it, super is what lies above
  // holder.
  Value callWithSuper(const Value& function, const Value& thisValue, std::span<const Value> args,
                      Object* holder);
  // The object `super` stands for in a method found on holder.
  Object* makeSuper(Object* holder, const Value& thisValue);
  // A method call that found no function: reported when Flash has it.
  void reportMissingMethod(const Value& object, const String& name);
  // The property name reaches along object's prototype chain (visible to
  // this version), and the object that holds it.
  Property* find(Object* object, const String& name, Object** holder = nullptr);
  bool hasProperty(Object* object, const String& name);
  bool hasOwnProperty(Object* object, const String& name);
  bool deleteProperty(Object* object, const String& name);
  // The names for..in visits: own then inherited, enumerable, each once,
  // in Flash's order.
  void enumerate(Object* object, std::vector<String>& names);
  // Runs the watch set on object's name, if any, for a write of value over
  // old; what it returns (undefined when it throws) goes in stored. False
  // when no watch ran.
  bool callWatch(Object* object, const String& atom, const Value& thisValue, const Value& old,
                 const Value& value, Value& stored);
  bool instanceOf(const Value& value, Object* constructor);
  // ImplementsOp: the interfaces (constructors) a class's prototype implements.
  void setInterfaces(Object* prototype, std::vector<Object*> interfaces);

  // --- Making things --------------------------------------------------------

  Object* newObject() { return newObject(m_protos.object); }
  Object* newObject(Object* proto) { return m_heap.make<Object>(proto); }
  ArrayObject* newArray();
  ArrayObject* newArray(std::span<const Value> elements);
  FunctionObject* newNative(NativeFunction call, NativeFunction construct = nullptr);
  // A native class: its constructor function with a `prototype` object
  // whose `constructor` points back, stored on the global object.
  FunctionObject* defineClass(std::string_view name, NativeFunction call, NativeFunction construct,
                              Object* prototype, uint16_t flags = PropertyFlag::DontEnum);
  // A native method on an object (built-in members are hidden from for..in).
  FunctionObject* defineMethod(Object* object, std::string_view name, NativeFunction call,
                               uint16_t flags = PropertyFlag::Hidden);
  void defineValue(Object* object, std::string_view name, Value value,
                   uint16_t flags = PropertyFlag::Hidden);
  void defineValue(Object* object, const String& atom, Value value, uint16_t flags = PropertyFlag::Hidden);
  // Gives a function its `prototype` object (new, empty, constructor back).
  Object* makePrototype(FunctionObject* function);
  // A string value from text the machine built; a string longer than the
  // limit aborts the script (the value is then empty).
  Value makeString(std::string text);

  struct Prototypes {
    Object* object = nullptr;
    Object* function = nullptr;
    Object* array = nullptr;
    Object* string = nullptr;
    Object* number = nullptr;
    Object* boolean = nullptr;
    Object* date = nullptr;
    Object* error = nullptr;
    Object* movieClip = nullptr;
    Object* button = nullptr;
    Object* textField = nullptr;
  };
  Prototypes& prototypes() { return m_protos; }

  // Atoms of the names the machine itself looks for, made once.
  struct Names {
    String proto, resolve, length, prototype, thisName, global, root, parent, constructorName, valueOf,
        toString, level0, arguments, super, callee, caller;
    // The classes a primitive converts through.
    String stringClass, numberClass, booleanClass;
  };
  const Names& names() const { return m_names; }
  Object* global() { return m_global; }

  // --- Errors and limits ----------------------------------------------------

  // Throws a script value: pending until caught.
  void throwValue(Value value);
  bool throwing() const { return m_throwing; }
  // The pending thrown value, taken (the throw ends).
  Value catchThrown();
  // Stops every run in progress, with a warning for the host.
  void abort(std::string_view warning);
  bool aborting() const { return m_aborting; }
  // Either of the two: native code returns at once.
  bool unwinding() const { return m_throwing || m_aborting; }
  // Reports a built-in the machine lacks (once per name, by the host).
  void lacks(ScriptHost::Missing kind, std::string_view name) { m_host.unsupported(kind, name); }

  // Calls in progress (for recursion limits and `arguments.caller`).
  int callDepth() const { return m_callDepth; }
  // A movie's own recursion limit, counted with the timeline's level; it
  // can lower the machine's limit but not raise it.
  void setMaxRecursionDepth(int levels) { m_maxCallDepth = std::clamp(levels - 1, 0, ScriptLimits::kMaxCallDepth); }

private:
  friend class Interpreter;

  Value callFunction(FunctionObject& function, const Value& thisValue, std::span<const Value> args,
                     bool construct, Object* superObject = nullptr);
  // Calls a getter, setter or watch callback of object's property key;
  // false when Flash would skip it (too many running inside each other,
  // or before SWF 7 one of the same property running).
  bool callAccessor(Object* function, Object* object, const void* key, const Value& thisValue,
                    std::span<const Value> args, Value& result);
  template <typename Watched>
  bool setAccessor(Object* holder, Object* object, const void* key, const Value& thisValue, const Value& value,
                   Watched& watched);
  Value getFrom(Object* object, const Value& thisValue, const String& name);
  bool convertsThroughOwnClass(const Value& primitive);
  Object* wrapThroughGlobalClass(const Value& primitive);
  bool getFromChain(Object* object, const Value& thisValue, const String& atom, Value& out, Object** holder);
  bool looseEqualsSwf5(const Value& a, const Value& b);
  bool sameObject(Object* a, Object* b);
  bool setOn(Object* object, const Value& thisValue, const String& name, const Value& value);
  void installBuiltins();
  void endOutermostRun();

  ScriptHost& m_host;
  int m_version;
  AtomTable m_atoms;
  Names m_names;
  Heap m_heap;
  Object* m_global = nullptr;
  Prototypes m_protos;
  std::unique_ptr<Interpreter> m_interpreter;

  struct Timer {
    int id;
    Value function;
    Value object;
    String method;
    std::vector<Value> args;
    double interval;
    double due;
    bool once;
  };
  std::vector<Timer> m_timers;
  double m_timerClock = 0;
  int m_nextTimerId = 1;

  std::unordered_map<uint32_t, Object*> m_clipObjects;
  std::vector<Value> m_extraRoots;
  std::unordered_map<Object*, std::vector<Object*>> m_interfaces;

  uint64_t m_budget = ScriptLimits::kActionBudgetPerFrame;
  int m_callDepth = 0;
  int m_maxCallDepth = ScriptLimits::kMaxCallDepth;
  struct RunningAccessor {
    Object* object;
    const void* key;
  };
  std::vector<RunningAccessor> m_runningAccessors;
  bool m_throwing = false;
  bool m_aborting = false;
  int m_runs = 0;  // nested runs from the host; the abort flag clears when the last ends
  Value m_thrown;
};

}  // namespace engine::script
