#pragma once

#include <bitset>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/movie/AssetImporter.h"
#include "engine/movie/DisplayLimits.h"
#include "engine/movie/MovieClip.h"
#include "engine/movie/MovieDefinition.h"
#include "engine/movie/MovieSound.h"
#include "engine/movie/TextField.h"
#include "engine/movie/Unsupported.h"
#include "engine/script/Machine.h"
#include "engine/script/ScriptHost.h"

namespace engine::movie {

// A movie at run time: the main timeline and every clip under it, the
// frame loop and the action queue.
//
// How a frame runs, as Flash orders it:
//   - every playing clip steps one frame on, newest clip first and the
//     main timeline last (clips made during the step wait for the next
//     frame);
//   - a clip's frame applies its display-list tags in order and queues its
//     DoAction code; a sprite placed by a tag runs its own first frame at
//     once, so its actions queue right behind its parent's;
//   - clip events ride the same queue: enterFrame before a clip's frame
//     actions, load after a new clip's first frame, unload when a clip
//     goes (see runFrame in Movie.cpp for the whole order);
//   - then the queue runs: init actions (DoInitAction, once per sprite),
//     then the construction of placed clips, before frame actions and
//     events, in the order queued. Gotos made by scripts queue the target
//     frame's actions at the end of the queue.
// Gotos: going forward applies the skipped frames' display-list changes
// (objects made and removed in between never exist); going back rebuilds
// from the first frame: children placed after the target frame go, the
// others are kept (with their state) and take the target's properties.
class Movie : private script::ScriptHost {
public:
  struct UrlRequest {
    std::string url;
    std::string target;
    int method = 0;  // 0 none, 1 GET, 2 POST
  };

  explicit Movie(std::shared_ptr<const MovieDefinition> definition);
  ~Movie() override;
  Movie(const Movie&) = delete;
  Movie& operator=(const Movie&) = delete;

  const MovieDefinition& definition() const { return *m_definition; }
  const std::shared_ptr<const MovieDefinition>& sharedDefinition() const { return m_definition; }
  MovieClip& root() { return *m_root; }
  const MovieClip& root() const { return *m_root; }
  // The movies loaded into levels above 0 (loadMovieNum), by level: each
  // drawn above the ones below it.
  const std::map<int, std::unique_ptr<MovieClip>>& levels() const { return m_levels; }

  // Runs the next frame: the first call runs frame 0.
  void runFrame();
  // Movie time passes after a frame: the script timers that fall due run
  // (setInterval, setTimeout), and what they queue.
  void advanceTimers(double milliseconds);
  bool started() const { return m_started; }

  // Control of the main timeline from the host; queued actions run before
  // these return.
  void play();
  void stop();
  // Frame from 0; frames before the first or past the last are ignored
  // (the play state still changes), as Flash does.
  void gotoFrame(int frame, bool play);

  // When off, the main timeline stops on its last frame instead of going
  // back to its first. Sprites always loop.
  void setLoop(bool loop) { m_loop = loop; }
  bool loop() const { return m_loop; }

  // The colour of the first SetBackgroundColor tag run, if any: the
  // player keeps the first one it meets and ignores the later ones.
  std::optional<format::Rgba> backgroundColor() const { return m_background; }

