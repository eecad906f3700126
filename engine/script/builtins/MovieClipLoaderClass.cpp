// MovieClipLoader: loads into clips, told to listeners as events.
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "engine/script/ClipObject.h"
#include "engine/script/Function.h"
#include "engine/script/Machine.h"
#include "engine/script/builtins/Install.h"
#include "engine/script/builtins/Loading.h"

namespace engine::script::builtins {

namespace {

Value noop(NativeCall&) { return Value(); }

// A loader is an event source that listens to itself, so handlers set on
// the loader run as well as those of added listeners.
Value construct(NativeCall& c) {
  Machine& m = c.machine;
  if (!c.thisValue.isObject()) return Value();
  Value broadcaster = m.get(m.global(), "AsBroadcaster");
  Value self[] = {c.thisValue};
  m.callMethod(broadcaster, m.intern("initialize"), self);
  if (m.unwinding()) return Value();
  m.callMethod(c.thisValue, m.intern("addListener"), self);
  return Value();
}

// The clip a target names: a clip, a path, or a level number.
ClipRef targetClip(Machine& m, const Value& target) {
  if (target.isObject()) return m.clipOf(target);
  if (target.isNumber()) {
    double level = target.asNumber();
    if (!std::isfinite(level) || level < 0) return {};
    return m.resolvePath(m.host().mainClip(), "_level" + std::to_string(int(level)));
  }
  std::string path = m.toStdString(target);
  if (m.unwinding() || path.empty()) return {};
  return m.resolvePath(m.host().mainClip(), path);
}

// The level a target names (a number or "_levelN"), or -1.
int levelOf(Machine& m, const Value& target) {
  if (target.isNumber()) {
    double level = target.asNumber();
    return std::isfinite(level) && level >= 0 && level < 2147483647.0 ? int(level) : -1;
  }
  if (!target.isString()) return -1;
  return levelNumber(target.asString().view(), m.version());
}

void broadcast(Machine& m, const Value& loader, std::string_view event, std::span<const Value> rest) {
  if (!loader.isObject()) return;
  std::vector<Value> args{m.makeString(std::string(event))};
  args.insert(args.end(), rest.begin(), rest.end());
  m.callMethod(loader, m.intern("broadcastMessage"), args);
}

// A load runs by frames, through a timer that fires after each frame's
// actions. The frame after the request, the file is read and the
// listeners hear onLoadStart, onLoadProgress and onLoadComplete, or
// onLoadError(target, "URLNotFound") when it cannot be loaded; then the
// movie's first frame runs and they hear onLoadInit. The job
// object (the callee's data) holds the loader, the target, the URL, the
// step reached and the timer's id.
Value loadStep(NativeCall& c) {
  Machine& m = c.machine;
  Value job = c.callee.data();
  auto field = [&](const char* name) { return m.get(job, m.intern(name)); };
  Value loader = field("loader");
  Value target = field("target");
  double step = m.toNumber(field("step"));
  auto finish = [&] { m.removeTimer(int(m.toNumber(field("timer")))); };
  Value url = field("url");
  std::string_view where = url.isString() ? url.asString().view() : std::string_view();
  // A load into a level makes the level once the file is found there; an
  // empty URL unloads the level.
  Value level = field("level");
  if (level.isNumber() && step == 0) {
    int number = int(level.asNumber());
    if (where.empty()) {
      finish();
      m.host().unloadLevel(number);
      return Value();
    }
    if (m.host().canLoad(where)) {
      if (Object* made = m.clipObject(m.host().makeLevel(number))) {
        target = Value::object(made);
        m.set(job, m.intern("target"), target);
      }
    }
    if (!target.isObject()) {
      finish();
      Value rest[] = {target, m.makeString("URLNotFound")};
      broadcast(m, loader, "onLoadError", rest);
      return Value();
    }
  }
  ClipRef clip = m.clipOf(target);
  if (!m.host().exists(clip)) {
    finish();
    return Value();
  }
  m.set(job, m.intern("step"), Value::number(step + 1));
  if (step == 0) {
    // A file that is not there is told after the frame of the request; a
    // loader's file comes in a frame later, a plain loadMovie's at once.
    if (m.host().canLoad(where)) {
      if (!loader.isUndefined()) return Value();
      m.set(job, m.intern("step"), Value::number(2));
      m.host().loadMovie(clip, where);
      return Value();
    }
    finish();
    Value rest[] = {target, m.makeString("URLNotFound")};
    broadcast(m, loader, "onLoadError", rest);
    return Value();
  }
  if (step >= 2) {
    finish();
    Value init[] = {target};
    broadcast(m, loader, "onLoadInit", init);
    return Value();
  }
  std::optional<size_t> size = m.host().loadMovie(clip, where);
  if (!size) {
    finish();
    Value rest[] = {target, m.makeString("URLNotFound")};
    broadcast(m, loader, "onLoadError", rest);
    return Value();
  }
  Value bytes = Value::number(double(*size));
  Value start[] = {target};
  broadcast(m, loader, "onLoadStart", start);
  if (m.unwinding()) return Value();
  Value progress[] = {target, bytes, bytes};
  broadcast(m, loader, "onLoadProgress", progress);
  if (m.unwinding()) return Value();
  Value complete[] = {target, Value::number(0)};
  broadcast(m, loader, "onLoadComplete", complete);
  if (m.unwinding()) return Value();
  // The movie's first frame runs at once, and the listeners hear it has
  // begun (onLoadInit) in the same turn.
  finish();
  if (!m.host().exists(clip)) return Value();
  m.host().runFirstFrame(clip);
  if (m.unwinding()) return Value();
  Value init[] = {target};
  broadcast(m, loader, "onLoadInit", init);
  return Value();
}

Value loadClip(NativeCall& c) {
  Machine& m = c.machine;
  if (c.count() < 2 || !c.thisValue.isObject()) return Value();
  if (!c.arg(0).isString()) return Value::boolean(false);
  Value url = c.arg(0);
  ClipRef clip = targetClip(m, c.arg(1));
  if (m.unwinding()) return Value();
  if (!m.clipObject(clip)) {
    // A level comes into being when its movie loads.
    int number = levelOf(m, c.arg(1));
    if (number < 0 || m.unwinding()) return Value::boolean(false);
    loadMovieNum(m, c.thisValue, number, url);
    return Value::boolean(true);
  }
  loadMovie(m, c.thisValue, clip, url);
  return Value::boolean(true);
}

// unloadClip(target): the clip's content goes at once.
Value unloadClip(NativeCall& c) {
  Machine& m = c.machine;
  if (c.count() == 0) return Value();
  ClipRef clip = targetClip(m, c.arg(0));
  if (m.unwinding() || !m.host().exists(clip)) return Value::boolean(false);
  m.host().unloadMovie(clip);
  return Value::boolean(true);
}

// clip.loadMovie(url): as a loader's load, with no one told.
Value clipLoadMovie(NativeCall& c) {
  Machine& m = c.machine;
  ClipRef clip = m.clipOf(c.thisValue);
  if (c.count() == 0 || !m.host().exists(clip)) return Value();
  Value url = Value::string(m.toString(c.arg(0)));
  if (m.unwinding()) return Value();
  loadMovie(m, Value(), clip, url);
  return Value();
}

Value clipUnloadMovie(NativeCall& c) {
  ClipRef clip = c.machine.clipOf(c.thisValue);
  if (c.machine.host().exists(clip)) c.machine.host().unloadMovie(clip);
  return Value();
}

// { bytesLoaded, bytesTotal } of the clip a target names.
Value getProgress(NativeCall& c) {
  Machine& m = c.machine;
  // An object that is no clip, null and undefined give nothing; a path or
  // a level that names no clip gives no counts.
  const Value& which = c.arg(0);
  if (which.isUndefined() || which.isNull() || (which.isObject() && !m.clipOf(which))) return Value();
  ClipRef clip = targetClip(m, which);
  if (m.unwinding()) return Value();
  Object* target = m.clipObject(clip);
  Object* result = m.newObject();
  if (!target) {
    m.set(Value::object(result), m.intern("bytesLoaded"), Value());
    m.set(Value::object(result), m.intern("bytesTotal"), Value());
    return Value::object(result);
  }
  Value self = Value::object(target);
  Value loaded = m.callMethod(self, m.intern("getBytesLoaded"), {});
  if (m.unwinding()) return Value();
  Value total = m.callMethod(self, m.intern("getBytesTotal"), {});
  if (m.unwinding()) return Value();
  m.set(Value::object(result), m.intern("bytesLoaded"), loaded);
  m.set(Value::object(result), m.intern("bytesTotal"), total);
  return Value::object(result);
}

}  // namespace

// A load job: where it goes ("target", a clip, or "level", a number), run
// by a timer step by step.
void startLoad(Machine& m, const Value& loader, std::string_view where, Value destination, const Value& url) {
  Value job = Value::object(m.newObject());
  m.set(job, m.intern("loader"), loader);
  m.set(job, m.intern(where), std::move(destination));
  m.set(job, m.intern("url"), url);
  m.set(job, m.intern("step"), Value::number(0));
  FunctionObject* step = m.newNative(loadStep);
  step->data() = job;
  int id = m.addTimer(Value::object(step), Value(), String(), {}, 0, false);
  m.set(job, m.intern("timer"), Value::number(id));
}

void loadMovie(Machine& m, const Value& loader, ClipRef clip, const Value& url) {
  Object* target = m.clipObject(clip);
  if (!target) return;
  startLoad(m, loader, "target", Value::object(target), url);
}

void loadMovieNum(Machine& m, const Value& loader, int level, const Value& url) {
  startLoad(m, loader, "level", Value::number(level), url);
}

void installMovieClipLoader(Machine& m) {
  Object* proto = m.newObject();
  m.defineClass("MovieClipLoader", noop, construct, proto);
  m.defineMethod(proto, "loadClip", loadClip);
  m.defineMethod(proto, "getProgress", getProgress);
  m.defineMethod(proto, "unloadClip", unloadClip);
  if (Object* clipProto = m.prototypes().movieClip) {
    m.defineMethod(clipProto, "loadMovie", clipLoadMovie);
    m.defineMethod(clipProto, "unloadMovie", clipUnloadMovie);
  }
}

}  // namespace engine::script::builtins
