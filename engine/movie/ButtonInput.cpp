// Buttons under the pointer: which button the pointer is over, and the
// state machine that runs a button's event actions as the pointer and the
// left mouse button move it between idle, over (up), over (down) and out
// (down). Clips with button handlers (on(press) blocks, onPress and the
// other methods) take part as buttons too, hit within their bounds. A
// button is hit where its hit-state characters lie; this reads
// their stated bounds, which is exact for the rectangles most hit areas
// are drawn as.

#include <algorithm>
#include <functional>

#include "engine/format/ButtonTags.h"
#include "engine/format/SwfFormat.h"
#include "engine/movie/ClipProperties.h"
#include "engine/movie/Movie.h"

namespace engine::movie {

namespace {

using format::ButtonCondition;

// The rectangle a shape or text character states right after its id.
std::optional<format::Rect> statedBounds(const Character& character) {
  switch (character.kind) {
    case Character::Kind::Shape:
    case Character::Kind::MorphShape:
    case Character::Kind::Text:
    case Character::Kind::EditText: {
      format::ByteReader r = character.tag.reader();
      r.u16();
      format::Rect rect = format::readRect(r);
      if (r.ok()) return rect;
      return std::nullopt;
    }
    default: return std::nullopt;
  }
}

// Whether a point in a record's parent space (twips) falls in the
// character the record places with its matrix.
bool recordHit(const format::Rect& rect, const format::Matrix& m, double x, double y) {
  double det = m.a * m.d - m.b * m.c;
  if (det == 0) return false;
  double px = x - m.tx, py = y - m.ty;
  double lx = (m.d * px - m.c * py) / det, ly = (m.a * py - m.b * px) / det;
  return lx >= rect.xMin && lx <= rect.xMax && ly >= rect.yMin && ly <= rect.yMax;
}

// The code a keyPress handler names a key by: a few keys that type no
// character have small codes of their own, the others the character
// typed. 0 for a key no handler can name.
int keyPressCode(int keyCode, int ascii) {
  switch (keyCode) {
    case 37: return 1;   // left
    case 39: return 2;   // right
    case 36: return 3;   // home
    case 35: return 4;   // end
    case 45: return 5;   // insert
    case 46: return 6;   // delete
    case 8: return 8;    // backspace
    case 13: return 13;  // enter
    case 38: return 14;  // up
    case 40: return 15;  // down
    case 33: return 16;  // page up
    case 34: return 17;  // page down
    case 9: return 18;   // tab
    case 27: return 19;  // escape
    default: return ascii >= 32 && ascii < 128 ? ascii : 0;
  }
}

void collectButtons(MovieClip& clip, std::vector<DisplayObject*>& out, int nesting) {
  if (nesting > DisplayLimits::kMaxNestingDepth) return;
  for (const auto& child : clip.children()) {
    if (child->depth() < 0) continue;
    if (MovieClip* c = child->asMovieClip()) collectButtons(*c, out, nesting + 1);
    else if (child->kind() == Character::Kind::Button) out.push_back(child.get());
  }
}

}  // namespace

void Movie::keyPressed(int keyCode, int ascii) {
  int code = keyPressCode(keyCode, ascii);
  if (code == 0) return;
  // on(keyPress) of clips...
  std::vector<std::pair<uint64_t, uint32_t>> order;
  for (const auto& [id, object] : m_objects)
    if (const MovieClip* c = object->asMovieClip(); c && !c->unloading()) order.emplace_back(c->serial(), id);
  std::sort(order.begin(), order.end(), std::greater<>());
  for (const auto& [serial, id] : order)
    if (MovieClip* c = clip(script::ClipRef{id}))
      for (const format::ClipAction& action : c->clipActions())
        if (action.has(format::ClipEvent::KeyPress) && action.keyCode == code && !action.actions.empty())
          m_actionQueue.push_back({id, action.actions.bytes, QueuedAction::Kind::Code, format::ClipEvent::KeyPress});
  // ...and of buttons, which run in the timeline that holds them.
  std::vector<DisplayObject*> buttons;
  collectButtons(*m_root, buttons, 0);
  for (DisplayObject* button : buttons) {
    auto parsed = format::readDefineButton(button->character()->tag);
    if (!parsed || !button->parent()) continue;
    for (const format::ButtonAction& action : parsed.value().actions)
      if (action.keyCode == code && !action.actions.empty())
        m_actionQueue.push_back(
            {button->parent()->id(), action.actions.bytes, QueuedAction::Kind::Code, format::ClipEvent::KeyPress});
  }
  runActions();
}

bool Movie::buttonHit(const DisplayObject& button) {
  const Character* character = button.character();
  if (!character || !button.parent()) return false;
  auto parsed = format::readDefineButton(character->tag);
  if (!parsed) return false;
  auto [px, py] = mouseIn(button);
  const Dictionary& dictionary = dictionaryOf(*button.parent());
  for (const format::ButtonRecord& record : parsed.value().records) {
    if (!record.hitTest) continue;
    const Character* part = dictionary.find(record.characterId);
    std::optional<format::Rect> rect = part ? statedBounds(*part) : std::nullopt;
    if (rect && recordHit(*rect, record.matrix, px * 20, py * 20)) return true;
  }
  return false;
}

bool Movie::actsAsButton(MovieClip& clip) {
  using format::ClipEvent;
  static constexpr ClipEvent kEvents[] = {ClipEvent::Press,     ClipEvent::Release,  ClipEvent::ReleaseOutside,
                                          ClipEvent::RollOver,  ClipEvent::RollOut,  ClipEvent::DragOver,
                                          ClipEvent::DragOut};
  for (ClipEvent event : kEvents)
    if (clip.hasClipEvent(event)) return true;
  script::Object* object = m_machine->clipObject(script::ClipRef{clip.id()});
  if (!object) return false;
  for (const char* name : {"onPress", "onRelease", "onReleaseOutside", "onRollOver", "onRollOut", "onDragOver",
                           "onDragOut"}) {
    script::Value handler = m_machine->get(object, name);
    if (m_machine->unwinding()) return false;
    if (const script::Object* f = handler.objectOrNull(); f && f->kind() == script::ObjectKind::Function) return true;
  }
  return false;
}

DisplayObject* Movie::buttonUnderPointer(MovieClip& clip, int nesting) {
  if (!clip.visible() || nesting > DisplayLimits::kMaxNestingDepth) return nullptr;
  // A clip with button handlers takes the pointer for all it holds; its
  // area is its bounds.
  if (&clip != m_root.get() && actsAsButton(clip)) {
    format::Rect bounds = localBounds(clip);
    auto [px, py] = mouseIn(clip);
    px *= 20, py *= 20;
    bool hit = px >= bounds.xMin && px <= bounds.xMax && py >= bounds.yMin && py <= bounds.yMax &&
               bounds.xMax > bounds.xMin;
    return hit ? &clip : nullptr;
  }
  const auto& entries = clip.children();
  // Top first: the highest depth is drawn last and takes the pointer.
  std::vector<DisplayObject*> objects;
  for (const auto& child : entries) objects.push_back(child.get());
  for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
    DisplayObject* object = *it;
    if (!object->visible() || object->depth() < 0) continue;
    if (MovieClip* c = object->asMovieClip()) {
      if (DisplayObject* hit = buttonUnderPointer(*c, nesting + 1)) return hit;
    } else if (object->kind() == Character::Kind::Button && buttonHit(*object)) {
      return object;
    }
  }
  return nullptr;
}