  const std::vector<std::string>& traceLog() const { return m_traces; }
  const std::vector<UrlRequest>& urlRequests() const { return m_urls; }
  // Problems met while playing (broken actions, spent budgets), each
  // distinct message once.
  const std::vector<std::string>& warnings() const { return m_warnings; }
  // What the movie uses that the engine cannot play: what its tags ask for
  // (from the definition), then what its scripts reached and the display
  // bounds it met, in the order first met, with counts.
  const UnsupportedList& unsupported() const { return m_unsupported; }
  // Display objects alive, the main timeline included.
  size_t objectCount() const { return m_objects.size(); }
  // Display objects made since the start, the main timeline not counted.
  uint64_t objectsMade() const { return m_objectsMade; }
  // Milliseconds of movie time, for scripts that ask (set by the player).
  void setElapsedMilliseconds(double ms) { m_elapsedMs = ms; }
  // The time of day scripts see (Date): milliseconds since 1970 UTC, and
  // the local zone's offset from UTC in milliseconds (set by the player).
  void setClock(double utcMilliseconds, double zoneOffsetMilliseconds) {
    m_clockTime = utcMilliseconds;
    m_zoneOffset = zoneOffsetMilliseconds;
  }
  // Where the files scripts load (LoadVars, XML, loadVariables) are read:
  // paths relative to the movie's folder. Unset, every load fails as an
  // unreachable file does (a movie played from bytes has no folder).
  void setFileReader(AssetImporter::Reader reader) { m_fileReader = std::move(reader); }
  // Input from the player, dispatched as Flash does (engine/movie/
  // Input.cpp): clip events to every clip, newest first, then the Mouse or
  // Key listeners. Positions are stage pixels; key codes are Flash's
  // (Key.getCode), with the character typed in `ascii` (0 for none). Mouse
  // buttons also count as keys 1 (left), 2 (right) and 4 (middle), as
  // Windows numbers them. What the input queues runs before a call
  // returns.
  enum class MouseButton : uint8_t { Left, Right, Middle };
  void mouseMove(double x, double y);
  void mouseDown(MouseButton button);
  void mouseUp(MouseButton button);
  // delta: lines scrolled, positive away from the user.
  void mouseWheel(int delta);
  void keyDown(int code, int ascii);
  void keyUp(int code, int ascii);
  double mouseX() const { return m_mouseX; }
  double mouseY() const { return m_mouseY; }

  // The movie's sound: what its timelines and scripts play, and the mixer
  // the host pulls samples from.
  MovieSound& sound() { return *m_sound; }

  // The script machine (for tests and tools that look at the heap).
  script::Machine& machine() { return *m_machine; }
  const script::Machine& machine() const { return *m_machine; }

private:
  // One entry of the action queue: a block of code (frame actions, init
  // actions, an onClipEvent block), the handler method an event calls
  // (looked up when it runs, so that a handler set by an earlier entry
  // counts), or the construction of a placed clip. Entries hold no script
  // values: the queue is always empty when the collector runs, and what
  // it names is found again through the clip.
  struct QueuedAction {
    enum class Kind : uint8_t { Code, Handler, Construct };
    uint32_t clip;
    std::span<const uint8_t> code;
    Kind kind = Kind::Code;
    format::ClipEvent event = format::ClipEvent::Load;
  };
  struct GotoPlace {
    format::PlaceObject place;
    int frame;
    // The placement's index among its frame's commands.
    size_t command = 0;
  };

  // Timeline machinery.
  void stepClip(MovieClip& clip);
  void runFrameTags(MovieClip& clip, int frame);
  void gotoClipFrame(MovieClip& clip, int frame);
  void applyGotoPlace(MovieClip& clip, const GotoPlace& gp);
  void placeObject(MovieClip& parent, const format::PlaceObject& place, int frame);
  DisplayObject* createChild(MovieClip& parent, const format::PlaceObject& place, int frame);
  // The dictionary a clip's placements name ids of: its character's movie.
  const Dictionary& dictionaryOf(const MovieClip& clip) const;
  void removeChild(MovieClip& parent, int depth);
  void forget(DisplayObject& object);
  void queueInitAction(const MovieClip& clip, const InitActionCommand& init);
  void takeBackground(const format::Rgba& color) {
    if (!m_background) m_background = color;
  }
  void runActions();
  void runQueued(const QueuedAction& action);

  // Clip events: one path for every event, whatever sends it.
  // Queues the clip's onClipEvent blocks for the event, then its handler
  // method (onLoad, onEnterFrame...).
  void dispatchEvent(MovieClip& clip, format::ClipEvent event);
  // A clip placed by its parent's timeline: its construction (registered
  // class, construct and initialize events) queued ahead of frame actions,
  // then its load event.
  void clipPlaced(MovieClip& clip);
  // Runs a clip's construction now: the class registered for its symbol
  // becomes its prototype, its construct and initialize blocks run, then
  // the class's constructor.
  void constructNow(MovieClip& clip);
  // The constructor Object.registerClass gave the clip's symbol, or
  // undefined.
  script::Value registeredClass(const MovieClip& clip);
  // Whether removing the clip must wait for unload handlers, its own or
  // its children's.
  bool hasUnloadHandler(MovieClip& clip);
  // Sends unload to a clip being removed and to its children (children
  // first).
  void dispatchUnload(MovieClip& clip);
  // Removes for good the clips kept for their unload handlers.
  void dropUnloaded();
  // A new frame (or a goto of the host): the script budget and the count
  // of objects made start again.
  void resetBudget() {
    m_machine->beginFrame();
    m_madeThisFrame = 0;
  }
  // Frees script objects nothing reaches, when the heap has grown enough
  // since the last time to be worth a collection.
  void collectGarbage();
  // The bounds of DisplayLimits.
  enum class Bound : uint8_t { MadeInFrame, Alive, Nesting };
  void limitReached(Bound bound);
  // Counts one more object made under parent, or reports the bound it
  // would pass and refuses it.
  bool admitObject(const MovieClip& parent);
  MovieClip* clip(script::ClipRef ref) const;
  // Any display object scripts can name (clips and text fields).
  DisplayObject* object(script::ClipRef ref) const;

