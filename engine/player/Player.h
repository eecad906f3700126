#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/movie/Movie.h"

namespace engine {

namespace format {
class SwfLoader;
}

// How the movie's stage fits the host's bounds.
enum class ScaleMode : uint8_t { ShowAll, NoBorder, ExactFit, NoScale };
// Rendering quality the host asks for.
enum class Quality : uint8_t { Low, Medium, High, Best, AutoLow, AutoHigh };

// The control surface: one Player is one movie player, with no state
// shared with any other. A host loads a movie, drives the clock with
// advance() and reads back frames, play state and output.
//
// Loading never throws and never refuses: a file that cannot be read or
// parsed becomes a movie of one empty frame that is not playing and is
// fully loaded, and loadError() says why. A compressed movie is unpacked
// a slice at a time, the first slice in the load call and the rest in
// advance() calls, so a movie of tens of megabytes does not hold up the
// host; readyState() is below 4 only during that unpacking.
class Player {
public:
  Player();
  ~Player();
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  // A movie loaded from bytes imports no characters from other files
  // (ImportAssets): it has no folder to find them in. One loaded from a
  // file imports from files in its folder and below (see
  // movie::AssetImporter), read through the file reader.
  bool loadFromBytes(std::vector<uint8_t> bytes);
  bool loadFromFile(const std::string& utf8Path);

  // Reads a whole file by its UTF-8 path when it is at most maxBytes long;
  // none when it cannot, with the reason in `error` (which may stay
  // empty).
  using FileReader = std::function<std::optional<std::vector<uint8_t>>(
      const std::string& utf8Path, size_t maxBytes, std::string& error)>;
  // Where loadFromFile and imports read files; unset, the file system.
  void setFileReader(FileReader reader) { m_fileReader = std::move(reader); }
  // Why the last load failed; empty after a good load.
  const std::string& loadError() const { return m_loadError; }

  void play();
  void stop();
  // One frame on, stopping there (nothing on the last frame).
  void forward();
  // Back to the first frame, stopped there, as the Flash control's
  // Rewind leaves it; play() resumes.
  void rewind();
  // From 0; the last frame is totalFrames() - 1.
  int currentFrame() const;
  int totalFrames() const;
  // 4 once the movie is fully loaded; 0 while it is still being unpacked.
  int readyState() const;
  bool isPlaying() const;

  // When off, the movie stops on its last frame. On by default.
  void setLoop(bool loop);
  bool loop() const { return m_loop; }

  // -1: the movie's own colour; otherwise 0xRRGGBB.
  void setBackgroundColor(int32_t color);
  // "RRGGBB" or "#RRGGBB"; empty (or not a colour): the movie's own.
  void setBGColor(std::string color);
  // The colour shown behind the movie, 0xRRGGBB: the latest override, else
  // the movie's SetBackgroundColor, else white.
  uint32_t backgroundColor() const;

  void setScaleMode(ScaleMode mode) { m_scaleMode = mode; }
  ScaleMode scaleMode() const { return m_scaleMode; }
  void setQuality(Quality quality) { m_quality = quality; }
  Quality quality() const { return m_quality; }

  // The host's clock: runs the frames due after `milliseconds` more at the
  // movie's frame rate, at most kMaxFramesPerAdvance of them (a host that
  // fell behind skips the rest), and returns how many ran.
  int advance(int milliseconds) { return advanceMilliseconds(milliseconds); }
  int advanceMilliseconds(double milliseconds);
  static constexpr int kMaxFramesPerAdvance = 3;
  // The time of day scripts see (Date): milliseconds since 1970 UTC when
  // the movie starts, and the local zone's offset from UTC. It runs on
  // with the player's clock unless `runs` is false (reference runs keep one
  // fixed moment). Before any call, scripts see 1970-01-01 UTC.
  void setTimeOfDay(double utcMilliseconds, double zoneOffsetMilliseconds, bool runs = true);
  // The same from a local date and time, for hosts that know only local
  // time (the zone is then taken as UTC).
  void setLocalTimeOfDay(int year, int month, int day, int hour, int minute, int second,
                         int milliseconds);
  // Runs one frame now, whatever the clock says (headless runs and tests).
  // While a movie is still unpacking this unpacks instead.
  void stepFrame();

