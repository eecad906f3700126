#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/format/ShapeTags.h"
#include "engine/script/Value.h"

namespace engine::script {

// What the action machine asks of the movie it runs in. The movie layer
// implements it; clips are named by ClipRef and may be gone by the time a
// call arrives, in which case the call does nothing and reads give
// nothing. A clip's script object (its timeline variables) lives in the
// machine; the host keeps the display side: the tree, the timeline and the
// display properties.
class ScriptHost {
public:
  virtual ~ScriptHost() = default;

  // Output and requests to the outside world (recorded, never carried out
  // by the engine itself).
  virtual void trace(std::string_view text) = 0;
  // method: 0 none, 1 GET, 2 POST.
  virtual void getUrl(std::string_view url, std::string_view target, int method) = 0;
  virtual void toggleQuality() {}
  // The text at a URL a script asked to load (XML.load), read at once;
  // nothing when the host cannot or will not read it. The machine hands
  // the text to the script on a later frame.
  virtual std::optional<std::string> loadText(std::string_view /*url*/) { return std::nullopt; }
  // The variables loadVariables asked for have landed on a clip: its data
  // event runs.
  virtual void variablesLoaded(ClipRef /*clip*/) {}
  // Replaces what a clip plays with the movie a URL names, read as
  // loadText reads files: the clip keeps its place and properties, loses
  // its children and variables, and plays the movie from its first frame
  // on the next frame. The movie's size in bytes, or nothing (and no
  // change) when it cannot be read or is not a movie.
  virtual std::optional<size_t> loadMovie(ClipRef /*clip*/, std::string_view /*url*/) { return std::nullopt; }
  // Empties a clip as a load replaces its content, leaving nothing in
  // its place.
  virtual void unloadMovie(ClipRef /*clip*/) {}
  // Runs the first frame of a movie just loaded into clip, and what it
  // queues, now rather than at the next frame.
  virtual void runFirstFrame(ClipRef /*clip*/) {}
  // The main clip of level n, made empty when no movie is there yet
  // (loadMovieNum loads into it); none for a number past the levels.
  virtual ClipRef makeLevel(int /*number*/) { return {}; }
  // unloadMovieNum: the movie of level n goes, with its unload events;
  // level 0 keeps its clip and loses its content.
  virtual void unloadLevel(int /*number*/) {}
  // Whether a URL names a file loadMovie could read (a load that cannot
  // be made is told at once).
  virtual bool canLoad(std::string_view /*url*/) { return false; }
  virtual void stopSounds() {}
  // Milliseconds since the movie started, for GetTime.
  virtual double elapsedMilliseconds() { return 0; }
  // The time of day for Date: milliseconds since 1970 UTC, and the local
  // zone's offset from UTC (milliseconds to add) at a UTC time.
  virtual double currentTime() { return 0; }
  virtual double localTimeOffset(double /*utcMilliseconds*/) { return 0; }
  // A timer's function has returned: what it queued (events of clips it
  // made, frames it went to) runs before the next timer falls due.
  virtual void timerRan() {}
  // A pseudo-random number for RandomNumber; the host seeds it.
  virtual uint32_t random() { return 0; }

  // Timeline control of a clip. Frames are counted from 0.
  virtual void play(ClipRef clip) = 0;
  virtual void stop(ClipRef clip) = 0;
  virtual void nextFrame(ClipRef clip) = 0;
  virtual void prevFrame(ClipRef clip) = 0;
  virtual void gotoFrame(ClipRef clip, int frame, bool play) = 0;
  // False when the clip has no such label (nothing happens then).
  virtual bool gotoLabel(ClipRef clip, std::string_view label, bool play) = 0;
  // The frame a label names, or -1.
  virtual int frameOfLabel(ClipRef clip, std::string_view label) = 0;
  // Runs the actions of a frame of the clip at once, without going there.
  virtual void callFrame(ClipRef /*clip*/, int /*frame*/) {}
  // Dragging a clip with the mouse, its centre locked to the pointer or
  // not, within a rectangle of its parent's space when one is given
  // (left, top, right, bottom). No pointer moves in a saver: the default
  // does nothing.
  virtual void startDrag(ClipRef /*clip*/, bool /*lockCenter*/, const std::optional<std::array<double, 4>>& /*bounds*/) {}
  virtual void stopDrag() {}
  virtual int currentFrame(ClipRef clip) = 0;
  virtual int totalFrames(ClipRef clip) = 0;
  virtual int framesLoaded(ClipRef clip) = 0;

  // The clip tree.
  virtual bool exists(ClipRef clip) = 0;
  virtual ClipRef root(ClipRef clip) = 0;
  // The main clip of level n (_level0 is the first movie's); none when no
  // movie is loaded there. from is the clip that asks.
  virtual ClipRef level(ClipRef from, int number) { return number == 0 ? root(from) : ClipRef{}; }
  virtual ClipRef parent(ClipRef clip) = 0;
  // A child by instance name (case-insensitive before SWF 7).
  virtual ClipRef child(ClipRef clip, std::string_view name) = 0;
  // "_level0.a.b", the dotted path Flash prints for a clip.
  virtual std::string targetPath(ClipRef clip) = 0;
  // "/a/b", the slash path of the _target property.
  virtual std::string slashPath(ClipRef clip) = 0;

