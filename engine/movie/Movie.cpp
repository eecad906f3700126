#include "engine/movie/Movie.h"

// Sections:
//   construction and the frame loop
//   timeline: stepping, frame tags, gotos, placing and removing
//   the action queue
//   clip events: load, enterFrame, unload, construction
//   ScriptHost: what scripts ask of the movie
//   ScriptHost: clips made and arranged by scripts

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/movie/ClipProperties.h"
#include "engine/script/Builtins.h"
#include "engine/script/NumberText.h"

namespace engine::movie {

namespace {

// Output kept for the host; a movie that traces every frame for hours
// must not grow without end.
constexpr size_t kMaxTraceLines = 1 << 16;
// ... and bytes: a movie tracing a long string in a loop keeps what fits.
constexpr size_t kMaxTraceBytes = size_t(16) << 20;
constexpr size_t kMaxUrlRequests = 1024;
constexpr size_t kMaxWarnings = 100;

// Names as the player compares them: display property names always
// without case, instance names without case before SWF 7.
bool sameName(std::string_view a, std::string_view b, bool caseSensitive) {
  return script::equalsName(a, b, caseSensitive ? 7 : 6);
}

// A fresh placement met while rebuilding a timeline sets every property:
// what the tag leaves out takes its default, so an object kept across the
// rebuild loses what later frames changed.
void fillDefaults(format::PlaceObject& place) {
  if (!place.matrix) place.matrix = format::Matrix{};
  if (!place.colorTransform) place.colorTransform = format::ColorTransform{};
  if (!place.ratio) place.ratio = 0;
}

// Folds a move onto an earlier placement of the same depth.
void mergePlace(format::PlaceObject& into, const format::PlaceObject& from) {
  if (from.characterId) into.characterId = from.characterId;
  if (from.matrix) into.matrix = from.matrix;
  if (from.colorTransform) into.colorTransform = from.colorTransform;
  if (from.ratio) into.ratio = from.ratio;
  if (from.name) into.name = from.name;
  if (from.clipDepth) into.clipDepth = from.clipDepth;
  if (from.blendMode) into.blendMode = from.blendMode;
  if (from.filters) into.filters = from.filters;
  if (from.visible) into.visible = from.visible;
}

// The method an event calls on a clip, or nullptr for the events that
// only run onClipEvent blocks.
const char* handlerName(format::ClipEvent event) {
  using format::ClipEvent;
  switch (event) {
    case ClipEvent::Load: return "onLoad";
    case ClipEvent::EnterFrame: return "onEnterFrame";
    case ClipEvent::Unload: return "onUnload";
    case ClipEvent::MouseMove: return "onMouseMove";
    case ClipEvent::MouseDown: return "onMouseDown";
    case ClipEvent::MouseUp: return "onMouseUp";
    case ClipEvent::KeyDown: return "onKeyDown";
    case ClipEvent::KeyUp: return "onKeyUp";
    case ClipEvent::Data: return "onData";
    case ClipEvent::Press: return "onPress";
    case ClipEvent::Release: return "onRelease";
    case ClipEvent::ReleaseOutside: return "onReleaseOutside";
    case ClipEvent::RollOver: return "onRollOver";
    case ClipEvent::RollOut: return "onRollOut";
    case ClipEvent::DragOver: return "onDragOver";
    case ClipEvent::DragOut: return "onDragOut";
    case ClipEvent::Initialize:
    case ClipEvent::KeyPress:
    case ClipEvent::Construct: return nullptr;
  }
  return nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// construction and the frame loop

Movie::Movie(std::shared_ptr<const MovieDefinition> definition)
    : m_definition(std::move(definition)),
      m_version(m_definition->version()),
      m_unsupported(m_definition->unsupported()) {
  m_root = std::make_unique<MovieClip>(m_nextId++, nullptr, 0, m_definition->timeline(),
                                       m_nextSerial++);
  m_objects[m_root->id()] = m_root.get();
  m_emptyTimeline.frames.resize(1);
  m_emptyTimeline.declaredFrameCount = 1;
  m_sound = std::make_unique<MovieSound>(m_definition->header().framesPerSecond());
  m_machine = std::make_unique<script::Machine>(static_cast<script::ScriptHost&>(*this), m_version);
  if (m_definition->maxRecursionDepth() > 0) m_machine->setMaxRecursionDepth(m_definition->maxRecursionDepth());
  defineVersionVariable();
  for (const std::string& text : m_definition->warnings()) warn(text);
}

Movie::~Movie() = default;

// The order Flash runs a frame in, as the reference movies show it:
//   1. clips removed last frame that waited for their unload handlers go;
//   2. every clip, newest first and the main timeline last, queues its
//      enterFrame event (its onClipEvent(enterFrame) blocks, then its
//      onEnterFrame method) and then steps its timeline, queuing the
//      frame's actions. A stopped clip still gets enterFrame;
//   3. a clip a tag places queues its onClipEvent(initialize) blocks with
//      the init actions, its construction and its load event (blocks, then
//      onLoad), then runs its first frame at once (its actions queue
//      behind the load event, so an onLoad they define is too late): it
//      gets no enterFrame in the frame it appears;
//   4. the queue runs: init actions and initialize blocks first, in the
//      order the tags reached them, then the construction of placed clips
//      (the class registered for the symbol becomes the prototype,
//      onClipEvent(construct) runs, then the class's constructor), then
//      everything else in the order queued;
//   5. a clip removed with an unload handler, its own or a child's, leaves
//      its depth for one below every placeable depth and queues unload
//      (children first); it stays reachable until step 1 of the next frame,
//      and the enterFrame it had queued is dropped.
// The main timeline's first frame queues its actions, then its load. Clips
// scripts make (attachMovie, duplicateMovieClip, createEmptyMovieClip) run
// their construction at once, after the init object, and queue load.
void Movie::runFrame() {
  resetBudget();
  if (!m_started) {
    m_started = true;
    runFrameTags(*m_root, 0);
    dispatchEvent(*m_root, format::ClipEvent::Load);
    runActions();
    return;
  }
  // Clips removed last frame that waited for their unload handlers go.
  dropUnloaded();
  // Newest first; the main timeline (the oldest) last. Each clip's
  // enterFrame is queued before its frame's actions, whether it plays or
  // not; clips made during this step are not in the list, so they get
  // their load now and their first enterFrame next frame.
  std::vector<std::pair<uint64_t, uint32_t>> order;
  order.reserve(m_objects.size());
  for (const auto& [id, object] : m_objects)
    if (const MovieClip* c = object->asMovieClip()) order.emplace_back(c->serial(), id);
  std::sort(order.begin(), order.end(), std::greater<>());
  for (const auto& [serial, id] : order) {
    MovieClip* c = clip(script::ClipRef{id});
    if (!c) continue;
    dispatchEvent(*c, format::ClipEvent::EnterFrame);
    stepClip(*c);
  }
  runActions();
  syncTextVariables();
  // A stream sounds while its clip plays on.
  m_sound->keepStreams([this](uint32_t id) {
    const MovieClip* c = clip(script::ClipRef{id});
    return c && c->playing();
  });
  collectGarbage();
}

void Movie::advanceTimers(double milliseconds) {
  if (!m_started) return;
  m_machine->advanceTimers(milliseconds);
  runActions();
}

void Movie::collectGarbage() {
  // A collection costs time in proportion to what lives; running one when
  // the heap has doubled keeps that cost a constant share of the work that
  // made the garbage.
  script::Heap& heap = m_machine->heap();
  if (heap.cellCount() < std::max<size_t>(4096, 2 * m_heapAfterCollection) && !heap.overBudget()) return;
  m_machine->collectGarbage();
  m_heapAfterCollection = heap.cellCount();
}

void Movie::play() {
  m_root->setPlaying(true);
}

void Movie::stop() {
  m_root->setPlaying(false);
}

void Movie::gotoFrame(int frame, bool play) {
  resetBudget();
  gotoFrame(script::ClipRef{m_root->id()}, frame, play);
  runActions();
}

// ---------------------------------------------------------------------------
// timeline

void Movie::stepClip(MovieClip& clip) {
  if (!clip.playing()) return;
  int total = clip.totalFrames();
  int next = clip.currentFrame() + 1;
  if (next < total) {
    runFrameTags(clip, next);
    return;
  }
  if (&clip == m_root.get() && !m_loop) {
    clip.setPlaying(false);
    return;
  }
  // A movie whose tags stop short of the frames its header declares is
  // still loading as far as the player knows: the playhead waits at the
  // last frame there is.
  if (&clip == m_root.get() && total < clip.timeline().declaredFrameCount) return;
  // A one-frame timeline has nothing to go back to.
  if (total > 1) gotoClipFrame(clip, 0);
}

void Movie::runFrameTags(MovieClip& clip, int frame) {
  const TimelineDefinition& timeline = clip.timeline();
  if (frame < 0 || frame >= timeline.frameCount()) return;
  clip.setCurrentFrame(frame);
  if (&clip == m_root.get()) m_rootReached = std::max(m_rootReached, frame);
  uint32_t id = clip.id();
  for (const FrameCommand& command : timeline.frames[size_t(frame)].commands) {
    // A script cannot run in between, but a placed sprite's first frame
    // can not remove its parent either: the clip stays valid here.
    if (const auto* place = std::get_if<PlaceCommand>(&command)) {
      placeObject(clip, place->place, frame);
    } else if (const auto* remove = std::get_if<RemoveCommand>(&command)) {
      removeChild(clip, remove->depth);
    } else if (const auto* action = std::get_if<ActionCommand>(&command)) {
      m_actionQueue.push_back({id, action->code});
    } else if (const auto* init = std::get_if<InitActionCommand>(&command)) {
      queueInitAction(clip, *init);
    } else if (const auto* background = std::get_if<BackgroundCommand>(&command)) {
      takeBackground(background->color);
    } else if (const auto* sound = std::get_if<SoundCommand>(&command)) {
      std::string problem = m_sound->start(dictionaryOf(clip), sound->start, id, soundMix(id));
      if (!problem.empty()) warn(problem);
    } else if (std::holds_alternative<StreamBlockCommand>(command)) {
      std::string problem = m_sound->streamBlock(id, timeline, frame, soundMix(id));
      if (!problem.empty()) warn(problem);
    }
  }
}

void Movie::gotoClipFrame(MovieClip& clip, int target) {
  const TimelineDefinition& timeline = clip.timeline();
  int current = clip.currentFrame();
  if (target == current || target < 0 || target >= timeline.frameCount()) return;
  bool rewind = target < current;
  int from = current + 1;
  if (rewind) {
    // Children the timeline placed after the target frame go. Script-made
    // children (no place frame) stay in the depths scripts own, and go
    // from the timeline's depths, which the rebuild fills again. A child a
    // script swapped to another depth stays where it is, unless the
    // timeline placed an object at that depth after the target frame: it
    // goes as that object would.
    std::vector<int> depths;
    for (const auto& child : clip.children()) {
      bool scriptMade = child->placeFrame() < 0;
      bool timelineDepth = child->depth() < kScriptDepthOffset;
      // A clip waiting for its unload handlers is already on its way out.
      if (child->asMovieClip() && child->asMovieClip()->unloading()) continue;
      bool swappedAway =
          child->depthSwapped() && timelineDepth && timeline.placesAt(child->depth(), target + 1, current);
      if (child->placeFrame() > target || (scriptMade && !child->depthSwapped() && timelineDepth) || swappedAway)
        depths.push_back(child->depth());
    }
    for (int depth : depths) removeChild(clip, depth);
    from = 0;
  }

  // Gather the display-list changes of the frames passed, by depth.
  std::vector<GotoPlace> places;
  auto findPlace = [&](int depth) {
    return std::find_if(places.begin(), places.end(),
                        [depth](const GotoPlace& p) { return p.place.depth == depth; });
  };
  for (int f = from; f <= target; ++f) {
    const std::vector<FrameCommand>& commands = timeline.frames[size_t(f)].commands;
    for (size_t i = 0; i < commands.size(); ++i) {
      const FrameCommand& command = commands[i];
      if (const auto* place = std::get_if<PlaceCommand>(&command)) {
        format::PlaceObject p = place->place;
        bool fresh = !p.move;
        if (rewind && fresh) fillDefaults(p);
        auto it = findPlace(p.depth);
        if (it == places.end()) {
          places.push_back({std::move(p), f, i});
        } else if (fresh) {
          *it = {std::move(p), f, i};
        } else {
          mergePlace(it->place, p);
        }
      } else if (const auto* remove = std::get_if<RemoveCommand>(&command)) {
        auto it = findPlace(remove->depth);
        if (it != places.end()) places.erase(it);
        if (!rewind) removeChild(clip, remove->depth);
      } else if (const auto* init = std::get_if<InitActionCommand>(&command)) {
        queueInitAction(clip, *init);
      } else if (const auto* background = std::get_if<BackgroundCommand>(&command)) {
        takeBackground(background->color);
      }
    }
  }
  clip.setCurrentFrame(target);
  if (&clip == m_root.get()) m_rootReached = std::max(m_rootReached, target);

  // What the frames passed leave is placed first; then the target frame
  // runs in tag order, so the sprites it places queue their first
  // frame's actions between its action blocks, as in a frame played.
  uint32_t id = clip.id();
  for (const GotoPlace& gp : places) {
    if (gp.frame == target) continue;
    if (!this->clip(script::ClipRef{id})) return;
    applyGotoPlace(clip, gp);
  }
  const std::vector<FrameCommand>& commands = timeline.frames[size_t(target)].commands;
  for (size_t i = 0; i < commands.size(); ++i) {
    if (!this->clip(script::ClipRef{id})) return;
    if (const auto* action = std::get_if<ActionCommand>(&commands[i])) {
      m_actionQueue.push_back({id, action->code});
      continue;
    }
    for (const GotoPlace& gp : places)
      if (gp.frame == target && gp.command == i) applyGotoPlace(clip, gp);
  }
}

void Movie::applyGotoPlace(MovieClip& clip, const GotoPlace& gp) {
  DisplayObject* existing = clip.children().at(gp.place.depth);
  if (existing && existing->placeFrame() >= 0 && !gp.place.move && gp.place.characterId &&
      *gp.place.characterId == existing->characterId()) {
    // The same character at the same depth: the object persists.
    existing->applyPlace(gp.place);
    return;
  }
  if (existing && existing->placeFrame() < 0) return;
  if (existing && !gp.place.move) removeChild(clip, gp.place.depth);
  placeObject(clip, gp.place, gp.frame);
}

void Movie::placeObject(MovieClip& parent, const format::PlaceObject& place, int frame) {
  DisplayObject* existing = parent.children().at(place.depth);
  if (!place.move) {
    // Flash leaves an occupied depth alone when a tag places a new object
    // on it without the move flag, and says so in its log for movies of
    // version 7 on (the version 5 and 6 movies of the reference runs show
    // no such line).
    if (existing) {
      if (m_version >= 7) trace("Warning: Failed to place object at depth " + std::to_string(place.depth) + ".");
      return;
    }
    if (!place.characterId) return;
    createChild(parent, place, frame);
    return;
  }
  if (!existing) {
    if (place.characterId) createChild(parent, place, frame);
    return;
  }
  // A clip that scripts made or moved between depths no longer follows
  // the timeline's changes (its tweens stop).
  if (existing->placeFrame() < 0) return;
  if (place.characterId && *place.characterId != existing->characterId()) {
    // A move that names another character swaps what is drawn; a clip
    // keeps its timeline, as only shapes and the like change in place.
    const Character* character = dictionaryOf(parent).find(*place.characterId);
    if (character && character->kind != Character::Kind::Sprite && !existing->asMovieClip())
      existing->setCharacter(character);
  }
  existing->applyPlace(place);
}

const Dictionary& Movie::dictionaryOf(const MovieClip& clip) const {
  // A sprite imported from another movie places that movie's characters.
  const Character* character = clip.character();
  return character && character->definition ? character->definition->dictionary()
                                            : m_definition->dictionary();
}

DisplayObject* Movie::createChild(MovieClip& parent, const format::PlaceObject& place, int frame) {
  const Character* character = dictionaryOf(parent).find(*place.characterId);
  if (!character || !character->isDisplayable()) return nullptr;
  if (!admitObject(parent)) return nullptr;
  std::unique_ptr<DisplayObject> object;
  MovieClip* newClip = nullptr;
  if (character->kind == Character::Kind::Sprite && character->timeline) {
    auto created = std::make_unique<MovieClip>(m_nextId++, character, place.depth,
                                               *character->timeline, m_nextSerial++);
    newClip = created.get();
    object = std::move(created);
  } else if (character->kind == Character::Kind::EditText) {
    object = makeTextField(*character, place.depth);
  } else {
    object = std::make_unique<DisplayObject>(m_nextId++, character, place.depth);
  }
  object->applyPlace(place);
  object->setPlaceFrame(frame);
  if (newClip) newClip->setClipActions(place.clipActions);
  object->setParent(&parent);
  // Only what scripts can reach by name takes one of Flash's own names;
  // shapes and static text leave the count alone.
  bool scriptable = character->kind == Character::Kind::Sprite || character->kind == Character::Kind::Button ||
                    character->kind == Character::Kind::EditText;
  if (object->name().empty() && scriptable) object->setName("instance" + std::to_string(++m_instanceNames));
  DisplayObject* raw = object.get();
  m_objects[raw->id()] = raw;
  if (std::unique_ptr<DisplayObject> old = parent.children().insert(std::move(object))) forget(*old);
  if (TextField* field = raw->asTextField()) textFieldPlaced(*field);
  // A new sprite shows its first frame at once.
  if (newClip) {
    clipPlaced(*newClip);
    if (clip(script::ClipRef{newClip->id()})) runFrameTags(*newClip, 0);
  }
  return raw;
}

bool Movie::admitObject(const MovieClip& parent) {
  // The cheap checks first: past a bound, every placement a frame still
  // meets is dropped here.
  if (m_madeThisFrame >= DisplayLimits::kMaxObjectsMadePerFrame) {
    limitReached(Bound::MadeInFrame);
    return false;
  }
  if (m_objects.size() >= DisplayLimits::kMaxObjects) {
    limitReached(Bound::Alive);
    return false;
  }
  int nesting = 0;
  for (const MovieClip* p = &parent; p; p = p->parent()) ++nesting;
  if (nesting > DisplayLimits::kMaxNestingDepth) {
    limitReached(Bound::Nesting);
    return false;
  }
  ++m_madeThisFrame;
  ++m_objectsMade;
  return true;
}

void Movie::removeChild(MovieClip& parent, int depth) {
  DisplayObject* object = parent.children().at(depth);
  if (!object) return;
  MovieClip* c = object->asMovieClip();
  if (c && !c->unloading() && hasUnloadHandler(*c)) {
    // Flash keeps a clip with unload handlers until they have run: it
    // leaves its depth at once (a new object may take it), moving below
    // every depth a tag or a script can place at, and goes next frame.
    std::unique_ptr<DisplayObject> kept = parent.children().remove(depth);
    int below = -depth - 1;
    if (std::unique_ptr<DisplayObject> old = parent.children().remove(below)) forget(*old);
    kept->setDepth(below);
    kept->setPlaceFrame(-1);
    parent.children().insert(std::move(kept));
    c->setUnloading();
    m_unloading.push_back(c->id());
    dispatchUnload(*c);
    return;
  }
  std::unique_ptr<DisplayObject> old = parent.children().remove(depth);
  if (old) forget(*old);
}

void Movie::forget(DisplayObject& object) {
  m_objects.erase(object.id());
  m_soundTerms.erase(object.id());
  m_machine->clipRemoved(script::ClipRef{object.id()});
  if (MovieClip* c = object.asMovieClip())
    for (const auto& child : c->children()) forget(*child);
}

void Movie::queueInitAction(const MovieClip& clip, const InitActionCommand& init) {
  // Once per sprite of each movie: a movie loaded later has sprites of its
  // own under the same ids, and runs their init actions on its own timeline.
  if (!m_initDone.insert({&dictionaryOf(clip), init.spriteId}).second) return;
  m_initQueue.push_back({clip.id(), init.code});
}

// ---------------------------------------------------------------------------
// the action queue

void Movie::runActions() {
  // Scripts may goto, which queues more; the outermost call drains it.
  if (m_runningActions) return;
  m_runningActions = true;
  // Init actions first, then the construction of placed clips, then the
  // rest in the order queued.
  while (!m_initQueue.empty() || !m_constructQueue.empty() || !m_actionQueue.empty()) {
    std::deque<QueuedAction>& queue = !m_initQueue.empty()        ? m_initQueue
                                      : !m_constructQueue.empty() ? m_constructQueue
                                                                  : m_actionQueue;
    QueuedAction action = queue.front();
    queue.pop_front();
    runQueued(action);
  }
  m_runningActions = false;
}

void Movie::runQueued(const QueuedAction& action) {
  // Actions of a clip removed before they ran are dropped.
  MovieClip* target = clip(script::ClipRef{action.clip});
  if (!target) return;
  // A clip waiting for its unload handlers (or inside one that does) gets
  // no enterFrame; its queued frame actions still run.
  if (action.event == format::ClipEvent::EnterFrame)
    for (const MovieClip* c = target; c; c = c->parent())
      if (c->unloading()) return;
  switch (action.kind) {
    case QueuedAction::Kind::Code:
      m_machine->runTimeline(script::ClipRef{action.clip}, action.code);
      break;
    case QueuedAction::Kind::Handler: {
      const char* name = handlerName(action.event);
      script::Object* object = name ? m_machine->clipObject(script::ClipRef{action.clip}) : nullptr;
      if (!object) break;
      script::Value handler = m_machine->get(object, name);
      if (m_machine->unwinding()) break;
      if (const script::Object* f = handler.objectOrNull(); f && f->kind() == script::ObjectKind::Function)
        m_machine->call(handler, script::Value::object(object), {});
      break;
    }
    case QueuedAction::Kind::Construct:
      constructNow(*target);
      break;
  }
}

// ---------------------------------------------------------------------------
// clip events

void Movie::dispatchEvent(MovieClip& clip, format::ClipEvent event) {
  uint32_t id = clip.id();
  for (const format::ClipAction& action : clip.clipActions())
    if (action.has(event) && !action.actions.empty())
      m_actionQueue.push_back({id, action.actions.bytes, QueuedAction::Kind::Code, event});
  if (handlerName(event)) m_actionQueue.push_back({id, {}, QueuedAction::Kind::Handler, event});
}

void Movie::clipPlaced(MovieClip& clip) {
  using format::ClipEvent;
  // Initialize blocks run with the init actions, in the order tags reach
  // them; construction (construct blocks, then the class) after all those.
  for (const format::ClipAction& action : clip.clipActions())
    if (action.has(ClipEvent::Initialize) && !action.actions.empty())
      m_initQueue.push_back({clip.id(), action.actions.bytes, QueuedAction::Kind::Code, ClipEvent::Initialize});
  // The class is looked up when the construction runs: init actions
  // queued in the same frame (after the placement too) may register it.
  bool constructs = clip.hasClipEvent(ClipEvent::Construct) || clip.character();
  if (constructs) m_constructQueue.push_back({clip.id(), {}, QueuedAction::Kind::Construct, ClipEvent::Construct});
  dispatchEvent(clip, ClipEvent::Load);
}

void Movie::constructNow(MovieClip& clip) {
  using format::ClipEvent;
  script::ClipRef ref{clip.id()};
  script::Object* object = m_machine->clipObject(ref);
  if (!object) return;
  script::Value constructor = registeredClass(clip);
  if (script::Object* f = constructor.objectOrNull()) {
    script::Object* proto = m_machine->get(f, "prototype").objectOrNull();
    if (m_machine->unwinding()) return;
    object->setProto(proto);
    m_machine->defineValue(object, "__constructor__", constructor, script::PropertyFlag::Hidden);
    if (m_version < 7) m_machine->defineValue(object, "constructor", constructor, script::PropertyFlag::Hidden);
  }
  // Blocks first, then the class: a constructor sees what they set.
  for (const format::ClipAction& action : clip.clipActions()) {
    if (!action.has(ClipEvent::Construct) || action.actions.empty()) continue;
    m_machine->runTimeline(ref, action.actions.bytes);
    if (!this->clip(ref)) return;
  }
  if (!constructor.isUndefined()) m_machine->call(constructor, script::Value::object(object), {});
}

script::Value Movie::registeredClass(const MovieClip& clip) {
  // The registry is small and placements of exported symbols few: each
  // name registered is checked against the clip's symbol.
  if (!clip.character() || clip.kind() != Character::Kind::Sprite) return {};
  script::Object* global = m_machine->global();
  script::Value registryValue;
  if (!m_machine->lookup(global, m_machine->intern("__classes"), registryValue)) return {};
  script::Object* registry = registryValue.objectOrNull();
  if (!registry) return {};
  std::vector<script::String> names;
  m_machine->enumerate(registry, names);
  const Dictionary& dictionary = m_definition->dictionary();
  for (const script::String& name : names) {
    if (dictionary.exported(name.view()) != clip.characterId()) continue;
    script::Value constructor;
    if (!m_machine->lookup(registry, name, constructor)) continue;
    const script::Object* f = constructor.objectOrNull();
    if (f && f->kind() == script::ObjectKind::Function) return constructor;
  }
  return {};
}

bool Movie::hasUnloadHandler(MovieClip& clip) {
  if (clip.hasClipEvent(format::ClipEvent::Unload)) return true;
  if (script::Object* object = m_machine->clipObject(script::ClipRef{clip.id()})) {
    script::Value handler;
    if (m_machine->lookup(object, m_machine->intern("onUnload"), handler) && handler.isObject()) return true;
  }
  for (const auto& child : clip.children())
    if (MovieClip* c = child->asMovieClip(); c && hasUnloadHandler(*c)) return true;
  return false;
}

void Movie::dispatchUnload(MovieClip& clip) {
  for (const auto& child : clip.children())
    if (MovieClip* c = child->asMovieClip()) dispatchUnload(*c);
  dispatchEvent(clip, format::ClipEvent::Unload);
}

void Movie::dropUnloaded() {
  std::vector<uint32_t> ids;
  ids.swap(m_unloading);
  for (uint32_t id : ids) {
    MovieClip* c = clip(script::ClipRef{id});
    if (!c || !c->parent()) continue;
    if (std::unique_ptr<DisplayObject> old = c->parent()->children().remove(c->depth())) forget(*old);
  }
}

// ---------------------------------------------------------------------------
// ScriptHost

MovieClip* Movie::clip(script::ClipRef ref) const {
  auto it = m_objects.find(ref.id);
  return it == m_objects.end() ? nullptr : it->second->asMovieClip();
}

void Movie::trace(std::string_view text) {
  if (m_traces.size() >= kMaxTraceLines || m_traceBytes >= kMaxTraceBytes) return;
  text = text.substr(0, kMaxTraceBytes - m_traceBytes);
  m_traceBytes += text.size();
  m_traces.emplace_back(text);
}

void Movie::getUrl(std::string_view url, std::string_view target, int method) {
  if (m_urls.size() < kMaxUrlRequests) m_urls.push_back({std::string(url), std::string(target), method});
}

uint32_t Movie::random() {
  // xorshift32: a movie's random numbers are its own, not the process's.
  uint32_t x = m_randomState;
  x ^= x << 13;
  x ^= x >> 17;
  x ^= x << 5;
  m_randomState = x;
  return x;
}

void Movie::play(script::ClipRef c) {
  if (MovieClip* m = clip(c)) m->setPlaying(true);
}

void Movie::stop(script::ClipRef c) {
  if (MovieClip* m = clip(c)) m->setPlaying(false);
}

void Movie::nextFrame(script::ClipRef c) {
  if (MovieClip* m = clip(c)) gotoFrame(c, m->currentFrame() + 1, false);
}

void Movie::prevFrame(script::ClipRef c) {
  if (MovieClip* m = clip(c))
    if (m->currentFrame() > 0) gotoFrame(c, m->currentFrame() - 1, false);
}

void Movie::gotoFrame(script::ClipRef c, int frame, bool play) {
  MovieClip* m = clip(c);
  if (!m) return;
  m->setPlaying(play);
  // Frames before the first or past the last are ignored, as Flash does.
  if (frame < 0 || frame >= m->totalFrames()) return;
  gotoClipFrame(*m, frame);
}

bool Movie::gotoLabel(script::ClipRef c, std::string_view label, bool play) {
  int frame = frameOfLabel(c, label);
  if (frame < 0) return false;
  gotoFrame(c, frame, play);
  return true;
}

int Movie::frameOfLabel(script::ClipRef c, std::string_view label) {
  MovieClip* m = clip(c);
  return m ? m->timeline().frameOfLabel(label) : -1;
}

int Movie::currentFrame(script::ClipRef c) {
  MovieClip* m = clip(c);
  return m ? std::max(0, m->currentFrame()) : 0;
}

int Movie::totalFrames(script::ClipRef c) {
  MovieClip* m = clip(c);
  return m ? m->totalFrames() : 0;
}

int Movie::framesLoaded(script::ClipRef c) { return totalFrames(c); }

script::ClipRef Movie::root(script::ClipRef c) {
  DisplayObject* m = object(c);
  return script::ClipRef{m ? topOf(*m).id() : m_root->id()};
}

script::ClipRef Movie::parent(script::ClipRef c) {
  DisplayObject* m = object(c);
  return (m && m->parent()) ? script::ClipRef{m->parent()->id()} : script::ClipRef{};
}

script::ClipRef Movie::child(script::ClipRef c, std::string_view name) {
  MovieClip* m = clip(c);
  if (!m) return {};
  // The lowest depth wins when names repeat.
  for (const auto& object : m->children()) {
    if ((object->asMovieClip() || object->asTextField()) && sameName(object->name(), name, m_version >= 7))
      return script::ClipRef{object->id()};
  }
  return {};
}

std::string Movie::targetPath(script::ClipRef c) {
  DisplayObject* m = object(c);
  if (!m) return "";
  if (!m->parent()) return "_level" + std::to_string(m->depth());
  return targetPath(script::ClipRef{m->parent()->id()}) + "." + m->name();
}

std::string Movie::slashPath(script::ClipRef c) {
  DisplayObject* m = object(c);
  if (!m) return "";
  if (!m->parent()) return m->depth() == 0 ? "/" : "_level" + std::to_string(m->depth());
  std::string parentPath = slashPath(script::ClipRef{m->parent()->id()});
  return (parentPath == "/" ? "" : parentPath) + "/" + m->name();
}

std::optional<script::Value> Movie::getProperty(script::ClipRef c, std::string_view name) {
  using script::Value;
  if (TextField* field = textField(c)) return textFieldProperty(*field, name);
  MovieClip* m = clip(c);
  if (!m) return std::nullopt;
  if (std::optional<Value> value = getDisplayProperty(*m, name)) return value;
  auto is = [&](const char* property) { return sameName(name, property, false); };
  // A sprite reports the frame count its header declares, whatever its
  // tags hold (a sprite of no frames is at frame 0 of 0); the main
  // timeline the larger of that and what has arrived, of which it has
  // loaded what arrived.
  int declared = m->timeline().declaredFrameCount;
  bool main = m == m_root.get();
  int total = main ? std::max(declared, m->totalFrames()) : declared;
  if (is("_currentframe")) return Value::number(total == 0 ? 0 : std::max(1, m->currentFrame() + 1));
  if (is("_totalframes")) return Value::number(total);
  if (is("_framesloaded")) return Value::number(main ? m->totalFrames() : total);
  if (is("_name")) return Value::string(m->parent() ? m->name() : "");
  if (is("_target")) return Value::string(slashPath(c));
  if (is("_url")) return Value::string("");
  if (is("_droptarget")) return Value::string("");
  if (is("_quality")) return Value::string("HIGH");
  if (is("_highquality")) return Value::number(1);
  if (is("_focusrect")) return Value::boolean(true);
  if (is("_soundbuftime")) return Value::number(5);
  if (is("_xmouse") || is("_ymouse")) {
    auto [x, y] = mouseIn(*m);
    return Value::number(is("_xmouse") ? x : y);
  }
  return std::nullopt;
}

bool Movie::setProperty(script::ClipRef c, std::string_view name, const script::Value& value) {
  if (TextField* field = textField(c)) return setTextFieldProperty(*field, name, value);
  MovieClip* m = clip(c);
  if (!m) return false;
  if (setDisplayProperty(*m, name, value)) return true;
  auto is = [&](const char* property) { return sameName(name, property, false); };
  if (is("_name")) {
    m->setName(value.isString() ? value.asString().str() : script::numberToString(displayNumber(value)));
    return true;
  }
  // Read-only: the write is dropped.
  return is("_currentframe") || is("_totalframes") || is("_framesloaded") || is("_target") || is("_url") ||
         is("_droptarget");
}

void Movie::childNames(script::ClipRef c, std::vector<std::string>& names) {
  MovieClip* m = clip(c);
  if (!m) return;
  for (const auto& object : m->children())
    if ((object->asMovieClip() || object->asTextField()) && !object->name().empty())
      names.push_back(object->name());
}

void Movie::limitReached(Bound bound) {
  const char* what = bound == Bound::MadeInFrame ? "display objects made in one frame"
                     : bound == Bound::Alive     ? "display objects alive"
                                                 : "sprites nested in sprites";
  // Listed once with a count of the placements dropped; the warning says
  // what happened in words, once.
  m_unsupported.add(UnsupportedKind::Limit, what);
  uint32_t bit = 1u << unsigned(bound);
  if (m_limitsWarned & bit) return;
  m_limitsWarned |= bit;
  warn(std::string("movie: the bound on ") + what + " was reached; placements past it were dropped");
}

void Movie::unsupported(Missing kind, std::string_view name) {
  UnsupportedKind listed = UnsupportedKind::Action;
  switch (kind) {
    case Missing::Action: listed = UnsupportedKind::Action; break;
    case Missing::Function: listed = UnsupportedKind::Function; break;
    case Missing::Class: listed = UnsupportedKind::Class; break;
    case Missing::Method: listed = UnsupportedKind::Method; break;
    case Missing::Property: listed = UnsupportedKind::Property; break;
  }
  m_unsupported.add(listed, name);
}

void Movie::warn(std::string_view message) {
  if (m_warnings.size() >= kMaxWarnings) return;
  if (std::find(m_warnings.begin(), m_warnings.end(), message) != m_warnings.end()) return;
  m_warnings.emplace_back(message);
}

// ---------------------------------------------------------------------------
// ScriptHost: clips made and arranged by scripts

namespace {

// The depths Flash lets scripts use, on the display list's scale (script
// depths -16384 to 2130690044): a clip may be made or moved anywhere in
// it, but only those in the scripts' own part, below the last few depths,
// can be removed again.
constexpr int kLowestDepth = 0;
constexpr int kHighestDepth = 2130706428;
constexpr int kHighestRemovableDepth = 2130706415;

bool depthInRange(int depth) { return depth >= kLowestDepth && depth <= kHighestDepth; }

}  // namespace

MovieClip* Movie::makeScriptClip(MovieClip& parent, const Character* character,
                                 const TimelineDefinition& timeline, std::string_view name, int depth) {
  if (!depthInRange(depth) || !admitObject(parent)) return nullptr;
  auto created = std::make_unique<MovieClip>(m_nextId++, character, depth, timeline, m_nextSerial++);
  MovieClip* raw = created.get();
  // No place frame: the timeline's gotos leave the clip alone.
  raw->setName(std::string(name));
  raw->setParent(&parent);
  m_objects[raw->id()] = raw;
  if (std::unique_ptr<DisplayObject> old = parent.children().insert(std::move(created))) forget(*old);
  // Its first frame runs at once: display tags now, actions queued behind
  // the script that made it.
  runFrameTags(*raw, 0);
  return raw;
}

script::ClipRef Movie::createEmptyClip(script::ClipRef parent, std::string_view name, int depth) {
  MovieClip* p = clip(parent);
  MovieClip* made = p ? makeScriptClip(*p, nullptr, m_emptyTimeline, name, depth) : nullptr;
  if (!made) return {};
  dispatchEvent(*made, format::ClipEvent::Load);
  return script::ClipRef{made->id()};
}

script::ClipRef Movie::attachClip(script::ClipRef parent, std::string_view linkageName, std::string_view name,
                                  int depth) {
  MovieClip* p = clip(parent);
  if (!p) return {};
  // A name exported by a frame the main timeline has not reached yet is
  // not in the library yet.
  if (m_definition->dictionary().exportFrame(linkageName) > m_rootReached) return {};
  uint16_t id = m_definition->dictionary().exported(linkageName);
  const Character* character = id ? m_definition->dictionary().find(id) : nullptr;
  if (!character || character->kind != Character::Kind::Sprite || !character->timeline) return {};
  MovieClip* made = makeScriptClip(*p, character, *character->timeline, name, depth);
  if (!made) return {};
  dispatchEvent(*made, format::ClipEvent::Load);
  return script::ClipRef{made->id()};
}

script::ClipRef Movie::duplicateClip(script::ClipRef c, std::string_view name, int depth) {
  MovieClip* source = clip(c);
  if (!source || !source->parent()) return {};
  // Copy what the source shows before making the copy: the copy may take
  // the source's own depth and replace it.
  format::PlaceObject look;
  look.matrix = source->matrix();
  look.colorTransform = source->colorTransform();
  look.ratio = source->ratio();
  look.clipDepth = uint16_t(std::clamp(source->clipDepth(), 0, 65535));
  look.blendMode = source->blendMode();
  look.filters = source->filters();
  look.visible = source->visible();
  std::vector<format::ClipAction> actions = source->clipActions();
  std::optional<ClipDrawing> drawing;
  if (source->drawing()) drawing = *source->drawing();
  MovieClip* made = makeScriptClip(*source->parent(), source->character(), source->timeline(), name, depth);
  if (!made) return {};
  made->applyPlace(look);
  // What a script drew into the source is drawn into the copy too.
  if (drawing) made->drawingToChange() = std::move(*drawing);
  // The copy takes the source's onClipEvent blocks too.
  made->setClipActions(std::move(actions));
  dispatchEvent(*made, format::ClipEvent::Load);
  return script::ClipRef{made->id()};
}

void Movie::constructClip(script::ClipRef c) {
  if (MovieClip* m = clip(c)) constructNow(*m);
}

bool Movie::removeClip(script::ClipRef c) {
  DisplayObject* m = object(c);
  if (!m || !m->parent()) return false;
  if (m->depth() < kScriptDepthOffset || m->depth() > kHighestRemovableDepth) return false;
  removeChild(*m->parent(), m->depth());
  return true;
}

std::optional<int> Movie::depthOf(script::ClipRef c) {
  DisplayObject* m = object(c);
  if (!m) return std::nullopt;
  return m->depth();
}

bool Movie::swapDepth(script::ClipRef c, int depth) {
  DisplayObject* m = object(c);
  if (!m || !m->parent() || !depthInRange(depth)) return false;
  DisplayList& list = m->parent()->children();
  int from = m->depth();
  if (from == depth) return true;
  std::unique_ptr<DisplayObject> self = list.remove(from);
  std::unique_ptr<DisplayObject> other = list.remove(depth);
  // Both are the scripts' from now on: the timeline no longer moves or
  // removes them; a rewind leaves them where they are.
  self->setDepth(depth);
  if (self->placeFrame() >= 0) self->setDepthSwapped();
  self->setPlaceFrame(-1);
  if (other) {
    other->setDepth(from);
    if (other->placeFrame() >= 0) other->setDepthSwapped();
    other->setPlaceFrame(-1);
    list.insert(std::move(other));
  }
  list.insert(std::move(self));
  return true;
}

script::ClipRef Movie::instanceAtDepth(script::ClipRef parent, int depth) {
  MovieClip* p = clip(parent);
  DisplayObject* object = p ? p->children().at(depth) : nullptr;
  if (!object) return {};
  return object->asMovieClip() || object->asTextField() ? script::ClipRef{object->id()} : parent;
}

int Movie::nextHighestDepth(script::ClipRef parent) {
  MovieClip* p = clip(parent);
  int next = kScriptDepthOffset;
  if (p && !p->children().empty()) {
    int highest = (*std::prev(p->children().end()))->depth();
    if (highest >= next) next = highest < std::numeric_limits<int>::max() ? highest + 1 : highest;
  }
  return next;
}

// ---------------------------------------------------------------------------
// ScriptHost: the stage and colour transforms

double Movie::stageWidth() {
  const format::Rect& frame = m_definition->header().frameSize;
  return (frame.xMax - frame.xMin) / 20.0;
}

double Movie::stageHeight() {
  const format::Rect& frame = m_definition->header().frameSize;
  return (frame.yMax - frame.yMin) / 20.0;
}

std::optional<script::ScriptHost::ColorTerms> Movie::colorTransform(script::ClipRef c) {
  DisplayObject* object = this->object(c);
  if (!object) return std::nullopt;
  const format::ColorTransform& cx = object->colorTransform();
  ColorTerms terms;
  terms.mult[0] = cx.rMult, terms.mult[1] = cx.gMult, terms.mult[2] = cx.bMult, terms.mult[3] = cx.aMult;
  terms.add[0] = cx.rAdd, terms.add[1] = cx.gAdd, terms.add[2] = cx.bAdd, terms.add[3] = cx.aAdd;
  return terms;
}

void Movie::setColorTransform(script::ClipRef c, const ColorTerms& terms) {
  DisplayObject* object = this->object(c);
  if (!object) return;
  format::ColorTransform cx;
  cx.rMult = terms.mult[0], cx.gMult = terms.mult[1], cx.bMult = terms.mult[2], cx.aMult = terms.mult[3];
  cx.rAdd = terms.add[0], cx.gAdd = terms.add[1], cx.bAdd = terms.add[2], cx.aAdd = terms.add[3];
  object->setColorTransform(cx);
}

// An ordinary variable of the main timeline, which a movie may read, change
// or delete; its text is the one System.capabilities.version gives.
void Movie::defineVersionVariable() {
  script::Machine& m = *m_machine;
  script::Value system = m.get(m.global(), "System");
  script::Value capabilities = m.get(system, m.intern("capabilities"));
  script::Value version = m.get(capabilities, m.intern("version"));
  if (script::Object* root = m.clipObject(script::ClipRef{m_root->id()}))
    m.set(root, "$version", version);
}

}  // namespace engine::movie