  // Input, as Flash Player on Windows delivers it to a movie: the pointer
  // in stage pixels (the movie's own coordinates, before any scaling to
  // the host's bounds), its buttons and wheel, and keys by Flash's key
  // codes (Key.getCode: 65 for A, 13 for Enter, 16 for Shift) with the
  // character the press typed, 0 for none. A press or release gives its
  // position by a mouseMove first. Each call runs the movie's handlers
  // before it returns; before the first frame, or while the movie is
  // unpacking, only the state is kept.
  using MouseButton = movie::Movie::MouseButton;
  void mouseMove(double x, double y);
  void mouseDown(MouseButton button = MouseButton::Left);
  void mouseUp(MouseButton button = MouseButton::Left);
  // Lines scrolled, positive away from the user.
  void mouseWheel(int delta);
  void keyDown(int keyCode, char32_t character = 0);
  void keyUp(int keyCode, char32_t character = 0);

  const std::vector<std::string>& traceLog() const;
  const std::vector<movie::Movie::UrlRequest>& urlRequests() const;
  // Problems met while playing, for a log.
  const std::vector<std::string>& warnings() const;
  // What the movie uses that the engine cannot play, each kind and name
  // once with how often it was met, in the order first met (see
  // movie::UnsupportedList): ActionScript 3 code, video, a cut or damaged
  // stream, a bound of the display list reached, and the actions, built-in
  // functions, classes, methods and properties the script machine lacks.
  // Empty after a failed load (loadError() says why).
  const std::vector<movie::Unsupported>& unsupported() const;

  // Stage size in pixels and frames per second, from the movie's header.
  int stageWidth() const;
  int stageHeight() const;
  double frameRate() const;
  int swfVersion() const;

  // The display list for the renderer: the main timeline, its children in
  // depth order and theirs. Null only while a movie is still unpacking.
  const movie::MovieClip* root() const;
  const movie::Movie* movie() const { return m_movie.get(); }

  // The movie's sound: writes `frames` frames of 44.1 kHz 16-bit stereo
  // (left, right) and moves the playing sounds on by as much. The host
  // pulls in step with its output; silence when nothing plays or no movie
  // is loaded. A host that pulls nothing plays no sound, at no cost.
  static constexpr int kAudioRate = 44100;
  void mixAudio(int16_t* out, size_t frames);
  // True when no sound plays, so that a host may skip pulling.
  bool audioIdle() const;

private:
  void reset();
  bool fail(std::string error);
  void finishLoading();
  void startMovie(std::shared_ptr<const movie::MovieDefinition> definition,
                  movie::AssetImporter::Reader reader = {});
  std::optional<std::vector<uint8_t>> readFile(const std::string& utf8Path, size_t maxBytes,
                                               std::string& error) const;

  FileReader m_fileReader;
  // The file the movie being loaded came from; empty for bytes.
  std::string m_path;
  std::unique_ptr<format::SwfLoader> m_loader;
  std::unique_ptr<movie::Movie> m_movie;
  std::string m_loadError;
  bool m_loop = true;
  bool m_wantPlaying = true;  // play state asked for while unpacking
  std::optional<uint32_t> m_backgroundOverride;
  ScaleMode m_scaleMode = ScaleMode::ShowAll;
  Quality m_quality = Quality::High;
  double m_clock = 0;  // milliseconds owed to the frame loop
  double m_elapsed = 0;
  double m_timeOfDay = 0;
  double m_zoneOffset = 0;
  bool m_timeRuns = true;
};

}  // namespace engine