  // Display properties by name ("_x", "_currentframe", ...): nullopt when
  // the name is not a property of clips.
  virtual std::optional<Value> getProperty(ClipRef clip, std::string_view name) = 0;
  virtual bool setProperty(ClipRef clip, std::string_view name, const Value& value) = 0;

  // The named children of a clip, bottom to top, for enumeration.
  virtual void childNames(ClipRef /*clip*/, std::vector<std::string>& /*names*/) {}

  // Clips made and arranged by scripts. Depths here are the display
  // list's, as tags number them; scripts see them kScriptDepthOffset lower,
  // so that depth 0 of a script lies above everything a timeline places.
  // A request Flash refuses (a depth out of range, a name not exported, a
  // bound on the display list reached) changes nothing and returns no clip.
  static constexpr int kScriptDepthOffset = 16384;
  // A clip with no frames of its own, placed over whatever held the depth.
  virtual ClipRef createEmptyClip(ClipRef /*parent*/, std::string_view /*name*/, int /*depth*/) { return {}; }
  // An instance of the sprite exported under linkageName.
  virtual ClipRef attachClip(ClipRef /*parent*/, std::string_view /*linkageName*/, std::string_view /*name*/,
                             int /*depth*/) {
    return {};
  }
  // The pixels of the bitmap exported under linkageName, decoded:
  // premultiplied 0xAARRGGBB, rows top to bottom. False when there is no
  // such bitmap or it cannot be decoded.
  virtual bool exportedBitmap(std::string_view /*linkageName*/, int& /*width*/, int& /*height*/,
                              std::vector<uint32_t>& /*pixels*/) {
    return false;
  }
  // A fresh instance of clip's character beside it, in the same parent,
  // with its transform and colour but none of its variables.
  virtual ClipRef duplicateClip(ClipRef /*clip*/, std::string_view /*name*/, int /*depth*/) { return {}; }
  // A clip made by attachClip or duplicateClip has taken its init object:
  // the class registered for its symbol and its construct events run now,
  // so that the constructor sees the init object's properties.
  virtual void constructClip(ClipRef /*clip*/) {}
  // Removes a clip that lies in the depths scripts own; false for any
  // other (the timeline's clips stay).
  virtual bool removeClip(ClipRef /*clip*/) { return false; }
  virtual std::optional<int> depthOf(ClipRef /*clip*/) { return std::nullopt; }
  // Moves a clip to another depth of its parent; what held that depth
  // takes the clip's old one. False when the depth is out of range.
  virtual bool swapDepth(ClipRef /*clip*/, int /*depth*/) { return false; }
  // The clip at a depth of parent; an object there that is no clip
  // answers with parent itself, as Flash does.
  virtual ClipRef instanceAtDepth(ClipRef /*parent*/, int /*depth*/) { return {}; }
  // An empty text field with its box at x, y of the parent, width by
  // height pixels.
  virtual ClipRef createTextField(ClipRef /*parent*/, std::string_view /*name*/, int /*depth*/, double /*x*/,
                                  double /*y*/, double /*width*/, double /*height*/) {
    return {};
  }
  // One above the highest child, and never below kScriptDepthOffset.
  virtual int nextHighestDepth(ClipRef /*parent*/) { return kScriptDepthOffset; }

  // The player's side of a movie: the stage's size in pixels (the movie's
  // own, as a screen saver never resizes it), the main timeline, for
  // paths given as text, and a clip's colour transform (multipliers 8.8
  // fixed point, 256 being 1; adds in channel values; red, green, blue,
  // alpha), nullopt when the clip is gone.
  struct ColorTerms {
    int16_t mult[4] = {256, 256, 256, 256};
    int16_t add[4] = {0, 0, 0, 0};
  };
  // A movie played from a local file that asks for network access
  // (localWithNetwork) rather than file access (localWithFile).
  virtual bool localWithNetwork() { return false; }
  virtual double stageWidth() { return 0; }
  virtual double stageHeight() { return 0; }
  virtual ClipRef mainClip() { return {}; }
  virtual std::optional<ColorTerms> colorTransform(ClipRef /*clip*/) { return std::nullopt; }
  virtual void setColorTransform(ClipRef /*clip*/, const ColorTerms& /*terms*/) {}
  // A clip's matrix: scale and skew, and the translation in pixels;
  // nullopt when the clip is gone.
  struct MatrixTerms {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  };
  virtual std::optional<MatrixTerms> clipMatrix(ClipRef /*clip*/) { return std::nullopt; }
  virtual void setClipMatrix(ClipRef /*clip*/, const MatrixTerms& /*terms*/) {}
  // The sound settings Sound objects give a clip (an empty ClipRef is the
  // whole movie's): volume and the four channel levels, in percent;
  // nullopt when the clip is gone.
  struct SoundTerms {
    double volume = 100, ll = 100, lr = 0, rr = 100, rl = 0;
  };
  virtual std::optional<SoundTerms> soundTerms(ClipRef /*clip*/) { return std::nullopt; }
  virtual void setSoundTerms(ClipRef /*clip*/, const SoundTerms& /*terms*/) {}
  // The length in milliseconds of the sound exported under a linkage
  // name, or nullopt when the movie exports no sound by that name.
  virtual std::optional<double> exportedSoundDuration(std::string_view /*linkageName*/) { return std::nullopt; }
  // The length in milliseconds of the sound file a URL names
  // (Sound.loadSound), read as loadText reads files; nullopt when it
  // cannot be read or holds no MPEG audio.
  virtual std::optional<double> loadedSoundDuration(std::string_view /*url*/) { return std::nullopt; }

