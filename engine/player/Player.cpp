/*
 * Drives one movie through its life: a load call builds a SwfLoader, and finishLoading unpacks it
 * one slice per call, first from the load call and then from stepFrame or advanceMilliseconds.
 * When unpacking is done, it builds the definition and starts a movie::Movie, which runs its first
 * frame at once. Any failure goes through fail(), which resets and swaps in the built-in empty
 * movie, stopped, so m_movie is set whenever no unpacking is pending. The player keeps the frame
 * debt, the elapsed time and the time of day, and pushes them into the movie on each tick. The
 * other methods forward play, input, output and audio calls to m_movie, with fallbacks for when it
 * is absent.
 */
#include "engine/player/Player.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/format/SwfLoader.h"
#include "engine/script/DateMath.h"

namespace engine {

namespace {

// Uncompressed bytes unpacked per turn: a slice costs the host a few
// milliseconds, so a big compressed movie comes in over several advance()
// calls instead of one long freeze.
constexpr size_t kLoadSliceBytes = size_t(2) << 20;
// A header frame rate of 0 plays at this rate.
constexpr double kFallbackFrameRate = 12;

// The movie a failed load leaves: version 10, an empty stage, 12 frames a
// second, one empty frame.
std::vector<uint8_t> emptyMovieBytes() {
  return {'F', 'W', 'S', 10, 17, 0, 0, 0,
          0x00,        // stage rectangle with 0-bit fields
          0x00, 0x0C,  // 12.0 frames per second
          0x01, 0x00,  // one frame
          0x40, 0x00,  // ShowFrame
          0x00, 0x00}; // End
}

// Value of one hexadecimal digit in either case, or -1 for any other character, which setBGColor
// takes as not a colour.
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// A new player already holds the stopped empty movie with an empty loadError, so every query has a
// movie to read before the first load.
Player::Player() { fail(""); }

// Defined here, where SwfLoader is a complete type, because the unique_ptr in m_loader needs the
// full type to delete it.
Player::~Player() = default;

// Drops the loader, movie, path and error and zeroes both clocks. Loop, background, file reader
// and time-of-day settings are kept. The wanted play state goes back to playing, so each load
// plays unless stop() is called.
void Player::reset() {
  m_path.clear();
  m_loader.reset();
  m_movie.reset();
  m_loadError.clear();
  m_clock = 0;
  m_elapsed = 0;
  m_wantPlaying = true;
}

// Always returns false so load calls can return its result; the empty movie is stopped right after
// startMovie has run its first frame.
bool Player::fail(std::string error) {
  reset();
  m_loadError = std::move(error);
  auto file = format::SwfFile::load(emptyMovieBytes());
  startMovie(movie::MovieDefinition::build(std::move(*file)));
  m_movie->stop();
  return false;
}

// Only the first slice unpacks here; a larger movie leaves m_loader set, and the call still
// returns true with readyState() at 0.
bool Player::loadFromBytes(std::vector<uint8_t> bytes) {
  reset();
  m_loader = std::make_unique<format::SwfLoader>(std::move(bytes));
  finishLoading();
  return m_loadError.empty();
}

bool Player::loadFromFile(const std::string& utf8Path) {
  std::string error;
  // The same bound the loader puts on an uncompressed movie.
  auto bytes = readFile(utf8Path, format::LoadOptions{}.maxBytes, error);
  // A file that cannot be read goes through fail() like a bad movie, so the player still ends with
  // the empty movie; the message names the path and, when known, the reason.
  if (!bytes) return fail("cannot open " + utf8Path + (error.empty() ? "" : ": " + error));
  // reset() comes after the read because fail() resets on its own; m_path is set only now so that
  // finishLoading takes the import branch.
  reset();
  m_path = utf8Path;
  m_loader = std::make_unique<format::SwfLoader>(std::move(*bytes));
  finishLoading();
  return m_loadError.empty();
}

std::optional<std::vector<uint8_t>> Player::readFile(const std::string& utf8Path, size_t maxBytes,
                                                     std::string& error) const {
  if (m_fileReader) return m_fileReader(utf8Path, maxBytes, error);
  // The bytes are taken as a u8string so the path is read as UTF-8 whatever the platform's narrow
  // encoding is.
  std::filesystem::path path(std::u8string(utf8Path.begin(), utf8Path.end()));
  std::error_code ec;
  // Only a plain file: a pipe or a device could keep the read waiting.
  if (!std::filesystem::is_regular_file(path, ec)) {
    error = ec ? ec.message() : "not a file";
    return std::nullopt;
  }
  uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec) {
    error = ec.message();
    return std::nullopt;
  }
  // Checked before allocating, so an oversized file costs no memory.
  if (size > maxBytes) {
    error = "the file is too large";
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
  // A short read, such as a file that shrank after the size check, gives none rather than a buffer
  // with unread bytes left zero.
  if (static_cast<size_t>(in.gcount()) != bytes.size()) {
    error = "the file could not be read whole";
    return std::nullopt;
  }
  return bytes;
}

void Player::finishLoading() {
  if (!m_loader) return;
  // One slice per call: Loading leaves m_loader in place for the next stepFrame or advance, and
  // readyState() stays 0.
  format::SwfLoader::State state = m_loader->step(kLoadSliceBytes);
  if (state == format::SwfLoader::State::Loading) return;
  if (state == format::SwfLoader::State::Failed) {
    std::string error = m_loader->error();
    fail(error.empty() ? "the movie could not be loaded" : error);
    return;
  }
  format::SwfFile file = m_loader->take();
  m_loader.reset();
  // The play state asked for while unpacking is applied after startMovie has run the first frame.
  bool wantPlaying = m_wantPlaying;
  if (m_path.empty()) {
    startMovie(movie::MovieDefinition::build(std::move(file)));
  } else {
    // Imports name files relative to the movie's folder, with the
    // separator its path uses.
    size_t slash = m_path.find_last_of("/\\");
    std::string folder = slash == std::string::npos ? "" : m_path.substr(0, slash + 1);
    char separator = slash == std::string::npos ? '/' : m_path[slash];
    auto reader = [this, folder, separator](const std::string& relative, size_t maxBytes,
                                            std::string& error) {
      std::string path = folder + relative;
      // Only the relative part is rewritten, so the folder keeps its own separators.
      std::replace(path.begin() + std::ptrdiff_t(folder.size()), path.end(), '/', separator);
      return readFile(path, maxBytes, error);
    };
    // The importer gets the movie's own file name, without its folder.
    movie::AssetImporter importer(reader, m_path.substr(slash == std::string::npos ? 0 : slash + 1));
    startMovie(importer.build(std::move(file)), reader);
  }
  if (!wantPlaying) m_movie->stop();
}

void Player::startMovie(std::shared_ptr<const movie::MovieDefinition> definition,
                        movie::AssetImporter::Reader reader) {
  m_movie = std::make_unique<movie::Movie>(std::move(definition));
  // Scripts load files from the movie's folder from the first frame on.
  if (reader) m_movie->setFileReader(std::move(reader));
  m_movie->setLoop(m_loop);
  // The movie's clock starts at the set time of day, plus the time run so far when that time runs
  // on.
  m_movie->setClock(m_timeOfDay + (m_timeRuns ? m_elapsed : 0), m_zoneOffset);
  // The first frame shows as soon as the movie is in.
  m_movie->runFrame();
  // Timers move on one frame interval for this first frame, as stepFrame does for each later one;
  // frameRate() already reads the new movie's header.
  m_movie->advanceTimers(1000.0 / frameRate());
}

void Player::setTimeOfDay(double utcMilliseconds, double zoneOffsetMilliseconds, bool runs) {
  // m_timeOfDay is kept as the time at zero elapsed: with 5000 ms elapsed, setting 1,000,000
  // stores 995,000, and 1000 ms later the movie sees 1,001,000. A fixed time is stored as given.
  m_timeOfDay = utcMilliseconds - (runs ? m_elapsed : 0);
  m_zoneOffset = zoneOffsetMilliseconds;
  m_timeRuns = runs;
  if (m_movie) m_movie->setClock(utcMilliseconds, zoneOffsetMilliseconds);
}

void Player::setLocalTimeOfDay(int year, int month, int day, int hour, int minute, int second,
                               int milliseconds) {
  // The month comes in 1-based and goes to makeDay 0-based; the zone offset is 0 and the time runs
  // on.
  double date = script::makeDate(script::makeDay(year, month - 1, day),
                                 script::makeTime(hour, minute, second, milliseconds));
  setTimeOfDay(date, 0);
}

void Player::play() {
  m_wantPlaying = true;
  if (m_movie) m_movie->play();
}

void Player::stop() {
  m_wantPlaying = false;
  if (m_movie) m_movie->stop();
}

void Player::forward() {
  if (!m_movie) return;
  int next = m_movie->root().currentFrame() + 1;
  // Does nothing on the last frame, so it never wraps to the first.
  if (next < m_movie->root().totalFrames()) m_movie->gotoFrame(next, false);
}

void Player::rewind() {
  if (m_movie) m_movie->gotoFrame(0, false);
}

int Player::currentFrame() const {
  // Clamped at 0, so a negative frame from the root still reads as frame 0.
  return m_movie ? std::max(0, m_movie->root().currentFrame()) : 0;
}

int Player::totalFrames() const {
  return m_movie ? m_movie->root().totalFrames() : 1;
}

// Only two values: 0 while a loader is pending, 4 otherwise, including after a failed load.
int Player::readyState() const { return m_loader ? 0 : 4; }

bool Player::isPlaying() const {
  // While unpacking there is no movie, so the wanted state is reported; the movie is stopped after
  // its first frame when that state is off.
  return m_movie ? m_movie->root().playing() : m_wantPlaying;
}

void Player::setLoop(bool loop) {
  m_loop = loop;
  if (m_movie) m_movie->setLoop(loop);
}

void Player::setBackgroundColor(int32_t color) {
  // Any negative value clears the override; other values keep their low 24 bits, so 0x7F123456
  // gives 0x123456.
  if (color < 0) m_backgroundOverride.reset();
  else m_backgroundOverride = uint32_t(color) & 0xFFFFFF;
}

void Player::setBGColor(std::string color) {
  std::string_view text = color;
  if (!text.empty() && text[0] == '#') text.remove_prefix(1);
  // "#FF8000" loses its '#', and its six digits build 0xFF8000 four bits at a time; a wrong length
  // or any non-hex digit clears the override rather than keeping the old one.
  if (text.size() != 6) {
    m_backgroundOverride.reset();
    return;
  }
  uint32_t value = 0;
  for (char c : text) {
    int digit = hexDigit(c);
    if (digit < 0) {
      m_backgroundOverride.reset();
      return;
    }
    value = (value << 4) | uint32_t(digit);
  }
  m_backgroundOverride = value;
}

uint32_t Player::backgroundColor() const {
  if (m_backgroundOverride) return *m_backgroundOverride;
  // The movie's channels pack as 0xRRGGBB; a movie with no colour of its own falls through to
  // white.
  if (m_movie)
    if (auto c = m_movie->backgroundColor()) return (uint32_t(c->r) << 16) | (uint32_t(c->g) << 8) | c->b;
  return 0xFFFFFF;
}

void Player::stepFrame() {
  // While unpacking, a step unpacks one more slice and runs no frame.
  if (m_loader) {
    finishLoading();
    return;
  }
  if (!m_movie) return;
  m_movie->runFrame();
  // The frame's time passes on the movie's clock (getTimer) as it does
  // for its timers.
  double interval = 1000.0 / frameRate();
  // stepFrame leaves m_clock alone, so the frame debt that advanceMilliseconds keeps is not
  // disturbed.
  m_elapsed += interval;
  m_movie->setElapsedMilliseconds(m_elapsed);
  m_movie->setClock(m_timeOfDay + (m_timeRuns ? m_elapsed : 0), m_zoneOffset);
  m_movie->advanceTimers(interval);
}

int Player::advanceMilliseconds(double milliseconds) {
  if (m_loader) {
    finishLoading();
    return 0;
  }
  // Zero, negative and NaN times run nothing; the negated comparison is what lets NaN through to
  // the return.
  if (!m_movie || !(milliseconds > 0)) return 0;
  // The clamp bounds how far one call can move the elapsed time and the frame debt.
  milliseconds = std::min(milliseconds, 1e7);
  double rate = frameRate();
  double interval = 1000.0 / rate;
  m_clock += milliseconds;
  m_elapsed += milliseconds;
  m_movie->setElapsedMilliseconds(m_elapsed);
  m_movie->setClock(m_timeOfDay + (m_timeRuns ? m_elapsed : 0), m_zoneOffset);
  int ran = 0;
  // The small slack keeps a host that ticks at exactly the frame interval
  // from losing a frame to rounding.
  const double slack = 1e-6;
  // At 12 frames a second the interval is 83.33 ms. Advancing 100 ms runs one frame and owes 16.67
  // ms. Advancing 400 ms runs three frames, the cap, and leaves 150 ms, which the fmod below cuts
  // to 66.67 ms.
  while (m_clock + slack >= interval && ran < kMaxFramesPerAdvance) {
    // max with 0 keeps the slack from leaving a tiny negative debt.
    m_clock = std::max(0.0, m_clock - interval);
    m_movie->runFrame();
    m_movie->advanceTimers(interval);
    ++ran;
  }
  // A host that fell behind does not get a burst of catch-up frames later.
  if (m_clock >= interval) m_clock = std::fmod(m_clock, interval);
  return ran;
}

const std::vector<std::string>& Player::traceLog() const {
  // A static empty list gives callers a reference that stays valid when there is no movie.
  static const std::vector<std::string> kNone;
  return m_movie ? m_movie->traceLog() : kNone;
}

const std::vector<movie::Movie::UrlRequest>& Player::urlRequests() const {
  static const std::vector<movie::Movie::UrlRequest> kNone;
  return m_movie ? m_movie->urlRequests() : kNone;
}

const std::vector<std::string>& Player::warnings() const {
  static const std::vector<std::string> kNone;
  return m_movie ? m_movie->warnings() : kNone;
}

const std::vector<movie::Unsupported>& Player::unsupported() const {
  static const std::vector<movie::Unsupported> kNone;
  return m_movie ? m_movie->unsupported().entries() : kNone;
}

int Player::stageWidth() const {
  if (!m_movie) return 0;
  const auto& r = m_movie->definition().header().frameSize;
  // Header bounds are in twentieths of a pixel, so bounds of 0 to 11000 give 550. The difference
  // is taken in 64 bits so extreme bounds cannot overflow, and an inverted rectangle gives 0.
  return std::max(0, int((int64_t(r.xMax) - r.xMin) / 20));
}

int Player::stageHeight() const {
  if (!m_movie) return 0;
  const auto& r = m_movie->definition().header().frameSize;
  return std::max(0, int((int64_t(r.yMax) - r.yMin) / 20));
}

double Player::frameRate() const {
  if (!m_movie) return kFallbackFrameRate;
  double rate = m_movie->definition().header().framesPerSecond();
  // Rates of zero or below fall back to 12, so 1000.0 / frameRate() never divides by zero.
  return rate > 0 ? rate : kFallbackFrameRate;
}

int Player::swfVersion() const { return m_movie ? m_movie->definition().version() : 0; }

const movie::MovieClip* Player::root() const { return m_movie ? &m_movie->root() : nullptr; }

void Player::mixAudio(int16_t* out, size_t frames) {
  if (m_movie) {
    m_movie->sound().mixer().mix(out, frames);
  } else {
    // Stereo, so frames * 2 samples are zeroed.
    std::fill(out, out + frames * 2, int16_t{0});
  }
}

bool Player::audioIdle() const {
  return !m_movie || m_movie->sound().mixer().idle();
}

}  // namespace engine

namespace engine {

void Player::mouseMove(double x, double y) {
  // Non-finite coordinates are dropped, so NaN or infinity never reaches the movie.
  if (m_movie && std::isfinite(x) && std::isfinite(y)) m_movie->mouseMove(x, y);
}

void Player::mouseDown(MouseButton button) {
  if (m_movie) m_movie->mouseDown(button);
}

void Player::mouseUp(MouseButton button) {
  if (m_movie) m_movie->mouseUp(button);
}

void Player::mouseWheel(int delta) {
  if (m_movie) m_movie->mouseWheel(delta);
}

void Player::keyDown(int keyCode, char32_t character) {
  // Masked to the low 21 bits, which hold every Unicode code point, so the int passed on is never
  // negative.
  if (m_movie) m_movie->keyDown(keyCode, int(character & 0x1FFFFF));
}

void Player::keyUp(int keyCode, char32_t character) {
  if (m_movie) m_movie->keyUp(keyCode, int(character & 0x1FFFFF));
}

}  // namespace engine
