#include "engine/script/Interpreter.h"

// Sections:
//   decoding blocks
//   running: timeline code, function calls, the fetch-execute loop
//   nested blocks: functions, with, try
//   the stack

#include <algorithm>
#include <cstdio>

#include "engine/script/ActionDecoder.h"
#include "engine/script/ClipObject.h"

namespace engine::script {

namespace {
// A million one-byte actions decode to about a hundred megabytes.
constexpr size_t kMaxBlockActions = size_t(1) << 20;
constexpr size_t kMaxCachedActions = size_t(1) << 21;
}  // namespace

// ---------------------------------------------------------------------------
// decoding blocks

const Interpreter::Block* Interpreter::decode(std::span<const uint8_t> code) {
  auto it = m_blocks.find({code.data(), code.size()});
  if (it != m_blocks.end()) return it->second.get();
  // Decoded blocks cost far more memory than their bytes. The cache is
  // dropped when it holds too many actions and no block is running, and
  // one block may hold only so many.
  if (m_cachedActions > kMaxCachedActions && m_frames.empty()) {
    m_blocks.clear();
    m_cachedActions = 0;
  }
  auto block = std::make_unique<Block>();
  block->code = code;
  ActionDecoder decoder(code);
  Action action;
  size_t pos = 0;
  while (pos < code.size()) {
    if (block->actions.size() >= kMaxBlockActions) {
      block->error = "an action block holds too many actions";
      break;
    }
    decoder.seek(pos);
    if (!decoder.next(action)) {
      if (decoder.failed()) break;
      // An End record ends the block when reached, but a branch may land
      // past it: the bytes after it are decoded too.
      action = Action();
      action.offset = uint32_t(pos);
      action.size = 1;
    }
    pos = action.end();
    std::vector<Value> values;
    if (action.code() == ActionCode::Push) {
      for (const PushValue& pv : action.as<PushData>().values) {
        switch (pv.type) {
          case PushValue::Type::String:
            values.push_back(Value::string(m.intern(pv.string)));
            noteName(*block, values.back().asString());
            break;
          case PushValue::Type::Float:
          case PushValue::Type::Double:
          case PushValue::Type::Integer: values.push_back(Value::number(pv.number)); break;
          case PushValue::Type::Null: values.push_back(Value::null()); break;
          case PushValue::Type::Boolean: values.push_back(Value::boolean(pv.index != 0)); break;
          case PushValue::Type::Constant8:
          case PushValue::Type::Constant16:
            block->pushesConstants = true;
            values.push_back(Value());
            break;
          default: values.push_back(Value()); break;  // filled in when run
        }
      }
    } else if (action.code() == ActionCode::ConstantPool) {
      for (std::string_view s : action.as<ConstantPoolData>().constants) {
        values.push_back(Value::string(m.intern(s)));
        noteName(*block, values.back().asString());
      }
    }
    block->actions.push_back(std::move(action));
    block->values.push_back(std::move(values));
    action = Action();
  }
  if (decoder.failed()) block->error = decoder.error();
  m_cachedActions += block->actions.size();
  const Block* result = block.get();
  m_blocks[{code.data(), code.size()}] = std::move(block);
  return result;
}

void Interpreter::noteName(Block& block, const String& atom) const {
  const void* key = m.keyOf(atom);
  if (key == m.keyOf(m.names().super)) block.mentionsSuper = true;
  if (key == m.keyOf(m.names().arguments)) block.mentionsArguments = true;
}

size_t Interpreter::indexAt(const Block& block, size_t offset) const {
  auto it = std::lower_bound(block.actions.begin(), block.actions.end(), offset,
                             [](const Action& a, size_t o) { return a.offset < o; });
  return size_t(it - block.actions.begin());
}

// ---------------------------------------------------------------------------
// running

Machine::Status Interpreter::runTimeline(ClipRef clip, std::span<const uint8_t> code) {
  Object* clipObject = m.clipObject(clip);
  if (!clipObject) return Status::Normal;
  Frame frame;
  frame.block = decode(code);
  Scope* global = m.heap().make<Scope>(Scope::Kind::Global, m.global(), nullptr);
  frame.scope = frame.baseScope = m.heap().make<Scope>(Scope::Kind::Target, clipObject, global);
  frame.thisValue = Value::object(clipObject);
  frame.baseClip = frame.target = clip;
  frame.constants = m_pool;
  // The player keeps one stack for the blocks it runs one after another:
  // what a block leaves there the next one finds (a few at most; more is
  // a broken movie, and is dropped). A block run from inside a script
  // keeps to its own part.
  bool outermost = m.m_runs == 0;
  if (outermost && m_stack.size() > kMaxLeftovers) m_stack.clear();
  frame.stackBase = outermost ? 0 : m_stack.size();
  Status status = run(frame);
  if (!outermost || status != Status::Normal) m_stack.resize(frame.stackBase);
  return status;
}

Value Interpreter::callScript(FunctionObject& function, const Value& thisValue, std::span<const Value> args,
                              Object* superObject) {
  const ScriptFunction& fn = *function.script();
  Frame frame;
  frame.block = decode(fn.body);
  frame.callee = &function;
  frame.constants = fn.constants;
  frame.baseClip = frame.target = m.clipOf(fn.baseClip);
  if (!frame.baseClip && fn.baseClip.isObject()) {
    // The clip that defined the function is gone, and no clip took its
    // path since: the function runs in the clip it is called on, or the
    // root.
    ClipRef self = m.clipOf(thisValue);
    frame.baseClip = frame.target = self ? self : m.host().root(ClipRef{});
  }
  frame.thisValue = thisValue;
  frame.stackBase = m_stack.size();
  // `this` for a function called on a primitive is its wrapper, or
  // undefined when the primitive's class makes none.
  if (thisValue.isPrimitive() && !thisValue.isNullish()) {
    Object* wrapper = m.toObject(thisValue);
    frame.thisValue = wrapper ? Value::object(wrapper) : Value();
  }

  Object* activation = m.newObject(nullptr);
  Scope* outer = fn.scope;
  if (fn.swfVersion < 6) {
    // Functions of SWF 5 and older keep no scope: they run in the clip they
    // are called on, or else in the caller's target, then the globals.
    ClipRef clip = m.clipOf(frame.thisValue);
    if (!clip && !m_frames.empty()) clip = m_frames.back()->target;
    if (Object* clipObject = clip ? m.clipObject(clip) : nullptr) {
      Scope* global = outer;
      while (global && global->parent()) global = global->parent();
      outer = m.heap().make<Scope>(Scope::Kind::Target, clipObject, global);
      frame.baseClip = frame.target = clip;
    }
  }
  frame.scope = frame.baseScope = m.heap().make<Scope>(Scope::Kind::Local, activation, outer);
  const Machine::Names& names = m.names();
  using F = DefineFunctionData;

  // `arguments` and `super` cost objects on every call: they are made only
  // for code that names them or registers they are preloaded into.
  if (fn.mentions == 0) {
    bool superNamed = frame.block->mentionsSuper, argumentsNamed = frame.block->mentionsArguments;
    if (frame.block->pushesConstants && fn.constants) {
      for (const Value& v : *fn.constants) {
        const void* key = m.keyOf(v.asString());
        superNamed |= key == m.keyOf(names.super);
        argumentsNamed |= key == m.keyOf(names.arguments);
      }
    }
    fn.mentions = uint8_t(1 | (superNamed ? 2 : 0) | (argumentsNamed ? 4 : 0));
  }
  const bool wantsArguments = (fn.mentions & 4) || (fn.version2 && (fn.flags & F::PreloadArguments));
  ArrayObject* arguments = nullptr;
  if (wantsArguments) {
    arguments = m.newArray(args);
    m.defineValue(arguments, names.callee, Value::object(&function), PropertyFlag::Hidden);
    m.defineValue(arguments, names.caller, Value::null(), PropertyFlag::Hidden);
  }
  frame.arguments = arguments;

  // super: what lies above the prototype the method came from; called
  // without one (a constructor, a plain call), the object's own prototype.
  const bool wantsSuper = (fn.mentions & 2) || (fn.version2 && (fn.flags & F::PreloadSuper));
  Object* super = wantsSuper ? superObject : nullptr;
  if (wantsSuper && !super)
    if (Object* thisObject = frame.thisValue.objectOrNull()) super = m.makeSuper(thisObject->proto(), frame.thisValue);
  frame.superObject = super;

  if (fn.version2) {
    frame.registers.resize(fn.registerCount);
    // Preloads take registers from 1 in a fixed order. A preload of this
    // or super that is also suppressed keeps its register empty (arguments
    // are preloaded all the same); a _parent the clip does not have takes
    // none.
    size_t r = 1;
    auto preload = [&](uint16_t flag, uint16_t suppress, auto&& value) {
      if (!(fn.flags & flag)) return;
      if (!(fn.flags & suppress) && r < frame.registers.size()) frame.registers[r] = value();
      ++r;
    };
    preload(F::PreloadThis, F::SuppressThis, [&] { return frame.thisValue; });
    preload(F::PreloadArguments, 0, [&] { return Value::object(arguments); });
    preload(F::PreloadSuper, F::SuppressSuper, [&] { return Value::object(super); });
    preload(F::PreloadRoot, 0, [&] { return Value::object(m.clipObject(m.host().root(frame.baseClip))); });
    if ((fn.flags & F::PreloadParent) && m.clipObject(m.host().parent(frame.baseClip)))
      preload(F::PreloadParent, 0, [&] { return Value::object(m.clipObject(m.host().parent(frame.baseClip))); });
    preload(F::PreloadGlobal, 0, [&] { return Value::object(m.global()); });
    frame.thisInScope = !(fn.flags & (F::PreloadThis | F::SuppressThis));
    if (!(fn.flags & (F::PreloadThis | F::SuppressThis))) m.defineValue(activation, names.thisName, frame.thisValue, 0);
    if (arguments && !(fn.flags & (F::PreloadArguments | F::SuppressArguments)))
      m.defineValue(activation, names.arguments, Value::object(arguments), 0);
    if (!(fn.flags & (F::PreloadSuper | F::SuppressSuper)) && super)
      m.defineValue(activation, names.super, Value::object(super), 0);
    for (size_t i = 0; i < fn.paramNames.size(); ++i) {
      Value arg = i < args.size() ? args[i] : Value();
      uint8_t reg = fn.paramRegisters[i];
      if (reg != 0) {
        if (reg < frame.registers.size()) frame.registers[reg] = std::move(arg);
      } else {
        m.defineValue(activation, fn.paramNames[i], std::move(arg), 0);
      }
    }
  } else {
    m.defineValue(activation, names.thisName, frame.thisValue, 0);
    if (arguments) m.defineValue(activation, names.arguments, Value::object(arguments), 0);
    if (super) m.defineValue(activation, names.super, Value::object(super), 0);
    for (size_t i = 0; i < fn.paramNames.size(); ++i)
      m.defineValue(activation, fn.paramNames[i], i < args.size() ? args[i] : Value(), 0);
  }

  Status status = run(frame);
  m_stack.resize(std::min(m_stack.size(), frame.stackBase));
  if (status == Status::Returned) return frame.returnValue;
  return Value();
}

Machine::Status Interpreter::run(Frame& frame) {
  m_frames.push_back(&frame);
  ++m.m_runs;
  size_t exit = 0;
  Status status = runRange(frame, 0, frame.block->code.size(), exit);
  --m.m_runs;
  m_frames.pop_back();
  if (m.m_runs == 0) m.endOutermostRun();
  return status;
}

Machine::Status Interpreter::runRange(Frame& frame, size_t begin, size_t end, size_t& exit) {
  const Block& block = *frame.block;
  if (frame.depth >= ScriptLimits::kMaxCallDepth) {
    m.abort("script: blocks nested too deeply; script stopped");
    return Status::Aborted;
  }
  ++frame.depth;
  size_t index = indexAt(block, begin);
  Status status = Status::Normal;
  exit = end;
  while (true) {
    if (index >= block.actions.size()) {
      if (!block.error.empty() && end >= block.code.size()) {
        m.host().warn("script: " + block.error);
        status = Status::Aborted;
      }
      break;
    }
    const Action& action = block.actions[index];
    if (action.offset >= end) break;
    if (m.budget() == 0) {
      m.abort("script: the frame's action budget is spent; script stopped");
      status = Status::Aborted;
      break;
    }
    --m.budget();
    if (m.heap().overBudget()) {
      m.abort("script: the script heap is full; script stopped");
      status = Status::Aborted;
      break;
    }
    size_t next = action.end();
    status = execute(frame, index, next);
    if (status == Status::Normal && m.unwinding()) status = m.aborting() ? Status::Aborted : Status::Thrown;
    if (status != Status::Normal) break;
    if (next < begin || next >= end) {
      exit = std::min(next, block.code.size());
      break;
    }
    index = next == action.end() ? index + 1 : indexAt(block, next);
    if (index < block.actions.size() && block.actions[index].offset != next) {
      // A branch into the middle of a record: Flash ends the block.
      exit = block.code.size();
      break;
    }
  }
  --frame.depth;
  return status;
}

Machine::Status Interpreter::execute(Frame& frame, size_t index, size_t& next) {
  const Action& action = frame.block->actions[index];
  switch (action.code()) {
    case ActionCode::Push: {
      const std::vector<Value>& made = frame.block->values[index];
      const auto& pushed = action.as<PushData>().values;
      for (size_t i = 0; i < pushed.size(); ++i) {
        const PushValue& pv = pushed[i];
        switch (pv.type) {
          case PushValue::Type::Register: {
            Value* r = reg(frame, pv.index);
            push(r ? *r : Value());
            break;
          }
          case PushValue::Type::Constant8:
          case PushValue::Type::Constant16:
            push(frame.constants && pv.index < frame.constants->size() ? (*frame.constants)[pv.index] : Value());
            break;
          case PushValue::Type::Undefined: push(Value()); break;
          default: push(made[i]); break;
        }
      }
      if (m_stack.size() > ScriptLimits::kMaxStackDepth) {
        m.abort("script: stack overflow; script stopped");
        return Status::Aborted;
      }
      return Status::Normal;
    }
    case ActionCode::ConstantPool:
      frame.constants = std::make_shared<const std::vector<Value>>(frame.block->values[index]);
      m_pool = frame.constants;
      return Status::Normal;
    case ActionCode::Pop: pop(frame); return Status::Normal;
    case ActionCode::PushDuplicate: {
      Value top = m_stack.size() > frame.stackBase ? m_stack.back() : Value();
      push(std::move(top));
      return Status::Normal;
    }
    case ActionCode::StackSwap: {
      Value a = pop(frame);
      Value b = pop(frame);
      push(std::move(a));
      push(std::move(b));
      return Status::Normal;
    }
    case ActionCode::StoreRegister: {
      uint8_t r = action.as<StoreRegisterData>().reg;
      if (Value* slot = reg(frame, r)) *slot = m_stack.size() > frame.stackBase ? m_stack.back() : Value();
      return Status::Normal;
    }
    case ActionCode::Jump:
    case ActionCode::If: {
      bool taken = action.code() == ActionCode::Jump || m.toBoolean(pop(frame));
      if (taken) {
        int64_t target = int64_t(action.end()) + action.as<BranchData>().offset;
        next = (target < 0 || target > int64_t(frame.block->code.size())) ? frame.block->code.size()
                                                                          : size_t(target);
      }
      return Status::Normal;
    }
    case ActionCode::Return:
      frame.returnValue = pop(frame);
      return Status::Returned;
    case ActionCode::Throw:
      m.throwValue(pop(frame));
      return Status::Thrown;
    case ActionCode::DefineFunction:
    case ActionCode::DefineFunction2:
    case ActionCode::With:
    case ActionCode::Try: return executeBlocks(frame, index, next);
    case ActionCode::StrictMode: return Status::Normal;
    case ActionCode::End:
      next = frame.block->code.size();
      return Status::Normal;
    default: break;
  }
  // Code whose clip is removed stops at the next call it makes: a call
  // by name, or on an object (a method asked of undefined is no call).
  const ActionCode code = action.code();
  bool calls = code == ActionCode::CallFunction || code == ActionCode::NewObject || code == ActionCode::Call;
  if ((code == ActionCode::CallMethod || code == ActionCode::NewMethod) && m_stack.size() >= frame.stackBase + 2)
    calls = m_stack[m_stack.size() - 2].isObject();
  if (executeValues(frame, action) || executeObjects(frame, action) ||
      executeTimeline(frame, action, next)) {
    if (calls && frame.baseClip && !m.unwinding() && !m.host().exists(frame.baseClip)) {
      frame.returnValue = Value();
      return Status::Returned;
    }
    return Status::Normal;
  }
  // Unknown codes are skipped by their length.
  lacksAction(action.code());
  return Status::Normal;
}

void Interpreter::lacksAction(ActionCode code) {
  char text[48];
  const char* name = actionName(code);
  if (name)
    std::snprintf(text, sizeof text, "0x%02X (%s)", unsigned(code), name);
  else
    std::snprintf(text, sizeof text, "0x%02X", unsigned(code));
  m.lacks(ScriptHost::Missing::Action, text);
}

// ---------------------------------------------------------------------------
// nested blocks

Machine::Status Interpreter::executeBlocks(Frame& frame, size_t index, size_t& next) {
  const Block& block = *frame.block;
  const Action& action = block.actions[index];
  switch (action.code()) {
    case ActionCode::DefineFunction:
    case ActionCode::DefineFunction2: {
      const auto& d = action.as<DefineFunctionData>();
      next = action.end() + d.codeSize;
      auto fn = std::make_unique<ScriptFunction>();
      fn->name = m.intern(d.name);
      for (const FunctionParam& p : d.params) {
        fn->paramNames.push_back(m.intern(p.name));
        fn->paramRegisters.push_back(d.version2 ? p.reg : 0);
      }
      fn->registerCount = d.registerCount;
      fn->flags = d.flags;
      fn->version2 = d.version2;
      fn->body = block.code.subspan(action.end(), d.codeSize);
      fn->constants = frame.constants;
      fn->scope = frame.scope;
      fn->baseClip = Value::object(m.clipObject(frame.baseClip));
      fn->swfVersion = m.version();
      FunctionObject* function = m.heap().make<FunctionObject>(m.prototypes().function, std::move(fn));
      m.makePrototype(function);
      if (d.name.empty()) {
        push(Value::object(function));
      } else {
        defineLocal(frame, m.intern(d.name), Value::object(function), false);
      }
      return Status::Normal;
    }
    case ActionCode::With: {
      const auto& d = action.as<WithData>();
      Object* object = m.toObject(pop(frame));
      size_t start = action.end();
      size_t end = start + d.size;
      next = end;
      // With nothing to look in (undefined, null), Flash skips the block.
      if (!object) return Status::Normal;
      Scope* saved = frame.scope;
      frame.scope = m.heap().make<Scope>(Scope::Kind::With, object, frame.scope);
      size_t exit = end;
      Status status = runRange(frame, start, end, exit);
      frame.scope = saved;
      next = exit;
      return status;
    }
    case ActionCode::Try: {
      const auto& d = action.as<TryData>();
      size_t start = action.end();
      size_t catchStart = start + d.trySize;
      size_t finallyStart = catchStart + d.catchSize;
      size_t end = finallyStart + d.finallySize;
      size_t exit = catchStart;
      const size_t depth = m_stack.size();
      Status status = runRange(frame, start, catchStart, exit);
      // Compilers end the try and catch blocks with a jump to the finally
      // block, which runs below in any case: that is the normal way out.
      auto leftNormally = [&](size_t at) { return at == catchStart || (at >= finallyStart && at <= end); };
      if (leftNormally(exit)) exit = end;
      if (status == Status::Thrown && m.throwing() && d.hasCatch) {
        Value thrown = m.catchThrown();
        // What the try block pushed before throwing is dropped; what it
        // popped stays popped.
        if (m_stack.size() > depth) m_stack.resize(depth);
        if (d.catchInRegister) {
          if (Value* slot = reg(frame, d.catchRegister)) *slot = thrown;
        } else {
          defineLocal(frame, m.intern(d.catchName), thrown, false);
        }
        exit = finallyStart;
        status = runRange(frame, catchStart, finallyStart, exit);
        if (leftNormally(exit)) exit = end;
      }
      if (d.hasFinally && status != Status::Aborted) {
        // The finally block runs with any throw or return set aside; its
        // own completes them unless it ends abruptly itself.
        bool wasThrowing = m.throwing();
        Value thrown = wasThrowing ? m.catchThrown() : Value();
        Value returned = frame.returnValue;
        size_t finallyExit = end;
        Status f = runRange(frame, finallyStart, end, finallyExit);
        if (f != Status::Normal || finallyExit != end) {
          status = f;
          exit = finallyExit;
        } else {
          if (wasThrowing) m.throwValue(thrown);
          frame.returnValue = returned;
        }
      }
      next = exit;
      return status;
    }
    default: return Status::Normal;
  }
}

// ---------------------------------------------------------------------------
// the stack

Value Interpreter::pop(Frame& frame) {
  if (m_stack.size() <= frame.stackBase) return Value();
  Value value = std::move(m_stack.back());
  m_stack.pop_back();
  return value;
}

void Interpreter::push(Value value) { m_stack.push_back(std::move(value)); }

std::vector<Value> Interpreter::popArguments(Frame& frame) {
  double count = popNumber(frame);
  size_t available = m_stack.size() - frame.stackBase;
  size_t n = count > 0 ? size_t(std::min(count, double(available))) : 0;
  std::vector<Value> args;
  args.reserve(n);
  for (size_t i = 0; i < n; ++i) args.push_back(pop(frame));
  return args;
}

void Interpreter::markRoots(Tracer& tracer) const {
  for (const Value& v : m_stack) tracer.mark(v);
  for (const Value& v : m_globalRegisters) tracer.mark(v);
  for (const Frame* frame : m_frames) {
    tracer.mark(frame->scope);
    tracer.mark(frame->baseScope);
    tracer.mark(frame->thisValue);
    for (const Value& v : frame->registers) tracer.mark(v);
    tracer.mark(frame->callee);
    tracer.mark(frame->superObject);
    tracer.mark(frame->arguments);
    tracer.mark(frame->returnValue);
  }
}

}  // namespace engine::script