  // Text fields (ScriptText.cpp).
  TextField* textField(script::ClipRef ref) const;
  std::unique_ptr<DisplayObject> makeTextField(const Character& character, int depth);
  std::optional<script::Value> textFieldProperty(TextField& field, std::string_view name);
  bool setTextFieldProperty(TextField& field, std::string_view name, const script::Value& value);
  script::Object* variableOwner(TextField& field);
  void syncTextVariable(TextField& field);
  // A field placed with a variable: the variable, when set, gives the
  // text; else the field's initial text, if any, sets it.
  void textFieldPlaced(TextField& field);
  // Fields bound to variables show their values as they stand after a
  // frame's scripts.
  void syncTextVariables();

  // ScriptHost.
  void trace(std::string_view text) override;
  void getUrl(std::string_view url, std::string_view target, int method) override;
  double elapsedMilliseconds() override { return m_elapsedMs; }
  uint32_t random() override;
  void timerRan() override { runActions(); }
  void play(script::ClipRef c) override;
  void stop(script::ClipRef c) override;
  void nextFrame(script::ClipRef c) override;
  void prevFrame(script::ClipRef c) override;
  void gotoFrame(script::ClipRef c, int frame, bool play) override;
  bool gotoLabel(script::ClipRef c, std::string_view label, bool play) override;
  int frameOfLabel(script::ClipRef c, std::string_view label) override;
  void callFrame(script::ClipRef c, int frame) override;
  int currentFrame(script::ClipRef c) override;
  int totalFrames(script::ClipRef c) override;
  int framesLoaded(script::ClipRef c) override;
  bool exists(script::ClipRef c) override { return object(c) != nullptr; }
  script::ClipRef root(script::ClipRef c) override;
  script::ClipRef parent(script::ClipRef c) override;
  script::ClipRef child(script::ClipRef c, std::string_view name) override;
  std::string targetPath(script::ClipRef c) override;
  std::string slashPath(script::ClipRef c) override;
  std::optional<script::Value> getProperty(script::ClipRef c, std::string_view name) override;
  bool setProperty(script::ClipRef c, std::string_view name, const script::Value& value) override;
  void childNames(script::ClipRef c, std::vector<std::string>& names) override;
  // ScriptHost: clips made and arranged by scripts.
  MovieClip* makeScriptClip(MovieClip& parent, const Character* character, const TimelineDefinition& timeline,
                            std::string_view name, int depth);
  script::ClipRef createEmptyClip(script::ClipRef parent, std::string_view name, int depth) override;
  script::ClipRef attachClip(script::ClipRef parent, std::string_view linkageName, std::string_view name,
                             int depth) override;
  script::ClipRef duplicateClip(script::ClipRef c, std::string_view name, int depth) override;
  // In ExportedBitmaps.cpp.
  bool exportedBitmap(std::string_view linkageName, int& width, int& height, std::vector<uint32_t>& pixels) override;
  void constructClip(script::ClipRef c) override;
  bool removeClip(script::ClipRef c) override;
  std::optional<int> depthOf(script::ClipRef c) override;
  bool swapDepth(script::ClipRef c, int depth) override;
  script::ClipRef instanceAtDepth(script::ClipRef parent, int depth) override;
  int nextHighestDepth(script::ClipRef parent) override;
  script::ClipRef createTextField(script::ClipRef parent, std::string_view name, int depth, double x, double y,
                                  double width, double height) override;
  double currentTime() override { return m_clockTime; }
  double localTimeOffset(double) override { return m_zoneOffset; }
  void warn(std::string_view message) override;
  void stopSounds() override;
  // The levels a clip's sounds play at: its own Sound settings after the
  // whole movie's.
  MovieSound::ChannelMix soundMix(uint32_t clip) const;
  void unsupported(Missing kind, std::string_view name) override;
  // ScriptHost: the stage and colour transforms, for Stage, System and Color.
  double stageWidth() override;
  double stageHeight() override;
  script::ClipRef mainClip() override { return script::ClipRef{m_root->id()}; }
  bool localWithNetwork() override { return m_definition->useNetwork(); }
  std::optional<ColorTerms> colorTransform(script::ClipRef c) override;
  void setColorTransform(script::ClipRef c, const ColorTerms& terms) override;
  // ScriptHost: a clip's matrix and sound settings for Transform and Sound
  // (ScriptSound.cpp).
  std::optional<MatrixTerms> clipMatrix(script::ClipRef c) override;
  void setClipMatrix(script::ClipRef c, const MatrixTerms& terms) override;
  std::optional<SoundTerms> soundTerms(script::ClipRef c) override;
  void setSoundTerms(script::ClipRef c, const SoundTerms& terms) override;
  std::optional<double> exportedSoundDuration(std::string_view linkageName) override;
  std::optional<double> loadedSoundDuration(std::string_view url) override;
  // ScriptHost: drawing into clips (ClipDrawing.cpp) and their geometry
  // and hit tests (ClipGeometry.cpp).
  void drawFill(script::ClipRef c, const std::optional<format::FillStyle>& fill) override;
  void drawLineStyle(script::ClipRef c, const std::optional<format::LineStyle>& line) override;
  void drawLineFill(script::ClipRef c, const format::FillStyle& fill) override;
  void drawPen(script::ClipRef c, PenMove move, int32_t x, int32_t y, int32_t cx, int32_t cy) override;
  void clearDrawing(script::ClipRef c) override;
  // Reports a drawing that reached its bound, once per movie.
  void drawingLimited(const ClipDrawing& drawing);
  std::optional<format::Rect> clipBounds(script::ClipRef c, script::ClipRef space, bool withStrokes) override;
  void setMask(script::ClipRef c, script::ClipRef mask) override;
  std::optional<format::Matrix> stageMatrix(script::ClipRef c) override;
  bool hitTestPoint(script::ClipRef c, double x, double y, bool shapeFlag) override;
  int swfVersion(script::ClipRef) override { return m_version; }
  // ScriptHost: the static text of clips for TextSnapshot (StaticText.cpp).
  void staticGlyphs(script::ClipRef c, std::vector<StaticGlyph>& glyphs) override;
  bool staticGlyphSelected(uint32_t text, size_t index) override;
  void selectStaticGlyph(uint32_t text, size_t index, bool selected) override;
  // ScriptHost: files scripts load (Loading.cpp).
  std::optional<std::string> loadText(std::string_view url) override;
  void variablesLoaded(script::ClipRef c) override;
  std::optional<size_t> loadMovie(script::ClipRef c, std::string_view url) override;
  bool canLoad(std::string_view url) override;
  void unloadMovie(script::ClipRef c) override;
  void runFirstFrame(script::ClipRef c) override;
  // ScriptHost: levels (Levels.cpp).
  script::ClipRef level(script::ClipRef from, int number) override;
  script::ClipRef makeLevel(int number) override;
  void unloadLevel(int number) override;
  // The main clip of the level a display object is in.
  DisplayObject& topOf(DisplayObject& object) const;
  // Removes a clip's children and variables before new content comes in.
  void clearContent(MovieClip& target);
  // The file a URL names in the movie's folder, at most maxBytes long;
  // none, with a warning, when it cannot be read.
  std::optional<std::vector<uint8_t>> readLoadable(std::string_view url, size_t maxBytes);
  // ScriptHost: the keyboard, from the input state.
  bool keyIsDown(int code) override { return code >= 0 && code < 256 && m_keysDown[code]; }
  bool keyIsToggled(int code) override { return code >= 0 && code < 256 && m_keysToggled[code]; }
  int lastKeyCode() override { return m_lastKeyCode; }
  int lastKeyAscii() override { return m_lastKeyAscii; }
  // Input dispatch helpers (Input.cpp).
  // methods: whether clips' handler methods run too, or only their
  // onClipEvent blocks.
  void dispatchToClips(format::ClipEvent event, bool methods);
  void broadcastInput(const char* object, const char* message, std::span<const script::Value> args);
  void keyChanged(int code, bool down);
  // Buttons and the pointer (ButtonInput.cpp): the topmost button under
  // the pointer, whether the pointer is on a button's hit area, a
  // button's actions for a state change queued, and the state machine
  // stepped after the pointer moved or the left button went down or up.
  enum class ButtonMoment : uint8_t { Move, Down, Up };
  DisplayObject* buttonUnderPointer(MovieClip& clip, int nesting);
  bool buttonHit(const DisplayObject& button);
  bool actsAsButton(MovieClip& clip);
  void buttonTransition(uint32_t buttonId, uint16_t condition);
  void updateButtons(ButtonMoment moment);
  // A key press reaches the keyPress handlers of clips and buttons that
  // name its key.
  void keyPressed(int keyCode, int ascii);
  // The pointer in a clip's own coordinates, in pixels.
  std::pair<double, double> mouseIn(const DisplayObject& object) const;
  // The main timeline's $version variable, as Flash gives every movie.
  void defineVersionVariable();

