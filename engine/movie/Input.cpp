// Input from the player: the pointer and the keyboard, dispatched to the
// movie as Flash does. An input event first sends its clip event to every
// clip, newest first and the main timeline last (the order of enterFrame),
// each clip's onClipEvent blocks and, for the mouse, its handler method
// (onMouseDown...: a clip hears the mouse without being a listener, but
// hears keys only as a Key listener); those run, and then the Mouse or Key
// listeners hear the message.

#include <algorithm>
#include <functional>

#include "engine/movie/Movie.h"

namespace engine::movie {

namespace {

constexpr double kTwips = 20;

// Windows numbers the mouse buttons as keys; Key.isDown sees them so.
int buttonKey(Movie::MouseButton button) {
  switch (button) {
    case Movie::MouseButton::Left: return 1;
    case Movie::MouseButton::Right: return 2;
    case Movie::MouseButton::Middle: return 4;
  }
  return 1;
}

}  // namespace

void Movie::dispatchToClips(format::ClipEvent event, bool methods) {
  std::vector<std::pair<uint64_t, uint32_t>> order;
  order.reserve(m_objects.size());
  for (const auto& [id, object] : m_objects)
    if (const MovieClip* c = object->asMovieClip(); c && !c->unloading()) order.emplace_back(c->serial(), id);
  std::sort(order.begin(), order.end(), std::greater<>());
  for (const auto& [serial, id] : order)
    if (MovieClip* c = clip(script::ClipRef{id})) {
      if (methods) {
        dispatchEvent(*c, event);
        continue;
      }
      for (const format::ClipAction& action : c->clipActions())
        if (action.has(event) && !action.actions.empty())
          m_actionQueue.push_back({id, action.actions.bytes, QueuedAction::Kind::Code, event});
    }
}

void Movie::broadcastInput(const char* object, const char* message, std::span<const script::Value> args) {
  script::Machine& m = *m_machine;
  // Listener objects arrived with version 6; older movies have none.
  if (m_version < 6) return;
  script::Value broadcaster = m.get(m.global(), object);
  if (m.unwinding() || !broadcaster.isObject()) return;
  std::vector<script::Value> all;
  all.reserve(args.size() + 1);
  all.push_back(script::Value::string(message));
  all.insert(all.end(), args.begin(), args.end());
  m.callMethod(broadcaster, m.intern("broadcastMessage"), all);
}

void Movie::keyChanged(int code, bool down) {
  if (code < 0 || code >= 256) return;
  // Every key's toggle flips on a press, as Windows keeps it: Caps Lock's
  // is the one people know, but a movie can ask about any key.
  if (down && !m_keysDown[code]) m_keysToggled.flip(code);
  m_keysDown[code] = down;
}

std::pair<double, double> Movie::mouseIn(const DisplayObject& object) const {
  // The object's matrix to the stage, then its inverse applied to the
  // pointer in twips.
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  for (const DisplayObject* o = &object; o; o = o->parent()) {
    const format::Matrix& p = o->matrix();
    // stage = p * (current): compose the parent's matrix on the left.
    double na = p.a * a + p.c * b, nb = p.b * a + p.d * b;
    double nc = p.a * c + p.c * d, nd = p.b * c + p.d * d;
    double ntx = p.a * tx + p.c * ty + p.tx, nty = p.b * tx + p.d * ty + p.ty;
    a = na, b = nb, c = nc, d = nd, tx = ntx, ty = nty;
  }
  double x = m_mouseX * kTwips - tx, y = m_mouseY * kTwips - ty;
  double det = a * d - b * c;
  if (det == 0) return {0, 0};
  double lx = (d * x - c * y) / det, ly = (a * y - b * x) / det;
  return {lx / kTwips, ly / kTwips};
}

void Movie::mouseMove(double x, double y) {
  bool moved = x != m_mouseX || y != m_mouseY;
  m_mouseX = x;
  m_mouseY = y;
  if (!m_started || !moved) return;
  resetBudget();
  dispatchToClips(format::ClipEvent::MouseMove, true);
  runActions();
  broadcastInput("Mouse", "onMouseMove", {});
  runActions();
  updateButtons(ButtonMoment::Move);
}

void Movie::mouseDown(MouseButton button) {
  keyChanged(buttonKey(button), true);
  // Only the left button reaches scripts as a press; the right one opens
  // the player's menu and the middle one does nothing.
  if (!m_started || button != MouseButton::Left) return;
  resetBudget();
  dispatchToClips(format::ClipEvent::MouseDown, true);
  runActions();
  broadcastInput("Mouse", "onMouseDown", {});
  runActions();
  updateButtons(ButtonMoment::Down);
}

void Movie::mouseUp(MouseButton button) {
  keyChanged(buttonKey(button), false);
  if (!m_started || button != MouseButton::Left) return;
  resetBudget();
  dispatchToClips(format::ClipEvent::MouseUp, true);
  runActions();
  broadcastInput("Mouse", "onMouseUp", {});
  runActions();
  updateButtons(ButtonMoment::Up);
}

void Movie::mouseWheel(int delta) {
  if (!m_started) return;
  resetBudget();
  script::Value args[] = {script::Value::number(delta)};
  broadcastInput("Mouse", "onMouseWheel", args);
  runActions();
}

void Movie::keyDown(int code, int ascii) {
  keyChanged(code, true);
  m_lastKeyCode = code;
  m_lastKeyAscii = ascii;
  if (!m_started) return;
  resetBudget();
  dispatchToClips(format::ClipEvent::KeyDown, false);
  runActions();
  broadcastInput("Key", "onKeyDown", {});
  runActions();
  keyPressed(code, ascii);
}

void Movie::keyUp(int code, int ascii) {
  keyChanged(code, false);
  m_lastKeyCode = code;
  m_lastKeyAscii = ascii;
  if (!m_started) return;
  resetBudget();
  dispatchToClips(format::ClipEvent::KeyUp, false);
  runActions();
  broadcastInput("Key", "onKeyUp", {});
  runActions();
}

}  // namespace engine::movie