void Movie::buttonTransition(uint32_t buttonId, uint16_t condition) {
  auto found = m_objects.find(buttonId);
  if (found == m_objects.end()) return;
  DisplayObject& button = *found->second;
  if (MovieClip* c = button.asMovieClip()) {
    // A clip acting as a button hears the change as its event.
    using format::ClipEvent;
    ClipEvent event = ClipEvent::Press;
    switch (static_cast<ButtonCondition>(condition)) {
      case ButtonCondition::IdleToOverUp: event = ClipEvent::RollOver; break;
      case ButtonCondition::OverUpToIdle: event = ClipEvent::RollOut; break;
      case ButtonCondition::OverUpToOverDown: event = ClipEvent::Press; break;
      case ButtonCondition::OverDownToOverUp: event = ClipEvent::Release; break;
      case ButtonCondition::OverDownToOutDown: event = ClipEvent::DragOut; break;
      case ButtonCondition::OutDownToOverDown: event = ClipEvent::DragOver; break;
      case ButtonCondition::OutDownToIdle: event = ClipEvent::ReleaseOutside; break;
      default: return;
    }
    if (!c->unloading()) dispatchEvent(*c, event);
    return;
  }
  if (!button.parent() || !button.character()) return;
  auto parsed = format::readDefineButton(button.character()->tag);
  if (!parsed) return;
  // A button's actions run in the timeline that holds it.
  uint32_t parent = button.parent()->id();
  for (const format::ButtonAction& action : parsed.value().actions)
    if ((action.conditions & condition) && !action.actions.empty())
      m_actionQueue.push_back({parent, action.actions.bytes, QueuedAction::Kind::Code, format::ClipEvent::Press});
}

void Movie::updateButtons(ButtonMoment moment) {
  auto bit = [](ButtonCondition c) { return static_cast<uint16_t>(c); };
  DisplayObject* over = buttonUnderPointer(*m_root, 0);
  uint32_t overId = over ? over->id() : 0;
  switch (moment) {
    case ButtonMoment::Move:
      if (m_pressedButton) {
        // Dragging with the button held: only the pressed button hears
        // the pointer leave and come back.
        bool wasOver = m_hoverButton == m_pressedButton, isOver = overId == m_pressedButton;
        if (wasOver && !isOver) buttonTransition(m_pressedButton, bit(ButtonCondition::OverDownToOutDown));
        if (!wasOver && isOver) buttonTransition(m_pressedButton, bit(ButtonCondition::OutDownToOverDown));
      } else if (overId != m_hoverButton) {
        if (m_hoverButton) buttonTransition(m_hoverButton, bit(ButtonCondition::OverUpToIdle));
        if (overId) buttonTransition(overId, bit(ButtonCondition::IdleToOverUp));
      }
      break;
    case ButtonMoment::Down:
      // The display may have changed under a still pointer since it last
      // moved: the button now under it is entered first.
      if (!m_pressedButton && overId != m_hoverButton) {
        if (m_hoverButton) buttonTransition(m_hoverButton, bit(ButtonCondition::OverUpToIdle));
        if (overId) buttonTransition(overId, bit(ButtonCondition::IdleToOverUp));
      }
      if (overId) {
        m_pressedButton = overId;
        buttonTransition(overId, bit(ButtonCondition::OverUpToOverDown));
      }
      break;
    case ButtonMoment::Up:
      if (m_pressedButton) {
        uint32_t pressed = m_pressedButton;
        m_pressedButton = 0;
        if (overId == pressed) {
          buttonTransition(pressed, bit(ButtonCondition::OverDownToOverUp));
        } else {
          buttonTransition(pressed, bit(ButtonCondition::OutDownToIdle));
          if (overId) buttonTransition(overId, bit(ButtonCondition::IdleToOverUp));
        }
      }
      break;
  }
  m_hoverButton = overId;
  runActions();
}

}  // namespace engine::movie
