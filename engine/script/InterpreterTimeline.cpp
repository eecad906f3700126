// Timeline control, targets, clip properties by number, URLs and trace.

#include <algorithm>
#include <cmath>

#include "engine/script/ActionDecoder.h"
#include "engine/script/Interpreter.h"
#include "engine/script/NumberText.h"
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
  if (!(index >= 0 && index < double(std::size(kPropertyNames)))) return nullptr;
  return kPropertyNames[static_cast<size_t>(index)];
}

}  // namespace

Object* Interpreter::targetObject(Frame& frame) { return m.clipObject(frame.target); }

ClipRef Interpreter::clipTarget(Frame& frame, const Value& target) {
  if (target.isObject()) return m.clipOf(target);
  String path = m.toString(target);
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
      if (t.isObject()) {
        target = m.clipOf(t);
      } else {
        String path = m.toString(t);
        target = path.empty() ? frame.baseClip : m.resolvePath(frame.baseClip, path.view());
      }
      if (t.isString() && t.asString().empty()) target = frame.baseClip;
      frame.target = target;
      // Variables resolve in the target too (tellTarget); an unknown target
      // leaves them in the clip the code belongs to.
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
        double w = popNumber(frame) - 1;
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
      host.trace(value.isUndefined() ? std::string_view("undefined") : m.toString(value).view());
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
      ClipRef clip = target.isObject() ? m.clipOf(target) : m.resolvePath(frame.target, m.toString(target).view());
      if (target.isString() && target.asString().empty()) clip = frame.target;
      std::optional<Value> value;
      if (name && clip) value = host.getProperty(clip, name);
      push(value ? std::move(*value) : Value());
      return true;
    }
    case ActionCode::SetProperty: {
      Value value = pop(frame);
      const char* name = propertyName(popNumber(frame));
      Value target = pop(frame);
      ClipRef clip = target.isObject() ? m.clipOf(target) : m.resolvePath(frame.target, m.toString(target).view());
      if (target.isString() && target.asString().empty()) clip = frame.target;
      if (name && clip) {
        Object* object = m.clipObject(clip);
        if (object) m.set(Value::object(object), m.intern(name), value);
      }
      return true;
    }
    case ActionCode::StartDrag: {
      lacksAction(action.code());
      pop(frame);  // target
      pop(frame);  // lock centre
      if (m.toBoolean(pop(frame)))
        for (int i = 0; i < 4; ++i) pop(frame);
      return true;
    }
    case ActionCode::EndDrag: return true;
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
    case ActionCode::Call:
      lacksAction(action.code());
      pop(frame);
      return true;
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
