// MovieClip: the timeline methods of clips, and the making, stacking and
// removing of clips by script, over the host.

#include <cstdint>
#include <limits>
#include <vector>

#include "engine/script/Machine.h"
#include "engine/script/NumberText.h"
#include "engine/script/builtins/Install.h"

namespace engine::script::builtins {

namespace {

ClipRef self(NativeCall& c) { return c.machine.clipOf(c.thisValue); }

Value play(NativeCall& c) {
  if (ClipRef clip = self(c)) c.machine.host().play(clip);
  return Value();
}
Value stop(NativeCall& c) {
  if (ClipRef clip = self(c)) c.machine.host().stop(clip);
  return Value();
}
Value nextFrame(NativeCall& c) {
  if (ClipRef clip = self(c)) c.machine.host().nextFrame(clip);
  return Value();
}
Value prevFrame(NativeCall& c) {
  if (ClipRef clip = self(c)) c.machine.host().prevFrame(clip);
  return Value();
}
Value gotoAndPlay(NativeCall& c) {
  if (ClipRef clip = self(c); clip && c.count() > 0) c.machine.gotoFrame(clip, c.arg(0), true);
  return Value();
}
Value gotoAndStop(NativeCall& c) {
  if (ClipRef clip = self(c); clip && c.count() > 0) c.machine.gotoFrame(clip, c.arg(0), false);
  return Value();
}
// The whole movie is in memory before it plays.
Value getBytesLoaded(NativeCall& c) {
  ClipRef clip = self(c);
  return clip ? Value::number(c.machine.host().framesLoaded(clip) > 0 ? 1 : 0) : Value();
}

// A script's depth as the display list numbers it. Flash wraps the number
// to 32 bits first (2^32 is depth 0); a depth that does not fit is -1,
// which every request refuses.
int displayDepth(Machine& m, const Value& value) {
  int64_t depth = int64_t(toInt32(m.toNumber(value))) + ScriptHost::kScriptDepthOffset;
  return depth <= std::numeric_limits<int>::max() ? int(depth) : -1;
}

Value clipValue(Machine& m, ClipRef clip) {
  Object* object = clip ? m.clipObject(clip) : nullptr;
  return object ? Value::object(object) : Value();
}

// The initObject of attachMovie and duplicateMovieClip: its enumerable
// properties are set on the new clip, display properties included.
void takeInitObject(Machine& m, ClipRef clip, const Value& init) {
  Object* from = init.objectOrNull();
  Object* to = clip ? m.clipObject(clip) : nullptr;
  if (!from || !to) return;
  std::vector<String> names;
  m.enumerate(from, names);
  for (const String& name : names) {
    Value value = m.get(Value::object(from), name);
    if (m.unwinding()) return;
    m.set(Value::object(to), name, value);
    if (m.unwinding()) return;
  }
}

Value createEmptyMovieClip(NativeCall& c) {
  ClipRef parent = self(c);
  if (!parent || c.count() < 2) return Value();
  String name = c.machine.toString(c.arg(0));
  if (c.machine.unwinding()) return Value();
  int depth = displayDepth(c.machine, c.arg(1));
  if (c.machine.unwinding()) return Value();
  return clipValue(c.machine, c.machine.host().createEmptyClip(parent, name.view(), depth));
}

Value attachMovie(NativeCall& c) {
  ClipRef parent = self(c);
  if (!parent || c.count() < 3) return Value();
  String linkage = c.machine.toString(c.arg(0));
  if (c.machine.unwinding()) return Value();
  String name = c.machine.toString(c.arg(1));
  if (c.machine.unwinding()) return Value();
  int depth = displayDepth(c.machine, c.arg(2));
  if (c.machine.unwinding()) return Value();
  ClipRef made = c.machine.host().attachClip(parent, linkage.view(), name.view(), depth);
  takeInitObject(c.machine, made, c.arg(3));
  if (made && !c.machine.unwinding()) c.machine.host().constructClip(made);
  return clipValue(c.machine, made);
}

Value duplicateMovieClip(NativeCall& c) {
  ClipRef clip = self(c);
  if (!clip || c.count() < 2) return Value();
  String name = c.machine.toString(c.arg(0));
  if (c.machine.unwinding()) return Value();
  int depth = displayDepth(c.machine, c.arg(1));
  if (c.machine.unwinding()) return Value();
  ClipRef made = c.machine.host().duplicateClip(clip, name.view(), depth);
  takeInitObject(c.machine, made, c.arg(2));
  if (made && !c.machine.unwinding()) c.machine.host().constructClip(made);
  return clipValue(c.machine, made);
}

Value removeMovieClip(NativeCall& c) {
  if (ClipRef clip = self(c)) c.machine.host().removeClip(clip);
  return Value();
}

Value getDepth(NativeCall& c) {
  ClipRef clip = self(c);
  std::optional<int> depth = clip ? c.machine.host().depthOf(clip) : std::nullopt;
  return depth ? Value::number(double(*depth) - ScriptHost::kScriptDepthOffset) : Value();
}

Value getNextHighestDepth(NativeCall& c) {
  ClipRef clip = self(c);
  if (!clip) return Value();
  return Value::number(double(c.machine.host().nextHighestDepth(clip)) - ScriptHost::kScriptDepthOffset);
}

Value getInstanceAtDepth(NativeCall& c) {
  ClipRef clip = self(c);
  if (!clip || c.count() < 1) return Value();
  int depth = displayDepth(c.machine, c.arg(0));
  if (c.machine.unwinding()) return Value();
  return clipValue(c.machine, c.machine.host().instanceAtDepth(clip, depth));
}

// swapDepths(depth) moves the clip to a depth; swapDepths(target) trades
// places with a sibling, named by reference or by a path from the clip.
// Anything else (undefined, a boolean, a path to no sibling) does nothing.
Value swapDepths(NativeCall& c) {
  Machine& m = c.machine;
  ClipRef clip = self(c);
  if (!clip || c.count() < 1) return Value();
  const Value& target = c.arg(0);
  if (target.isNumber()) {
    m.host().swapDepth(clip, displayDepth(m, target));
    return Value();
  }
  ClipRef parent = m.host().parent(clip);
  ClipRef other;
  if (target.isObject()) {
    other = m.clipOf(target);
  } else if (target.isString()) {
    other = m.resolvePath(clip, target.asString().view());
  }
  if (!other || other == clip || m.host().parent(other) != parent) return Value();
  if (std::optional<int> depth = m.host().depthOf(other)) m.host().swapDepth(clip, *depth);
  return Value();
}

}  // namespace

void installMovieClip(Machine& m) {
  Object* proto = m.newObject();
  m.prototypes().movieClip = proto;
  m.defineClass("MovieClip", nullptr, nullptr, proto);
  m.defineMethod(proto, "play", play);
  m.defineMethod(proto, "stop", stop);
  m.defineMethod(proto, "nextFrame", nextFrame);
  m.defineMethod(proto, "prevFrame", prevFrame);
  m.defineMethod(proto, "gotoAndPlay", gotoAndPlay);
  m.defineMethod(proto, "gotoAndStop", gotoAndStop);
  m.defineMethod(proto, "getBytesLoaded", getBytesLoaded);
  m.defineMethod(proto, "getBytesTotal", getBytesLoaded);
  // Flash shows the newer methods only to movies of the version that
  // brought them.
  constexpr uint16_t kFrom6 = PropertyFlag::Hidden | PropertyFlag::Version6;
  constexpr uint16_t kFrom7 = PropertyFlag::Hidden | PropertyFlag::Version7;
  m.defineMethod(proto, "createEmptyMovieClip", createEmptyMovieClip, kFrom6);
  m.defineMethod(proto, "attachMovie", attachMovie);
  m.defineMethod(proto, "duplicateMovieClip", duplicateMovieClip);
  m.defineMethod(proto, "removeMovieClip", removeMovieClip);
  m.defineMethod(proto, "getDepth", getDepth, kFrom6);
  m.defineMethod(proto, "getNextHighestDepth", getNextHighestDepth, kFrom7);
  m.defineMethod(proto, "getInstanceAtDepth", getInstanceAtDepth, kFrom7);
  m.defineMethod(proto, "swapDepths", swapDepths);
  // Clips answer the pointer and are enabled unless a script says not.
  m.defineValue(proto, "enabled", Value::boolean(true));
  m.defineValue(proto, "useHandCursor", Value::boolean(true));
  installMovieClipDrawing(m, proto);
  installMovieClipGeometry(m, proto);
}

}  // namespace engine::script::builtins
