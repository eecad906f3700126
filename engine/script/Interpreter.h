#pragma once

#include <cstdint>
#include <iterator>
#include <map>
#include <memory>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/script/Action.h"
#include "engine/script/Machine.h"

namespace engine::script {

// Runs action blocks for the machine. Each block is decoded once, the
// first time it runs, and kept with its push values made (strings as
// atoms); branches find their target by offset.
//
// The families of actions live in files of their own:
//   Interpreter.cpp          the loop, nested blocks, functions, exceptions
//   InterpreterTimeline.cpp  timeline control, targets, clip properties, URLs
//   InterpreterValues.cpp    arithmetic, comparison, strings, conversions
//   InterpreterObjects.cpp   variables, members, objects, calls, enumeration
class Interpreter {
public:
  using Status = Machine::Status;

  explicit Interpreter(Machine& machine) : m(machine) {}

  Status runTimeline(ClipRef clip, std::span<const uint8_t> code);
  Value callScript(FunctionObject& function, const Value& thisValue, std::span<const Value> args,
                   Object* superObject);
  void markRoots(Tracer& tracer) const;

private:
  // A block decoded once.
  struct Block {
    std::span<const uint8_t> code;
    std::vector<Action> actions;
    // Per action: the values of a Push made ahead (registers and pool
    // entries are filled in when it runs), and a ConstantPool's atoms.
    std::vector<std::vector<Value>> values;
    std::string error;  // a broken record ends the block here
    // Whether the code names `super` or `arguments` anywhere (nested
    // functions included): a call makes them only then.
    bool mentionsSuper = false;
    bool mentionsArguments = false;
    bool pushesConstants = false;  // names may come from the pool it runs with
  };

  // One activation: timeline code or a function call.
  struct Frame {
    const Block* block = nullptr;
    Scope* scope = nullptr;
    Scope* baseScope = nullptr;  // the scope before any SetTarget
    Value thisValue;
    ClipRef baseClip;  // the clip the code belongs to
    ClipRef target;    // where timeline actions go (SetTarget moves it)
    bool targetLost = false;  // SetTarget found nothing: target is the root in its stead
    // A DefineFunction2 body's own registers; the registers past them, and
    // all of them for other code, are the machine's four shared ones.
    std::vector<Value> registers;
    // False when a DefineFunction2 body preloads or suppresses `this`: the
    // name then reads through the scope chain.
    bool thisInScope = true;
    std::shared_ptr<const std::vector<Value>> constants;
    FunctionObject* callee = nullptr;
    Object* superObject = nullptr;
    Object* arguments = nullptr;
    size_t stackBase = 0;
    Value returnValue;
    int depth = 0;  // nested blocks within this activation
  };

  const Block* decode(std::span<const uint8_t> code);
  void noteName(Block& block, const String& atom) const;
  Status run(Frame& frame);
  // Runs the actions whose offsets lie in [begin, end). A branch to an
  // offset outside the range ends it, leaving where to go on in exit.
  Status runRange(Frame& frame, size_t begin, size_t end, size_t& exit);
  size_t indexAt(const Block& block, size_t offset) const;

  // One action; next is where to go on (an offset in the block).
  Status execute(Frame& frame, size_t index, size_t& next);
  // The families: false when the action is not theirs.
  bool executeTimeline(Frame& frame, const Action& action, size_t& next);
  bool executeValues(Frame& frame, const Action& action);
  bool executeObjects(Frame& frame, const Action& action);
  Status executeBlocks(Frame& frame, size_t index, size_t& next);
  void lacksAction(ActionCode code);

  // Register r of the frame; nullptr past the last one.
  Value* reg(Frame& frame, size_t r) {
    if (r < frame.registers.size()) return &frame.registers[r];
    return r < std::size(m_globalRegisters) ? &m_globalRegisters[r] : nullptr;
  }
  Value thisFromScope(Frame& frame);

  // The stack of the current activation: empty gives undefined.
  Value pop(Frame& frame);
  void push(Value value);
  double popNumber(Frame& frame) { return m.toNumber(pop(frame)); }
  String popString(Frame& frame) { return m.toString(pop(frame)); }
  // The text of an operand of the SWF 4 string and target actions: an
  // object's toString counts only when it gives a string.
  String operandText(const Value& value);
  std::vector<Value> popArguments(Frame& frame);

  // Variables by name, through the scope chain; names may be paths.
  Value getVariable(Frame& frame, const String& name);
  void setVariable(Frame& frame, const String& name, const Value& value);
  void defineLocal(Frame& frame, const String& name, const Value& value, bool onlyIfMissing);
  Object* targetObject(Frame& frame);
  // The clip variables and empty paths refer to: the target, or, once it
  // is removed, the clip the code belongs to, or else the root.
  ClipRef scopeClip(Frame& frame);
  // A scope's object, with a removed clip's timeline giving way to
  // scopeClip's.
  Object* scopeObject(Frame& frame, const Scope* scope);
  // The clip a CloneSprite or RemoveSprite names: a clip reference, or a
  // path from the current target.
  ClipRef clipTarget(Frame& frame, const Value& target);
  // The clip GetProperty and SetProperty name: a clip, a path from the
  // scope's clip, or that clip itself for the empty string.
  ClipRef propertyTarget(Frame& frame, const Value& target);
  // Splits "path:name" / "a.b.name" into the object the path leads to.
  // A read looks on through the scopes for an object that has the name; a
  // write takes the first object the path reaches.
  bool resolveVariablePath(Frame& frame, std::string_view name, Value& object, String& member,
                           bool forRead = false);

  Machine& m;
  std::vector<Value> m_stack;
  // The constant pool the last ConstantPool set: the player keeps one, so a
  // block without a pool of its own reads the one run before it.
  std::shared_ptr<const std::vector<Value>> m_pool;
  static constexpr size_t kMaxLeftovers = 64;
  std::map<std::pair<const uint8_t*, size_t>, std::unique_ptr<Block>> m_blocks;
  size_t m_cachedActions = 0;
  std::vector<Frame*> m_frames;
  Value m_globalRegisters[4];
};

}  // namespace engine::script
