// Mouse: the pointer as a movie sees it. Listeners hear onMouseMove,
// onMouseDown, onMouseUp and onMouseWheel from the movie's input dispatch
// (engine/movie/Input.cpp); show and hide only keep the state the movie
// asked for and answer as Flash does: 1 when the pointer was visible
// before the call, 0 when it was hidden.

#include "engine/script/Machine.h"
#include "engine/script/builtins/Install.h"
#include "engine/script/builtins/PlayerObjects.h"

namespace engine::script::builtins {

namespace {

// Both functions keep the state in the data of `show`: hide's data holds
// show itself.
FunctionObject* stateHolder(NativeCall& call, bool isShow) {
  if (isShow) return &call.callee;
  return static_cast<FunctionObject*>(call.callee.data().objectOrNull());
}

Value setVisible(NativeCall& call, bool visible) {
  FunctionObject* holder = stateHolder(call, visible);
  if (!holder) return Value();
  bool wasVisible = !holder->data().isBoolean() || holder->data().asBoolean();
  holder->data() = Value::boolean(visible);
  return Value::number(wasVisible ? 1 : 0);
}

Value show(NativeCall& call) { return setVisible(call, true); }
Value hide(NativeCall& call) { return setVisible(call, false); }

}  // namespace

void installMouse(Machine& m) {
  Object* mouse = m.newObject();
  m.defineValue(m.global(), "Mouse", Value::object(mouse), PropertyFlag::DontEnum);
  FunctionObject* showFunction = m.defineMethod(mouse, "show", show);
  showFunction->data() = Value::boolean(true);
  FunctionObject* hideFunction = m.defineMethod(mouse, "hide", hide);
  hideFunction->data() = Value::object(showFunction);
  makeBroadcaster(m, mouse, PropertyFlag::Version6);
}

}  // namespace engine::script::builtins