  // Drawing into a clip (MovieClip's drawing methods), in twips of the
  // clip's own space. A fill or line style of nullopt ends the fill or
  // stops drawing lines.
  enum class PenMove : uint8_t { MoveTo, LineTo, CurveTo };
  virtual void drawFill(ClipRef /*clip*/, const std::optional<format::FillStyle>& /*fill*/) {}
  virtual void drawLineStyle(ClipRef /*clip*/, const std::optional<format::LineStyle>& /*line*/) {}
  virtual void drawLineFill(ClipRef /*clip*/, const format::FillStyle& /*fill*/) {}
  virtual void drawPen(ClipRef /*clip*/, PenMove /*move*/, int32_t /*x*/, int32_t /*y*/, int32_t /*cx*/,
                       int32_t /*cy*/) {}
  virtual void clearDrawing(ClipRef /*clip*/) {}

  // Geometry. A clip's bounds in twips of another clip's space (its own
  // when space is the clip), with or without the width of lines; empty
  // (all zero) when it has no content. Its matrix to the stage,
  // concatenated through its parents. nullopt when a clip is gone.
  virtual std::optional<format::Rect> clipBounds(ClipRef /*clip*/, ClipRef /*space*/, bool /*withStrokes*/) {
    return std::nullopt;
  }
  virtual std::optional<format::Matrix> stageMatrix(ClipRef /*clip*/) { return std::nullopt; }
  // Whether a point of the main timeline's space (twips) falls in the
  // clip: its bounds, or with shapeFlag the shapes themselves.
  virtual bool hitTestPoint(ClipRef /*clip*/, double /*x*/, double /*y*/, bool /*shapeFlag*/) { return false; }
  // The SWF version of the movie a clip came from.
  virtual int swfVersion(ClipRef /*clip*/) { return 0; }
  // A mask for a clip, or none (a null mask).
  virtual void setMask(ClipRef /*clip*/, ClipRef /*mask*/) {}

  // The static text a clip shows itself (its own static text children,
  // bottom to top), glyph by glyph, for TextSnapshot: the character, the
  // text object it belongs to (line ends fall between objects) and its
  // place in it, where the glyph stands (its origin on the baseline,
  // pixels of the clip's space) and its height in pixels. Selection
  // belongs to the text objects, so every snapshot of a clip shares it.
  struct StaticGlyph {
    char32_t code = 0;
    uint32_t text = 0;
    size_t index = 0;
    double x = 0, y = 0, height = 0;
  };
  virtual void staticGlyphs(ClipRef /*clip*/, std::vector<StaticGlyph>& /*glyphs*/) {}
  virtual bool staticGlyphSelected(uint32_t /*text*/, size_t /*index*/) { return false; }
  virtual void selectStaticGlyph(uint32_t /*text*/, size_t /*index*/, bool /*selected*/) {}

  // The keyboard as the player last heard it, for Key: whether a key (by
  // Flash's key code) is held, whether a lock key (Caps Lock 20, Num Lock
  // 144, Scroll Lock 145) is on, and the code and character of the latest
  // key pressed. A host that takes no input leaves them all off and 0.
  virtual bool keyIsDown(int /*code*/) { return false; }
  virtual bool keyIsToggled(int /*code*/) { return false; }
  virtual int lastKeyCode() { return 0; }
  virtual int lastKeyAscii() { return 0; }

  // Messages of the machine (a broken action record, a budget reached).
  virtual void warn(std::string_view message) = 0;

  // What a script reached that the machine does not have: an action it
  // does not run, or a built-in function, class, method or property of
  // Flash's library it has not written. Every such place in the machine
  // reports through here, so the movie can tell the host what a movie
  // lacks. Names: "0x42 (InitArray)", "fscommand2", "Math",
  // "MovieClip.attachBitmap", "String.length".
  enum class Missing : uint8_t { Action, Function, Class, Method, Property };
  virtual void unsupported(Missing kind, std::string_view name) = 0;
};

}  // namespace engine::script