  std::shared_ptr<const MovieDefinition> m_definition;
  int m_version;
  std::unique_ptr<MovieClip> m_root;
  // Levels above 0, each a main clip without a parent whose depth is its
  // level's number.
  std::map<int, std::unique_ptr<MovieClip>> m_levels;
  std::unordered_map<uint32_t, DisplayObject*> m_objects;
  // Sound settings scripts gave clips, by clip id (0: the whole movie).
  std::unordered_map<uint32_t, SoundTerms> m_soundTerms;
  std::unique_ptr<MovieSound> m_sound;
  uint32_t m_nextId = 1;
  uint64_t m_nextSerial = 0;
  uint32_t m_instanceNames = 0;
  // The furthest frame the main timeline has reached: the library names
  // exported by tags up to it are usable.
  int m_rootReached = 0;
  size_t m_madeThisFrame = 0;
  uint64_t m_objectsMade = 0;
  uint32_t m_limitsWarned = 0;
  bool m_started = false;
  bool m_loop = true;
  std::optional<format::Rgba> m_background;
  // The timeline of clips made empty by scripts: one frame, nothing in it.
  TimelineDefinition m_emptyTimeline;

  std::deque<QueuedAction> m_initQueue;
  std::deque<QueuedAction> m_constructQueue;
  std::deque<QueuedAction> m_actionQueue;
  std::vector<uint32_t> m_unloading;
  // The glyphs scripts selected in static text objects, by object.
  std::unordered_map<uint32_t, std::vector<bool>> m_staticSelection;
  // Text fields bound to timeline variables.
  std::vector<uint32_t> m_boundTexts;
  std::set<std::pair<const Dictionary*, uint16_t>> m_initDone;
  bool m_runningActions = false;
  std::unique_ptr<script::Machine> m_machine;
  size_t m_heapAfterCollection = 0;

