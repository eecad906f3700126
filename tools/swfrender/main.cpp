// swfrender: renders chosen frames of a movie to PNG files.
//
//   swfrender [--frames LIST] [--size WxH] [--quality Q] [--scale MODE]
//             [-o OUT.png] movie.swf
//
// LIST is frame numbers counted from 1, separated by commas, with ranges
// (1,5,10-12); the default is the first frame. The size defaults to the
// stage's. With one frame the image goes to OUT.png; with more, each goes
// to OUT-NNNN.png. The first frame runs on load.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "engine/media/libpng/PngWriter.h"
#include "engine/player/Player.h"
#include "engine/render/FrameBuffer.h"
#include "engine/render/StageRenderer.h"

namespace {

void usage() {
  std::fprintf(stderr,
               "usage: swfrender [--frames LIST] [--size WxH] [--quality Q] [--scale MODE] [-o OUT.png] movie.swf\n"
               "  --frames LIST  frames from 1, e.g. 1,5,10-12 (default 1)\n"
               "  --size WxH     image size in pixels (default: the stage size)\n"
               "  --quality Q    low, medium, high or best (default high)\n"
               "  --scale MODE   showall, noborder, exactfit or noscale (default showall)\n"
               "  -o OUT.png     output file (default frame.png); several frames add -NNNN\n");
}

// Each comma-separated item is a number or a range A-B, and atoi reads the leading digits of each
// side. For example, "1,5,10-12" adds {1,5,10,11,12}. The set sorts the frames and drops
// duplicates, and it keeps entries from an earlier --frames option.
bool parseFrames(const char* text, std::set<int>& frames) {
  std::string s = text;
  size_t pos = 0;
  while (pos < s.size()) {
    size_t end = s.find(',', pos);
    if (end == std::string::npos) end = s.size();
    std::string item = s.substr(pos, end - pos);
    size_t dash = item.find('-');
    // With no dash, b equals a. An item such as "3-" gives b = 0, and an empty or non-numeric item
    // gives a = 0; both are rejected below.
    int a = std::atoi(item.c_str()), b = dash == std::string::npos ? a : std::atoi(item.c_str() + dash + 1);
    if (a < 1 || b < a || b > 1000000) return false;
    // Once the set holds 100000 frames, further frames are dropped without an error.
    for (int f = a; f <= b && frames.size() < 100000; ++f) frames.insert(f);
    pos = end + 1;
  }
  // Empty text adds nothing, so it fails unless an earlier --frames already filled the set.
  return !frames.empty();
}

} // namespace

int main(int argc, char** argv) {
  std::set<int> frames;
  int width = 0, height = 0;
  engine::Quality quality = engine::Quality::High;
  engine::ScaleMode scale = engine::ScaleMode::ShowAll;
  std::string out = "frame.png";
  const char* path = nullptr;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // A value option given as the last argument fails this test and reaches the usage branch
    // below.
    const bool hasValue = i + 1 < argc;
    if (arg == "--frames" && hasValue) {
      if (!parseFrames(argv[++i], frames)) {
        std::fprintf(stderr, "swfrender: bad frame list '%s'\n", argv[i]);
        return 2;
      }
    } else if (arg == "--size" && hasValue) {
      // "640x480" yields two fields. Trailing text after the height is not checked.
      if (std::sscanf(argv[++i], "%dx%d", &width, &height) != 2 || width < 1 || height < 1 ||
          width > engine::render::FrameBuffer::kMaxSide || height > engine::render::FrameBuffer::kMaxSide) {
        std::fprintf(stderr, "swfrender: bad size '%s'\n", argv[i]);
        return 2;
      }
    } else if (arg == "--quality" && hasValue) {
      std::string q = argv[++i];
      if (q == "low") quality = engine::Quality::Low;
      else if (q == "medium") quality = engine::Quality::Medium;
      else if (q == "high") quality = engine::Quality::High;
      else if (q == "best") quality = engine::Quality::Best;
      else {
        std::fprintf(stderr, "swfrender: bad quality '%s'\n", q.c_str());
        return 2;
      }
    } else if (arg == "--scale" && hasValue) {
      std::string m = argv[++i];
      if (m == "showall") scale = engine::ScaleMode::ShowAll;
      else if (m == "noborder") scale = engine::ScaleMode::NoBorder;
      else if (m == "exactfit") scale = engine::ScaleMode::ExactFit;
      else if (m == "noscale") scale = engine::ScaleMode::NoScale;
      else {
        std::fprintf(stderr, "swfrender: bad scale mode '%s'\n", m.c_str());
        return 2;
      }
    } else if (arg == "-o" && hasValue) {
      out = argv[++i];
    } else if (arg[0] == '-' || path) {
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
  if (frames.empty()) frames.insert(1);

  engine::Player player;
  if (!player.loadFromFile(path)) {
    std::fprintf(stderr, "swfrender: %s\n", player.loadError().c_str());
    return 1;
  }
  while (player.readyState() < 4) player.stepFrame();
  player.setQuality(quality);
  player.setScaleMode(scale);
  // Width is still 0 only when --size was not given. The max calls keep a zero-sized stage from
  // making an empty buffer.
  if (width == 0) {
    width = std::max(1, player.stageWidth());
    height = std::max(1, player.stageHeight());
  }
  // This one buffer is redrawn for every chosen frame.
  engine::render::FrameBuffer frame(width, height);
  engine::render::StageRenderer renderer;
  std::string stem = out, ext;
  // A dot only counts as an extension if no '/' follows it. So "a/b.png" splits into "a/b" and
  // ".png", while "out.d/img" keeps the whole name as the stem.
  if (size_t dot = out.rfind('.'); dot != std::string::npos && out.find('/', dot) == std::string::npos) {
    stem = out.substr(0, dot);
    ext = out.substr(dot);
  }
  // The set is ascending, so the player only steps forward. For {1,5}, frame 1 is drawn, then the
  // player steps four times and frame 5 is drawn.
  int at = 1;
  for (int f : frames) {
    for (; at < f; ++at) player.stepFrame();
    renderer.draw(player, frame);
    std::string name = out;
    // With f = 12, "shot.png" becomes "shot-0012.png". A lone frame keeps the -o name unchanged.
    if (frames.size() > 1) {
      char suffix[16];
      std::snprintf(suffix, sizeof suffix, "-%04d", f);
      name = stem + suffix + ext;
    }
    std::vector<uint8_t> png = engine::media::PngWriter::encode(frame.width(), frame.height(), frame.data());
    std::ofstream file(name, std::ios::binary);
    file.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    // An empty encoding counts as a write failure. Files already written for earlier frames stay
    // on disk.
    if (png.empty() || !file) {
      std::fprintf(stderr, "swfrender: cannot write %s\n", name.c_str());
      return 1;
    }
  }
  // Renderer problems are printed only after every image is written and do not change the exit
  // status.
  for (const std::string& p : renderer.problems()) std::fprintf(stderr, "warning: %s\n", p.c_str());
  return 0;
}
