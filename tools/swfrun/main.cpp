// swfrun: runs a movie headless and prints its trace output, one line per
// trace call, so the engine can be checked against the reference corpus.
//
//   swfrun [--frames N] [--warnings] [--urls] movie.swf
//
// Without --frames it runs the num_frames (or num_ticks) of a test.toml
// beside the movie, else one frame. The first frame runs on load, as in
// the reference runs; an fscommand("quit") ends the run after its frame.
// An input.json beside the movie (mouse and key events between Wait steps)
// is replayed, the events up to the next Wait after each frame.
// With --warnings it prints, after the run, the engine's warnings and then
// what the movie used that the engine cannot play, one line per entry with
// how often it was met ("unsupported: method MovieClip.attachBitmap (3
// times)").

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "engine/player/InputReplay.h"
#include "engine/player/Player.h"

namespace {

void usage() {
  std::fprintf(stderr,
               "usage: swfrun [--frames N] [--warnings] [--urls] movie.swf\n"
               "  --frames N   frames to run (default: test.toml beside the movie, or 1)\n"
               "  --warnings   print the engine's warnings and what it cannot play to stderr\n"
               "  --urls       print getURL requests to stderr\n");
}

// num_frames or num_ticks of a corpus test.toml: top-level keys only.
int framesFromToml(const std::filesystem::path& toml) {
  std::ifstream in(toml);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line[0] == '[') break;
    for (const char* key : {"num_frames", "num_ticks"}) {
      if (line.rfind(key, 0) == 0) {
        size_t eq = line.find('=');
        if (eq != std::string::npos) return std::atoi(line.c_str() + eq + 1);
      }
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  int frames = 0;
  bool warnings = false, urls = false;
  const char* path = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
      frames = std::atoi(argv[++i]);
      if (frames < 1) {
        usage();
        return 2;
      }
    } else if (std::strcmp(argv[i], "--warnings") == 0) {
      warnings = true;
    } else if (std::strcmp(argv[i], "--urls") == 0) {
      urls = true;
    } else if (argv[i][0] == '-' || path) {
      usage();
      return 2;
    } else {
      path = argv[i];
    }
  }
  if (!path) {
    usage();
    return 2;
  }
  if (frames == 0) {
    std::filesystem::path toml = std::filesystem::path(path).parent_path() / "test.toml";
    frames = std::filesystem::exists(toml) ? framesFromToml(toml) : 0;
    if (frames < 1) frames = 1;
  }

  engine::Player player;
  // Scripts see the moment the reference corpus was recorded at, held
  // still (2001-02-03 04:05:06 at UTC+5:45), so that runs compare.
  constexpr double kZone = (5 * 60 + 45) * 60 * 1000.0;
  player.setTimeOfDay(981173106000.0 - kZone, kZone, false);
  if (!player.loadFromFile(path)) {
    std::fprintf(stderr, "swfrun: %s\n", player.loadError().c_str());
    return 1;
  }
  while (player.readyState() < 4) player.stepFrame();
  auto quit = [&player] {
    for (const auto& u : player.urlRequests()) {
      std::string lower;
      for (char c : u.url) lower += char(std::tolower(static_cast<unsigned char>(c)));
      if (lower == "fscommand:quit") return true;
    }
    return false;
  };
  // Input recorded beside the movie is given after each frame, up to the
  // next Wait, as the reference runs gave it.
  std::optional<engine::InputReplay> input;
  std::filesystem::path inputPath = std::filesystem::path(path).parent_path() / "input.json";
  if (std::filesystem::exists(inputPath)) {
    std::ifstream in(inputPath, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    std::string error;
    input = engine::InputReplay::parse(text.str(), error);
    if (!input) {
      std::fprintf(stderr, "swfrun: %s: %s\n", inputPath.string().c_str(), error.c_str());
      return 1;
    }
  }
  auto feed = [&] {
    if (input) input->feedUntilWait(player);
  };
  feed();
  for (int i = 1; i < frames && !quit(); ++i) {
    player.stepFrame();
    feed();
  }

  for (const std::string& line : player.traceLog()) std::printf("%s\n", line.c_str());
  if (urls)
    for (const auto& u : player.urlRequests())
      std::fprintf(stderr, "getURL %s %s\n", u.url.c_str(), u.target.c_str());
  if (warnings) {
    for (const std::string& w : player.warnings()) std::fprintf(stderr, "warning: %s\n", w.c_str());
    for (const auto& entry : player.unsupported())
      std::fprintf(stderr, "unsupported: %s\n", entry.textWithCount().c_str());
  }
  return 0;
}
