#include "engine/script/Interpreter.h"

// Sections:
//   helpers (integer conversion, UTF-8 strings)
//   run, runBlock: the fetch-execute loop, branches, nested blocks
//   execute: one action
//   values: conversion, equality, comparison
//   paths, variables, members and clip methods

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "engine/script/ActionDecoder.h"
#include "engine/script/Builtins.h"

namespace engine::script {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// ECMAScript ToInt32: wrap modulo 2^32; NaN and infinities give 0.
int32_t toInt32(double d) {
  if (!std::isfinite(d)) return 0;
  double t = std::trunc(d);
  double m = std::fmod(t, 4294967296.0);
  if (m < 0) m += 4294967296.0;
  return static_cast<int32_t>(static_cast<uint32_t>(m));
}

// Counting and slicing strings by code point: SWF 6 and later keep text
// in UTF-8. Bytes that do not start a sequence count as one character.
size_t utf8Length(std::string_view s) {
  size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// Byte offset of the code point at index (clamped to the end).
size_t utf8Offset(std::string_view s, size_t index) {
  size_t i = 0;
  while (i < s.size() && index > 0) {
    ++i;
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
    --index;
  }
  return i;
}

std::string utf8Encode(uint32_t cp) {
  std::string out;
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += char(0xE0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xF0 | (cp >> 18));
    out += char(0x80 | ((cp >> 12) & 0x3F));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
  return out;
}

uint32_t utf8First(std::string_view s) {
  if (s.empty()) return 0;
  unsigned char c = s[0];
  if (c < 0x80 || s.size() < 2) return c;
  if ((c & 0xE0) == 0xC0) return ((c & 0x1F) << 6) | (s[1] & 0x3F);
  if ((c & 0xF0) == 0xE0 && s.size() >= 3)
    return ((c & 0x0F) << 12) | ((s[1] & 0x3F) << 6) | (s[2] & 0x3F);
  if (s.size() >= 4)
    return ((c & 0x07) << 18) | ((s[1] & 0x3F) << 12) | ((s[2] & 0x3F) << 6) | (s[3] & 0x3F);
  return c;
}

// The names GetProperty and SetProperty number.
constexpr const char* kPropertyNames[] = {
    "_x",        "_y",          "_xscale",    "_yscale",   "_currentframe", "_totalframes",
    "_alpha",    "_visible",    "_width",     "_height",   "_rotation",     "_target",
    "_framesloaded", "_name",   "_droptarget", "_url",     "_highquality",  "_focusrect",
    "_soundbuftime", "_quality", "_xmouse",   "_ymouse",
};

const char* propertyName(double index) {
  if (!(index >= 0 && index < std::size(kPropertyNames))) return nullptr;
  return kPropertyNames[static_cast<size_t>(index)];
}

}  // namespace

// ---------------------------------------------------------------------------
// run, runBlock

Interpreter::Status Interpreter::run(ActionContext& ctx, std::span<const uint8_t> code) {
  return runBlock(ctx, code);
}

Interpreter::Status Interpreter::runBlock(ActionContext& ctx, std::span<const uint8_t> code) {
  if (ctx.depth >= ScriptLimits::kMaxCallDepth) {
    ctx.host.warn("script: blocks nested too deeply");
    return Status::Aborted;
  }
  ++ctx.depth;
  ActionDecoder decoder(code);
  Action action;
  Status status = Status::Normal;
  while (true) {
    if (ctx.budget == 0) {
      ctx.host.warn("script: the frame's action budget is spent; script stopped");
      status = Status::Aborted;
      break;
    }
    if (!decoder.next(action)) {
      if (decoder.failed()) {
        ctx.host.warn("script: " + decoder.error());
        status = Status::Aborted;
      }
      break;
    }
    --ctx.budget;
    size_t next = action.end();
    status = execute(ctx, action, code, next);
    if (status != Status::Normal) break;
    if (next >= code.size()) break;
    decoder.seek(next);
  }
  --ctx.depth;
  return status;
}

// ---------------------------------------------------------------------------
// execute

Interpreter::Status Interpreter::execute(ActionContext& ctx, const Action& action,
                                         std::span<const uint8_t> code, size_t& next) {
  ScriptHost& host = ctx.host;
  const int v = ctx.swfVersion;
  switch (action.code()) {
    // Timeline.
    case ActionCode::NextFrame: host.nextFrame(ctx.target); break;
    case ActionCode::PrevFrame: host.prevFrame(ctx.target); break;
    case ActionCode::Play: host.play(ctx.target); break;
    case ActionCode::Stop: host.stop(ctx.target); break;
    case ActionCode::ToggleQuality: host.toggleQuality(); break;
    case ActionCode::StopSounds: host.stopSounds(); break;
    case ActionCode::GotoFrame:
      host.gotoFrame(ctx.target, action.as<GotoFrameData>().frame, false);
      break;
    case ActionCode::GoToLabel:
      host.gotoLabel(ctx.target, action.as<GoToLabelData>().label, false);
      break;
    case ActionCode::GotoFrame2: {
      const auto& d = action.as<GotoFrame2Data>();
      gotoFrame2(ctx, pop(ctx), d.play, d.sceneBias);
      break;
    }
    case ActionCode::SetTarget: {
      std::string_view path = action.as<SetTargetData>().target;
      ctx.target = path.empty() ? ctx.thisClip : resolvePath(ctx, ctx.thisClip, path);
      break;
    }
    case ActionCode::SetTarget2: {
      Value t = pop(ctx);
      if (t.isClip()) {
        ctx.target = t.asClip();
      } else {
        std::string path = toString(ctx, t);
        ctx.target = path.empty() ? ctx.thisClip : resolvePath(ctx, ctx.thisClip, path);
      }
      break;
    }
    case ActionCode::WaitForFrame:
    case ActionCode::WaitForFrame2: {
      int frame;
      int skip;
      if (action.code() == ActionCode::WaitForFrame) {
        frame = action.as<WaitForFrameData>().frame;
        skip = action.as<WaitForFrameData>().skipCount;
      } else {
        // A frame that is not a number waits for nothing.
        double wanted = popNumber(ctx) - 1;
        frame = std::isnan(wanted) ? -1 : static_cast<int>(std::clamp(wanted, -1.0, 1e9));
        skip = action.as<WaitForFrame2Data>().skipCount;
      }
      int loaded = host.framesLoaded(ctx.target);
      bool complete = loaded >= host.totalFrames(ctx.target);
      if (!complete && frame >= loaded) {
        // Skip the next skip actions.
        ActionDecoder skipper(code);
        skipper.seek(next);
        Action skipped;
        for (int i = 0; i < skip && skipper.next(skipped); ++i) next = skipped.end();
      }
      break;
    }
    case ActionCode::GetURL: {
      const auto& d = action.as<GetUrlData>();
      host.getUrl(d.url, d.target, 0);
      break;
    }
    case ActionCode::GetURL2: {
      const auto& d = action.as<GetUrl2Data>();
      std::string target = popString(ctx);
      std::string url = popString(ctx);
      host.getUrl(url, target, d.sendVarsMethod);
      break;
    }
    case ActionCode::Trace: {
      Value value = pop(ctx);
      host.trace(value.isUndefined() ? std::string("undefined") : toString(ctx, value));
      break;
    }

    // Stack, registers, constants.
    case ActionCode::Push:
      for (const PushValue& pv : action.as<PushData>().values)
        if (!push(ctx, pushValueOf(ctx, pv))) return Status::Aborted;
      break;
    case ActionCode::Pop: pop(ctx); break;
    case ActionCode::PushDuplicate: {
      Value top = ctx.stack.empty() ? Value() : ctx.stack.back();
      if (!push(ctx, std::move(top))) return Status::Aborted;
      break;
    }
    case ActionCode::StackSwap: {
      Value a = pop(ctx);
      Value b = pop(ctx);
      push(ctx, std::move(a));
      push(ctx, std::move(b));
      break;
    }
    case ActionCode::ConstantPool: {
      const auto& d = action.as<ConstantPoolData>();
      ctx.constantPool.assign(d.constants.begin(), d.constants.end());
      break;
    }
    case ActionCode::StoreRegister: {
      uint8_t r = action.as<StoreRegisterData>().reg;
      if (r < ctx.registers.size())
        ctx.registers[r] = ctx.stack.empty() ? Value() : ctx.stack.back();
      break;
    }
    case ActionCode::StrictMode: break;

    // Branches.
    case ActionCode::Jump:
    case ActionCode::If: {
      bool taken = true;
      if (action.code() == ActionCode::If) taken = pop(ctx).toBoolean(v);
      if (taken) {
        int64_t target = int64_t(action.end()) + action.as<BranchData>().offset;
        // A branch out of the block ends it, as Flash does.
        next = (target < 0 || target > int64_t(code.size())) ? code.size() : size_t(target);
      }
      break;
    }
    case ActionCode::Return: return Status::Returned;
    case ActionCode::Throw: {
      Value thrown = pop(ctx);
      host.warn("script: uncaught exception: " + toString(ctx, thrown));
      return Status::Thrown;
    }

    // Nested blocks. The bodies follow the record; the decoder has checked
    // that they fit the block.
    case ActionCode::DefineFunction:
    case ActionCode::DefineFunction2: {
      const auto& d = action.as<DefineFunctionData>();
      next = action.end() + d.codeSize;
      lacks(ctx, action.code());
      // Functions are objects, which this slice does not have yet: an
      // anonymous definition leaves undefined where the function would be.
      if (d.name.empty() && !push(ctx, Value())) return Status::Aborted;
      break;
    }
    case ActionCode::With: {
      const auto& d = action.as<WithData>();
      // The block runs, but without the object in its scope.
      lacks(ctx, action.code());
      pop(ctx);
      Status s = runBlock(ctx, code.subspan(action.end(), d.size));
      next = action.end() + d.size;
      if (s != Status::Normal) return s;
      break;
    }
    case ActionCode::Try: {
      const auto& d = action.as<TryData>();
      size_t start = action.end();
      Status s = runBlock(ctx, code.subspan(start, d.trySize));
      if (s == Status::Thrown && d.hasCatch) {
        // The thrown value was reported and not kept: the catch variable
        // gets undefined until the machine has exceptions.
        if (d.catchInRegister) {
          if (d.catchRegister < ctx.registers.size()) ctx.registers[d.catchRegister] = Value();
        } else {
          host.setVariable(ctx.target, d.catchName, Value());
        }
        s = runBlock(ctx, code.subspan(start + d.trySize, d.catchSize));
      }
      if (d.hasFinally && s != Status::Aborted) {
        Status f = runBlock(ctx, code.subspan(start + d.trySize + d.catchSize, d.finallySize));
        if (f != Status::Normal) s = f;
      }
      next = start + d.trySize + d.catchSize + d.finallySize;
      if (s != Status::Normal) return s;
      break;
    }
    case ActionCode::Call:
      lacks(ctx, action.code());
      pop(ctx);
      break;

    // Arithmetic.
    case ActionCode::Add:
    case ActionCode::Subtract:
    case ActionCode::Multiply:
    case ActionCode::Divide:
    case ActionCode::Modulo: {
      double a = popNumber(ctx);
      double b = popNumber(ctx);
      double r = 0;
      switch (action.code()) {
        case ActionCode::Add: r = b + a; break;
        case ActionCode::Subtract: r = b - a; break;
        case ActionCode::Multiply: r = b * a; break;
        case ActionCode::Divide:
          if (a == 0 && v < 5) {
            push(ctx, Value::string("#ERROR#"));
            return Status::Normal;
          }
          r = b / a;
          break;
        default: r = std::fmod(b, a); break;
      }
      push(ctx, Value::number(r));
      break;
    }
    case ActionCode::Add2: {
      Value a = pop(ctx);
      Value b = pop(ctx);
      if (a.isString() || b.isString()) {
        std::string s = toString(ctx, b);
        std::string t = toString(ctx, a);
        if (s.size() + t.size() > ScriptLimits::kMaxStringLength) {
          host.warn("script: string too long");
          return Status::Aborted;
        }
        push(ctx, Value::string(s + t));
      } else {
        push(ctx, Value::number(b.toNumber(v) + a.toNumber(v)));
      }
      break;
    }
    case ActionCode::Increment: push(ctx, Value::number(popNumber(ctx) + 1)); break;
    case ActionCode::Decrement: push(ctx, Value::number(popNumber(ctx) - 1)); break;
    case ActionCode::ToInteger: push(ctx, Value::number(toInt32(popNumber(ctx)))); break;
    case ActionCode::ToNumber: push(ctx, Value::number(popNumber(ctx))); break;
    case ActionCode::ToString: push(ctx, Value::string(popString(ctx))); break;
    case ActionCode::BitAnd:
    case ActionCode::BitOr:
    case ActionCode::BitXor:
    case ActionCode::BitLShift:
    case ActionCode::BitRShift:
    case ActionCode::BitURShift: {
      int32_t a = toInt32(popNumber(ctx));
      int32_t b = toInt32(popNumber(ctx));
      double r = 0;
      switch (action.code()) {
        case ActionCode::BitAnd: r = b & a; break;
        case ActionCode::BitOr: r = b | a; break;
        case ActionCode::BitXor: r = b ^ a; break;
        case ActionCode::BitLShift: r = int32_t(uint32_t(b) << (a & 31)); break;
        case ActionCode::BitRShift: r = b >> (a & 31); break;
        default: r = uint32_t(b) >> (a & 31); break;
      }
      push(ctx, Value::number(r));
      break;
    }

    // Comparison and logic.
    case ActionCode::Equals: {
      double a = popNumber(ctx);
      double b = popNumber(ctx);
      push(ctx, truth(ctx, a == b));
      break;
    }
    case ActionCode::Less: {
      double a = popNumber(ctx);
      double b = popNumber(ctx);
      push(ctx, truth(ctx, b < a));
      break;
    }
    case ActionCode::Equals2: {
      Value a = pop(ctx);
      Value b = pop(ctx);
      push(ctx, Value::boolean(equals(ctx, b, a)));
      break;
    }
    case ActionCode::StrictEquals: {
      Value a = pop(ctx);
      Value b = pop(ctx);
      bool same = a.kind() == b.kind() &&
                  (a.isNumber() ? a.asNumber() == b.asNumber() : a == b);
      push(ctx, Value::boolean(same));
      break;
    }
    case ActionCode::Less2: {
      Value a = pop(ctx);
      Value b = pop(ctx);
      push(ctx, less(ctx, b, a));
      break;
    }
    case ActionCode::Greater: {
      Value a = pop(ctx);
      Value b = pop(ctx);
      push(ctx, less(ctx, a, b));
      break;
    }
    case ActionCode::And:
    case ActionCode::Or: {
      bool a = pop(ctx).toBoolean(v);
      bool b = pop(ctx).toBoolean(v);
      push(ctx, truth(ctx, action.code() == ActionCode::And ? (a && b) : (a || b)));
      break;
    }
    case ActionCode::Not: push(ctx, truth(ctx, !pop(ctx).toBoolean(v))); break;

    // Strings.
    case ActionCode::StringAdd: {
      std::string a = popString(ctx);
      std::string b = popString(ctx);
      if (a.size() + b.size() > ScriptLimits::kMaxStringLength) {
        host.warn("script: string too long");
        return Status::Aborted;
      }
      push(ctx, Value::string(b + a));
      break;
    }
    case ActionCode::StringEquals:
    case ActionCode::StringLess:
    case ActionCode::StringGreater: {
      std::string a = popString(ctx);
      std::string b = popString(ctx);
      bool r = action.code() == ActionCode::StringEquals ? b == a
               : action.code() == ActionCode::StringLess ? b < a
                                                         : b > a;
      push(ctx, truth(ctx, r));
      break;
    }
    case ActionCode::StringLength:
    case ActionCode::MBStringLength: {
      std::string s = popString(ctx);
      bool chars = action.code() == ActionCode::MBStringLength || v >= 6;
      push(ctx, Value::number(double(chars ? utf8Length(s) : s.size())));
      break;
    }
    case ActionCode::StringExtract:
    case ActionCode::MBStringExtract: {
      double count = popNumber(ctx);
      double index = popNumber(ctx);
      std::string s = popString(ctx);
      bool chars = action.code() == ActionCode::MBStringExtract || v >= 6;
      size_t length = chars ? utf8Length(s) : s.size();
      // 1-based index; out-of-range parts are cut off.
      double start = std::isnan(index) ? 0 : std::max(0.0, std::trunc(index) - 1);
      double n = std::isnan(count) || count < 0 ? double(length) : std::trunc(count);
      if (start >= double(length)) {
        push(ctx, Value::string(""));
        break;
      }
      size_t first = size_t(start);
      size_t take = size_t(std::min(n, double(length - first)));
      if (chars) {
        size_t b0 = utf8Offset(s, first);
        size_t b1 = b0 + utf8Offset(std::string_view(s).substr(b0), take);
        push(ctx, Value::string(s.substr(b0, b1 - b0)));
      } else {
        push(ctx, Value::string(s.substr(first, take)));
      }
      break;
    }
    case ActionCode::CharToAscii:
    case ActionCode::MBCharToAscii: {
      std::string s = popString(ctx);
      bool chars = action.code() == ActionCode::MBCharToAscii || v >= 6;
      double code = s.empty() ? (v >= 5 ? kNaN : 0.0)
                              : double(chars ? utf8First(s) : uint8_t(s[0]));
      push(ctx, Value::number(code));
      break;
    }
    case ActionCode::AsciiToChar:
    case ActionCode::MBAsciiToChar: {
      uint32_t c = uint32_t(toInt32(popNumber(ctx)));
      bool chars = action.code() == ActionCode::MBAsciiToChar || v >= 6;
      if (chars) {
        c &= 0xFFFF;
        push(ctx, Value::string(c == 0 ? std::string() : utf8Encode(c)));
      } else {
        c &= 0xFF;
        push(ctx, Value::string(c == 0 ? std::string() : std::string(1, char(c))));
      }
      break;
    }
    case ActionCode::TypeOf: {
      Value value = pop(ctx);
      const char* type = "undefined";
      switch (value.kind()) {
        case Value::Kind::Undefined: type = "undefined"; break;
        case Value::Kind::Null: type = "null"; break;
        case Value::Kind::Boolean: type = "boolean"; break;
        case Value::Kind::Number: type = "number"; break;
        case Value::Kind::String: type = "string"; break;
        case Value::Kind::Clip: type = "movieclip"; break;
      }
      push(ctx, Value::string(type));
      break;
    }
    case ActionCode::TargetPath: {
      Value value = pop(ctx);
      push(ctx, value.isClip() && host.exists(value.asClip())
                    ? Value::string(host.targetPath(value.asClip()))
                    : Value());
      break;
    }
    case ActionCode::GetTime: push(ctx, Value::number(host.elapsedMilliseconds())); break;
    case ActionCode::RandomNumber: {
      double max = popNumber(ctx);
      int32_t n = toInt32(max);
      push(ctx, Value::number(n > 0 ? double(host.random() % uint32_t(n)) : 0.0));
      break;
    }

    // Variables, properties, members.
    case ActionCode::GetVariable: {
      std::string name = popString(ctx);
      push(ctx, getVariable(ctx, name));
      break;
    }
    case ActionCode::SetVariable: {
      Value value = pop(ctx);
      std::string name = popString(ctx);
      setVariable(ctx, name, std::move(value));
      break;
    }
    case ActionCode::DefineLocal: {
      Value value = pop(ctx);
      std::string name = popString(ctx);
      host.setVariable(ctx.target, name, std::move(value));
      break;
    }
    case ActionCode::DefineLocal2: {
      std::string name = popString(ctx);
      if (!host.getVariable(ctx.target, name)) host.setVariable(ctx.target, name, Value());
      break;
    }
    case ActionCode::GetProperty: {
      const char* name = propertyName(popNumber(ctx));
      Value target = pop(ctx);
      ClipRef clip = target.isClip() ? target.asClip() : resolvePath(ctx, ctx.target, toString(ctx, target));
      std::optional<Value> value;
      if (name && clip) value = host.getProperty(clip, name);
      push(ctx, value ? std::move(*value) : Value());
      break;
    }
    case ActionCode::SetProperty: {
      Value value = pop(ctx);
      const char* name = propertyName(popNumber(ctx));
      Value target = pop(ctx);
      ClipRef clip = target.isClip() ? target.asClip() : resolvePath(ctx, ctx.target, toString(ctx, target));
      if (name && clip) host.setProperty(clip, name, value);
      break;
    }
    case ActionCode::GetMember: {
      std::string name = popString(ctx);
      Value object = pop(ctx);
      push(ctx, getMember(ctx, object, name));
      break;
    }
    case ActionCode::SetMember: {
      Value value = pop(ctx);
      std::string name = popString(ctx);
      Value object = pop(ctx);
      if (object.isClip() && host.exists(object.asClip())) {
        if (!host.setProperty(object.asClip(), name, value)) {
          // Kept as a variable, but a built-in property ("filters",
          // "blendMode") changes nothing on screen.
          lacksMember(ctx, BuiltinClass::MovieClip, name, false);
          host.setVariable(object.asClip(), name, std::move(value));
        }
      }
      break;
    }
    case ActionCode::CallMethod: {
      std::string name = popString(ctx);
      Value object = pop(ctx);
      double count = popNumber(ctx);
      size_t n = count > 0 ? size_t(std::min(count, double(ctx.stack.size()))) : 0;
      std::vector<Value> args;
      args.reserve(n);
      for (size_t i = 0; i < n; ++i) args.push_back(pop(ctx));
      push(ctx, callMethod(ctx, object, name, args));
      break;
    }
    case ActionCode::CallFunction:
    case ActionCode::NewObject:
    case ActionCode::NewMethod: {
      // The machine has no functions or objects yet: a built-in it is
      // asked for is reported; a movie's own function or class is not
      // (its definition already was).
      std::string name = popString(ctx);
      if (action.code() == ActionCode::NewMethod) pop(ctx);  // object
      if (action.code() == ActionCode::CallFunction) {
        if (isBuiltinFunction(name, v)) host.unsupported(ScriptHost::Missing::Function, name);
      } else if (isBuiltinClass(name, v)) {
        host.unsupported(ScriptHost::Missing::Class, name);
      }
      double count = popNumber(ctx);
      size_t n = count > 0 ? size_t(std::min(count, double(ctx.stack.size()))) : 0;
      for (size_t i = 0; i < n; ++i) pop(ctx);
      push(ctx, Value());
      break;
    }
    case ActionCode::InitArray:
    case ActionCode::InitObject: {
      lacks(ctx, action.code());
      double count = popNumber(ctx);
      double per = action.code() == ActionCode::InitObject ? 2 : 1;
      size_t n = count > 0 ? size_t(std::min(count * per, double(ctx.stack.size()))) : 0;
      for (size_t i = 0; i < n; ++i) pop(ctx);
      push(ctx, Value());
      break;
    }
    case ActionCode::Delete:
      lacks(ctx, action.code());
      pop(ctx);
      pop(ctx);
      push(ctx, Value::boolean(false));
      break;
    case ActionCode::Delete2:
      lacks(ctx, action.code());
      pop(ctx);
      push(ctx, Value::boolean(false));
      break;
    case ActionCode::Enumerate:
    case ActionCode::Enumerate2:
      // No enumerable properties yet: only the end marker.
      lacks(ctx, action.code());
      pop(ctx);
      push(ctx, Value::null());
      break;
    case ActionCode::InstanceOf:
      lacks(ctx, action.code());
      pop(ctx);
      pop(ctx);
      push(ctx, Value::boolean(false));
      break;
    case ActionCode::CastOp:
      lacks(ctx, action.code());
      pop(ctx);
      pop(ctx);
      push(ctx, Value::null());
      break;
    case ActionCode::ImplementsOp: {
      lacks(ctx, action.code());
      pop(ctx);
      double count = popNumber(ctx);
      size_t n = count > 0 ? size_t(std::min(count, double(ctx.stack.size()))) : 0;
      for (size_t i = 0; i < n; ++i) pop(ctx);
      break;
    }
    case ActionCode::Extends:
      lacks(ctx, action.code());
      pop(ctx);
      pop(ctx);
      break;
    case ActionCode::StartDrag: {
      lacks(ctx, action.code());
      pop(ctx);  // target
      pop(ctx);  // lock centre
      if (pop(ctx).toBoolean(v))
        for (int i = 0; i < 4; ++i) pop(ctx);
      break;
    }
    case ActionCode::EndDrag: break;
    case ActionCode::CloneSprite:
      lacks(ctx, action.code());
      pop(ctx);
      pop(ctx);
      pop(ctx);
      break;
    case ActionCode::RemoveSprite:
      lacks(ctx, action.code());
      pop(ctx);
      break;
    case ActionCode::FSCommand2: {
      host.unsupported(ScriptHost::Missing::Function, "fscommand2");
      double count = popNumber(ctx);
      size_t n = count > 0 ? size_t(std::min(count, double(ctx.stack.size()))) : 0;
      for (size_t i = 0; i < n; ++i) pop(ctx);
      push(ctx, Value());
      break;
    }
    case ActionCode::End: break;
    default:
      // Unknown codes are skipped by their length.
      lacks(ctx, action.code());
      break;
  }
  return Status::Normal;
}

void Interpreter::lacks(ActionContext& ctx, ActionCode code) {
  char text[48];
  const char* name = actionName(code);
  if (name)
    std::snprintf(text, sizeof text, "0x%02X (%s)", unsigned(code), name);
  else
    std::snprintf(text, sizeof text, "0x%02X", unsigned(code));
  ctx.host.unsupported(ScriptHost::Missing::Action, text);
}

// ---------------------------------------------------------------------------
// values

Value Interpreter::pop(ActionContext& ctx) {
  if (ctx.stack.empty()) return Value();
  Value value = std::move(ctx.stack.back());
  ctx.stack.pop_back();
  return value;
}

bool Interpreter::push(ActionContext& ctx, Value value) {
  if (ctx.stack.size() >= ScriptLimits::kMaxStackDepth) {
    ctx.host.warn("script: stack overflow");
    ctx.budget = 0;
    return false;
  }
  ctx.stack.push_back(std::move(value));
  return true;
}

std::string Interpreter::toString(ActionContext& ctx, const Value& value) {
  if (value.isClip()) {
    return ctx.host.exists(value.asClip()) ? ctx.host.targetPath(value.asClip()) : std::string();
  }
  return value.toString(ctx.swfVersion);
}

Value Interpreter::truth(ActionContext& ctx, bool value) {
  return ctx.swfVersion >= 5 ? Value::boolean(value) : Value::number(value ? 1 : 0);
}

Value Interpreter::pushValueOf(ActionContext& ctx, const PushValue& pv) {
  switch (pv.type) {
    case PushValue::Type::String: return Value::string(std::string(pv.string));
    case PushValue::Type::Float:
    case PushValue::Type::Double:
    case PushValue::Type::Integer: return Value::number(pv.number);
    case PushValue::Type::Null: return Value::null();
    case PushValue::Type::Undefined: return Value();
    case PushValue::Type::Register:
      return pv.index < ctx.registers.size() ? ctx.registers[pv.index] : Value();
    case PushValue::Type::Boolean: return Value::boolean(pv.index != 0);
    case PushValue::Type::Constant8:
    case PushValue::Type::Constant16:
      if (pv.index < ctx.constantPool.size())
        return Value::string(std::string(ctx.constantPool[pv.index]));
      return Value();
  }
  return Value();
}

bool Interpreter::equals(ActionContext& ctx, const Value& a, const Value& b) {
  const int v = ctx.swfVersion;
  using K = Value::Kind;
  if (a.kind() == b.kind()) {
    if (a.isNumber()) return a.asNumber() == b.asNumber();
    return a == b;
  }
  if ((a.isUndefined() || a.isNull()) && (b.isUndefined() || b.isNull())) return true;
  if (a.isUndefined() || a.isNull() || b.isUndefined() || b.isNull()) return false;
  if (a.kind() == K::Clip || b.kind() == K::Clip) {
    // A clip equals the text of its path.
    const Value& clip = a.isClip() ? a : b;
    const Value& other = a.isClip() ? b : a;
    return other.isString() && toString(ctx, clip) == other.asString();
  }
  return a.toNumber(v) == b.toNumber(v);
}

Value Interpreter::less(ActionContext& ctx, const Value& a, const Value& b) {
  if (a.isString() && b.isString()) return Value::boolean(a.asString() < b.asString());
  double x = a.toNumber(ctx.swfVersion);
  double y = b.toNumber(ctx.swfVersion);
  if (std::isnan(x) || std::isnan(y)) return Value();
  return Value::boolean(x < y);
}

// ---------------------------------------------------------------------------
// paths, variables, members

ClipRef Interpreter::resolvePath(ActionContext& ctx, ClipRef base, std::string_view path) {
  ScriptHost& host = ctx.host;
  if (!host.exists(base)) return {};
  ClipRef clip = base;
  bool slashes = path.find('/') != std::string_view::npos;
  if (slashes && path.front() == '/') {
    clip = host.root(base);
    path.remove_prefix(1);
  }
  size_t i = 0;
  while (i <= path.size() && clip) {
    size_t end;
    std::string_view part;
    if (slashes) {
      end = path.find('/', i);
      if (end == std::string_view::npos) end = path.size();
      part = path.substr(i, end - i);
    } else {
      // In dot syntax ".." cannot appear; "a.b" names a child of a.
      end = path.find('.', i);
      if (end == std::string_view::npos) end = path.size();
      part = path.substr(i, end - i);
    }
    i = end + 1;
    if (part.empty()) {
      if (end >= path.size()) break;
      continue;
    }
    const int v = ctx.swfVersion;
    if (part == "..") {
      clip = host.parent(clip);
    } else if (equalsName(part, "_parent", v)) {
      clip = host.parent(clip);
    } else if (equalsName(part, "_root", v) || equalsName(part, "_level0", v)) {
      clip = host.root(clip);
    } else if (equalsName(part, "this", v)) {
      // stays
    } else {
      clip = host.child(clip, part);
    }
  }
  return clip;
}

Value Interpreter::getVariable(ActionContext& ctx, std::string_view name) {
  ScriptHost& host = ctx.host;
  const int v = ctx.swfVersion;
  // "path:variable" (slash syntax) and "a.b.variable" (dot syntax).
  size_t colon = name.rfind(':');
  size_t dot = name.rfind('.');
  size_t split = colon != std::string_view::npos ? colon : dot;
  if (split != std::string_view::npos && split > 0) {
    ClipRef clip = resolvePath(ctx, ctx.target, name.substr(0, split));
    if (!clip) return Value();
    return getMember(ctx, Value::clip(clip), name.substr(split + 1));
  }
  if (name.find('/') != std::string_view::npos) {
    ClipRef clip = resolvePath(ctx, ctx.target, name);
    return clip ? Value::clip(clip) : Value();
  }
  if (equalsName(name, "this", v)) return host.exists(ctx.target) ? Value::clip(ctx.target) : Value();
  if (equalsName(name, "_root", v) || equalsName(name, "_level0", v)) {
    ClipRef root = host.root(ctx.target);
    return root ? Value::clip(root) : Value();
  }
  if (!host.exists(ctx.target)) return Value();
  Value value = getMember(ctx, Value::clip(ctx.target), name);
  // The machine has no global objects: a built-in class or object ("Math",
  // "Key") that the clip does not shadow is one it lacks.
  if (value.isUndefined() && isBuiltinClass(name, v)) host.unsupported(ScriptHost::Missing::Class, name);
  return value;
}

void Interpreter::setVariable(ActionContext& ctx, std::string_view name, Value value) {
  ScriptHost& host = ctx.host;
  size_t colon = name.rfind(':');
  size_t dot = name.rfind('.');
  size_t split = colon != std::string_view::npos ? colon : dot;
  ClipRef clip = ctx.target;
  if (split != std::string_view::npos && split > 0) {
    clip = resolvePath(ctx, ctx.target, name.substr(0, split));
    name = name.substr(split + 1);
  }
  if (!host.exists(clip)) return;
  if (!host.setProperty(clip, name, value)) host.setVariable(clip, name, std::move(value));
}

Value Interpreter::getMember(ActionContext& ctx, const Value& object, std::string_view name) {
  ScriptHost& host = ctx.host;
  const int v = ctx.swfVersion;
  if (object.isString()) {
    lacksMember(ctx, BuiltinClass::String, name, false);
    return Value();
  }
  if (!object.isClip() || !host.exists(object.asClip())) return Value();
  ClipRef clip = object.asClip();
  if (auto value = host.getVariable(clip, name)) return *value;
  if (!name.empty() && name[0] == '_') {
    if (equalsName(name, "_parent", v)) {
      ClipRef parent = host.parent(clip);
      return parent ? Value::clip(parent) : Value();
    }
    if (equalsName(name, "_root", v) || equalsName(name, "_level0", v))
      return Value::clip(host.root(clip));
    if (auto value = host.getProperty(clip, name)) return *value;
  }
  if (ClipRef child = host.child(clip, name)) return Value::clip(child);
  lacksMember(ctx, BuiltinClass::MovieClip, name, false);
  return Value();
}

Value Interpreter::callMethod(ActionContext& ctx, const Value& object, std::string_view name,
                              std::span<const Value> args) {
  ScriptHost& host = ctx.host;
  if (object.isString() || object.isNumber() || object.isBoolean()) {
    BuiltinClass owner = object.isString()   ? BuiltinClass::String
                         : object.isNumber() ? BuiltinClass::Number
                                             : BuiltinClass::Boolean;
    lacksMember(ctx, owner, name, true);
    return Value();
  }
  if (!object.isClip() || !host.exists(object.asClip())) return Value();
  ClipRef clip = object.asClip();
  const int v = ctx.swfVersion;
  auto is = [&](const char* method) { return equalsName(name, method, v); };
  if (is("play")) {
    host.play(clip);
  } else if (is("stop")) {
    host.stop(clip);
  } else if (is("nextFrame")) {
    host.nextFrame(clip);
  } else if (is("prevFrame")) {
    host.prevFrame(clip);
  } else if (is("gotoAndPlay") || is("gotoAndStop")) {
    if (!args.empty()) {
      ActionContext inner(host, v, clip, ctx.budget);
      gotoFrame2(inner, args[0], is("gotoAndPlay"), 0);
    }
  } else if (is("getBytesLoaded") || is("getBytesTotal")) {
    return Value::number(host.framesLoaded(clip) > 0 ? 1 : 0);
  } else {
    lacksMember(ctx, BuiltinClass::MovieClip, name, true);
  }
  return Value();
}

void Interpreter::lacksMember(ActionContext& ctx, BuiltinClass owner, std::string_view name,
                              bool method) {
  const int v = ctx.swfVersion;
  if (method ? !isBuiltinMethod(owner, name, v) : !isBuiltinProperty(owner, name, v)) return;
  // Built in a buffer on the stack: a loop may read "length" of a string
  // millions of times a frame, and the list finds a name it has without
  // allocating. Built-in names are short; the list cuts longer ones anyway.
  char text[96];
  const int n = std::snprintf(text, sizeof text, "%s.%.*s", builtinClassName(owner),
                              int(std::min<size_t>(name.size(), 64)), name.data());
  ctx.host.unsupported(method ? ScriptHost::Missing::Method : ScriptHost::Missing::Property,
                       std::string_view(text, size_t(std::clamp(n, 0, int(sizeof text) - 1))));
}

void Interpreter::gotoFrame2(ActionContext& ctx, const Value& frame, bool play, int bias) {
  ScriptHost& host = ctx.host;
  ClipRef clip = ctx.target;
  if (frame.isString()) {
    std::string_view text = frame.asString();
    // "path:frame" or "path:label" aims at another clip.
    size_t colon = text.rfind(':');
    if (colon != std::string_view::npos) {
      clip = resolvePath(ctx, ctx.target, text.substr(0, colon));
      text = text.substr(colon + 1);
      if (!clip) return;
    }
    double number = Value::stringToNumber(text, ctx.swfVersion);
    if (!std::isnan(number)) {
      host.gotoFrame(clip, static_cast<int>(std::clamp(number, -1e9, 1e9)) - 1 + bias, play);
    } else {
      int labelFrame = host.frameOfLabel(clip, text);
      if (labelFrame >= 0) host.gotoFrame(clip, labelFrame + bias, play);
    }
    return;
  }
  double number = frame.toNumber(ctx.swfVersion);
  if (std::isnan(number)) return;
  host.gotoFrame(clip, static_cast<int>(std::clamp(std::trunc(number), -1e9, 1e9)) - 1 + bias,
                 play);
}

}  // namespace engine::script