  std::vector<std::string> m_traces;
  size_t m_traceBytes = 0;
  std::vector<UrlRequest> m_urls;
  std::vector<std::string> m_warnings;
  UnsupportedList m_unsupported;
  double m_elapsedMs = 0;
  double m_clockTime = 0;
  double m_zoneOffset = 0;
  uint32_t m_randomState = 0x2545F491u;
  AssetImporter::Reader m_fileReader;
  // Movies loaded into clips, kept while the movie plays: clips hold
  // their characters and timelines. Bounded by kMaxLoadedMovies.
  struct LoadedMovie {
    std::shared_ptr<const MovieDefinition> definition;
    std::unique_ptr<Character> character;
  };
  std::vector<LoadedMovie> m_loadedMovies;
  // Input state.
  double m_mouseX = 0;
  double m_mouseY = 0;
  std::bitset<256> m_keysDown;
  std::bitset<256> m_keysToggled;
  int m_lastKeyCode = 0;
  int m_lastKeyAscii = 0;
  // The button the pointer was last over, and the one the left button
  // went down on and is still held on (ids; 0 for none).
  uint32_t m_hoverButton = 0;
  uint32_t m_pressedButton = 0;
  // Set once a clip of an SWF 8 or later movie has measured its bounds:
  // from then on empty bounds read a twip further out (ClipGeometry.cpp).
  bool m_boundsMeasuredBySwf8 = false;

};

}  // namespace engine::movie
