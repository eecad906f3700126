// Timeline control, targets, clip properties by number, URLs and trace.

#include <algorithm>
#include <cmath>

#include "engine/script/ActionDecoder.h"
#include "engine/script/ClipObject.h"
#include "engine/script/CodePage.h"
#include "engine/script/Interpreter.h"
#include "engine/script/NumberText.h"
#include "engine/script/ScriptLimits.h"
#include "engine/script/builtins/Loading.h"

namespace engine::script {

namespace {

// The names GetProperty and SetProperty number.
constexpr const char* kPropertyNames[] = {
    "_x",        "_y",       "_xscale",       "_yscale",  "_currentframe", "_totalframes",
    "_alpha",    "_visible", "_width",        "_height",  "_rotation",     "_target",
    "_framesloaded", "_name", "_droptarget",  "_url",     "_highquality",  "_focusrect",
    "_soundbuftime", "_quality", "_xmouse",   "_ymouse",
};

const char* propertyName(double index) {
  // The number is cut toward zero first, so -0.8 names _x.
  index = std::trunc(index);
  if (!(index >= 0 && index < double(std::size(kPropertyNames)))) return nullptr;
  return kPropertyNames[static_cast<size_t>(index)];
}

// The text properties a write never converts a value for.
bool unconvertedProperty(std::string_view name) { return name == "_target" || name == "_url" || name == "_droptarget"; }

}  // namespace

Object* Interpreter::targetObject(Frame& frame) { return m.clipObject(frame.target); }

ClipRef Interpreter::scopeClip(Frame& frame) {
  ScriptHost& host = m.host();
  if (frame.target && host.exists(frame.target)) return frame.target;
  if (frame.baseClip && host.exists(frame.baseClip)) return frame.baseClip;
  return host.root(ClipRef{});
}

Object* Interpreter::scopeObject(Frame& frame, const Scope* scope) {
  Object* object = scope->object();
  if (scope->kind() != Scope::Kind::Target || object->kind() != ObjectKind::Clip ||
      !static_cast<ClipObject*>(object)->removed())
    return object;
  Object* standIn = m.clipObject(scopeClip(frame));
  return standIn ? standIn : object;
}

ClipRef Interpreter::propertyTarget(Frame& frame, const Value& target) {
  if (target.isString() && target.asString().empty()) return frame.targetLost ? ClipRef{} : scopeClip(frame);
  if (target.isObject() && target.asObject()->kind() == ObjectKind::Clip) return m.clipOf(target);
  String path = operandText(target);
  return m.unwinding() ? ClipRef{} : m.resolvePath(scopeClip(frame), path.view());
}

ClipRef Interpreter::clipTarget(Frame& frame, const Value& target) {
  // An object that is no clip names its target by its text.
  if (target.isObject() && target.asObject()->kind() == ObjectKind::Clip) return m.clipOf(target);
  String path = operandText(target);
  if (m.unwinding()) return {};
  return path.empty() ? ClipRef{} : m.resolvePath(frame.target, path.view());
}

bool Interpreter::executeTimeline(Frame& frame, const Action& action, size_t& next) {
  ScriptHost& host = m.host();
  switch (action.code()) {
    case ActionCode::NextFrame: host.nextFrame(frame.target); return true;
    case ActionCode::PrevFrame: host.prevFrame(frame.target); return true;
    case ActionCode::Play: host.play(frame.target); return true;
    case ActionCode::Stop: host.stop(frame.target); return true;
    case ActionCode::ToggleQuality: host.toggleQuality(); return true;
    case ActionCode::StopSounds: host.stopSounds(); return true;
    case ActionCode::GotoFrame: host.gotoFrame(frame.target, action.as<GotoFrameData>().frame, false); return true;
    case ActionCode::GoToLabel: host.gotoLabel(frame.target, action.as<GoToLabelData>().label, false); return true;
    case ActionCode::GotoFrame2: {
      const auto& d = action.as<GotoFrame2Data>();
      m.gotoFrame(frame.target, pop(frame), d.play, d.sceneBias);
      return true;
    }
    case ActionCode::SetTarget:
    case ActionCode::SetTarget2: {
      Value t = action.code() == ActionCode::SetTarget ? Value::string(action.as<SetTargetData>().target)
                                                       : pop(frame);
      ClipRef target;
      bool found = true;
      const bool baseAlive = host.exists(frame.baseClip);
      if (t.isUndefined() && m.version() < 7) {
        target = frame.baseClip;
      } else if (ClipRef clip = m.clipOf(t)) {
        // A clip is found again by its path, so of two clips of one name
        // the first is the one targeted, whichever was given.
        target = m.resolvePath(m.host().root(clip), host.targetPath(clip));
        if (!target) target = clip;
      } else {
        String path = m.toString(t);
        if (m.unwinding()) return true;
        target = path.empty() ? frame.baseClip : m.resolvePath(frame.baseClip, path.view());
        found = bool(target);
      }
      // A target that is not found sends both the timeline actions and the
      // variables to the root of the clip the code belongs to; code whose
      // clip is gone targets nothing.
      if (!found && baseAlive) target = host.root(frame.baseClip);
      frame.target = target;
      frame.targetLost = !found && baseAlive;
      Object* object = target ? m.clipObject(target) : nullptr;
      frame.scope = object && target != frame.baseClip
                        ? m.heap().make<Scope>(Scope::Kind::Target, object, frame.baseScope)
                        : frame.baseScope;
      return true;
    }
    case ActionCode::WaitForFrame:
    case ActionCode::WaitForFrame2: {
      int wanted;
      int skip;
      if (action.code() == ActionCode::WaitForFrame) {
        wanted = action.as<WaitForFrameData>().frame;
        skip = action.as<WaitForFrameData>().skipCount;
      } else {
        // A frame that is not a number waits for nothing.
        // An object gives its frame by its text.
        Value f = pop(frame);
        double w = (f.isObject() ? stringToNumber(operandText(f).view(), m.version()) : m.toNumber(f)) - 1;
        wanted = std::isnan(w) ? -1 : static_cast<int>(std::clamp(w, -1.0, 1e9));
        skip = action.as<WaitForFrame2Data>().skipCount;
      }
      int loaded = host.framesLoaded(frame.target);
      bool complete = loaded >= host.totalFrames(frame.target);
      if (!complete && wanted >= loaded) {
        const auto& actions = frame.block->actions;
        size_t i = indexAt(*frame.block, next);
        for (int k = 0; k < skip && i < actions.size(); ++k, ++i) next = actions[i].end();
      }
      return true;
    }
    case ActionCode::GetURL: {
      const auto& d = action.as<GetUrlData>();
      if (int level = levelNumber(d.target, m.version()); level >= 0) {
        builtins::loadMovieNum(m, Value(), level, m.makeString(std::string(d.url)));
        return true;
      }
      host.getUrl(d.url, d.target, 0);
      return true;
    }
    case ActionCode::GetURL2: {
      const auto& d = action.as<GetUrl2Data>();
      String target = popString(frame);
      String url = popString(frame);
      if (d.loadVariables) {
        // loadVariables and loadVariablesNum: the target is a clip's path.
        ClipRef clip = target.view().empty() ? ClipRef{} : m.resolvePath(frame.target, target.view());
        if (host.exists(clip)) builtins::loadVariables(m, clip, url.view());
        return true;
      }
      int level = levelNumber(target.view(), m.version());
      if (level >= 0 && !(d.loadTarget && host.level(frame.target, level))) {
        // loadMovieNum and unloadMovieNum, or a loadMovie into a level
        // not made yet.
        builtins::loadMovieNum(m, Value(), level, Value::string(url));
        return true;
      }
      if (d.loadTarget) {
        // loadMovie and unloadMovie (an empty URL) into a clip.
        ClipRef clip = target.view().empty() ? ClipRef{} : m.resolvePath(frame.target, target.view());
        if (!host.exists(clip)) return true;
        if (url.view().empty())
          host.unloadMovie(clip);
        else
          builtins::loadMovie(m, Value(), clip, Value::string(url));
        return true;
      }
      host.getUrl(url.view(), target.view(), d.sendVarsMethod);
      return true;
    }
    case ActionCode::Trace: {
      Value value = pop(frame);
      // A reference to a clip that is gone traces as undefined, though it
      // joins strings as an empty path.
      if (value.isObject() && !m.liveObject(value.asObject())) value = Value();
      String text = value.isUndefined() ? String("undefined") : m.toString(value);
      // Before SWF 6 the text is in the system's code page.
      if (m.version() < 6) {
        host.trace(legacyTextToUtf8(text.view()));
      } else {
        host.trace(text.view());
      }
      return true;
    }
    case ActionCode::GetTime: push(Value::number(std::floor(host.elapsedMilliseconds()))); return true;
    case ActionCode::RandomNumber: {
      int32_t n = toInt32(popNumber(frame));
      push(Value::number(n > 0 ? double(host.random() % uint32_t(n)) : 0.0));
      return true;
    }
    case ActionCode::TargetPath: {
      Value value = pop(frame);
      ClipRef clip = m.clipOf(value);
      push(clip ? Value::string(host.targetPath(clip)) : Value());
      return true;
    }
    case ActionCode::GetProperty: {
      const char* name = propertyName(popNumber(frame));
      Value target = pop(frame);
      ClipRef clip = propertyTarget(frame, target);
      std::optional<Value> value;
      if (name && clip) value = host.getProperty(clip, name);
      push(value ? std::move(*value) : Value());
      return true;
    }
    case ActionCode::SetProperty: {
      Value value = pop(frame);
      const char* name = propertyName(popNumber(frame));
      Value target = pop(frame);
      ClipRef clip = propertyTarget(frame, target);
      if (m.unwinding()) return true;
      if (name && clip) {
        Object* object = m.clipObject(clip);
        if (object) m.set(Value::object(object), m.intern(name), value);
      } else if (name && value.isObject() && !unconvertedProperty(name)) {
        // With no clip to take it, the value is still converted.
        if (std::string_view(name) == "_name")
          operandText(value);
        else
          m.toNumber(value);
      }
      return true;
    }
    case ActionCode::StartDrag: {
      ClipRef clip = clipTarget(frame, pop(frame));
      bool lockCenter = m.toBoolean(pop(frame));
      std::optional<std::array<double, 4>> bounds;
      if (m.toBoolean(pop(frame))) {
        std::array<double, 4> edges{};
        for (int i = 3; i >= 0; --i) edges[size_t(i)] = popNumber(frame);
        bounds = edges;
      }
      if (clip && !m.unwinding()) host.startDrag(clip, lockCenter, bounds);
      return true;
    }
    case ActionCode::EndDrag: host.stopDrag(); return true;
    case ActionCode::CloneSprite: {
      // The depth is the display list's own: the global duplicateMovieClip
      // compiles to this with 16384 added to the script's depth.
      double depth = popNumber(frame);
      String name = popString(frame);
      ClipRef source = clipTarget(frame, pop(frame));
      if (source && !m.unwinding()) host.duplicateClip(source, name.view(), toInt32(depth));
      return true;
    }
    case ActionCode::RemoveSprite:
      if (ClipRef clip = clipTarget(frame, pop(frame)); clip && !m.unwinding()) host.removeClip(clip);
      return true;
    case ActionCode::Call: {
      Value wanted = pop(frame);
      // An object names its frame by its text.
      if (wanted.isObject()) wanted = Value::string(m.toString(wanted));
      if (m.unwinding()) return true;
      if (m_frames.size() >= ScriptLimits::kMaxCallDepth) {
        m.abort("script: 256 levels of recursion were exceeded; script stopped");
        return true;
      }
      // The frame is a number, a label, or either after "path:".
      ClipRef clip = scopeClip(frame);
      double number;
      String text;
      if (wanted.isString()) {
        std::string_view name = wanted.asString().view();
        size_t colon = name.rfind(':');
        if (colon != std::string_view::npos) {
          clip = m.resolvePath(clip, name.substr(0, colon));
          name = name.substr(colon + 1);
        }
        number = stringToNumber(name, m.version());
        text = m.intern(name);
      } else {
        number = m.toNumber(wanted);
      }
      if (!clip) return true;
      int index = -1;
      // A frame number wraps to 32 bits.
      if (!std::isnan(number))
        index = int(std::clamp<int64_t>(int64_t(toInt32(number)) - 1, -1, INT32_MAX));
      else if (!text.empty())
        index = host.frameOfLabel(clip, text.view());
      if (index >= 0) host.callFrame(clip, index);
      return true;
    }
    case ActionCode::FSCommand2: {
      m.lacks(ScriptHost::Missing::Function, "fscommand2");
      popArguments(frame);
      push(Value());
      return true;
    }
    default: return false;
  }
}

}  // namespace engine::script
