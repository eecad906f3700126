// swfsound: plays a movie headless and writes the sound it makes, mixed,
// to a WAV file (44.1 kHz, 16-bit, stereo).
//
//   swfsound [--seconds N] -o OUT.wav movie.swf
//
// The movie runs frame by frame at its own frame rate, as swfrun runs it;
// after each frame the mixer gives the samples of one frame's time. N is
// 10 by default.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "engine/player/Player.h"

namespace {

void usage() {
  std::fprintf(stderr,
               "usage: swfsound [--seconds N] -o OUT.wav movie.swf\n"
               "  --seconds N  seconds of sound to write (default 10, at most 3600)\n"
               "  -o OUT.wav   the WAV file to write\n");
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
void put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}

bool writeWav(const std::string& path, const std::vector<int16_t>& samples) {
  const uint32_t dataBytes = uint32_t(samples.size() * 2);
  std::vector<uint8_t> header;
  header.insert(header.end(), {'R', 'I', 'F', 'F'});
  put32(header, 36 + dataBytes);
  header.insert(header.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  put32(header, 16);
  put16(header, 1);  // PCM
  put16(header, 2);
  put32(header, engine::Player::kAudioRate);
  put32(header, engine::Player::kAudioRate * 4);
  put16(header, 4);
  put16(header, 16);
  header.insert(header.end(), {'d', 'a', 't', 'a'});
  put32(header, dataBytes);
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(header.data()), std::streamsize(header.size()));
  for (int16_t s : samples) {
    const char bytes[2] = {char(s & 0xFF), char((s >> 8) & 0xFF)};
    out.write(bytes, 2);
  }
  return bool(out);
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = 10;
  const char* path = nullptr;
  const char* output = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) {
      seconds = std::atof(argv[++i]);
      if (!(seconds > 0 && seconds <= 3600)) {
        usage();
        return 2;
      }
    } else if (std::strcmp(argv[i], "-o") == 0 && i + 1 < argc) {
      output = argv[++i];
    } else if (argv[i][0] == '-' || path) {
      usage();
      return 2;
    } else {
      path = argv[i];
    }
  }
  if (!path || !output) {
    usage();
    return 2;
  }

  engine::Player player;
  if (!player.loadFromFile(path)) {
    std::fprintf(stderr, "swfsound: %s\n", player.loadError().c_str());
    return 1;
  }
  while (player.readyState() < 4) player.stepFrame();
  const double fps = player.frameRate() > 0 ? player.frameRate() : 12;
  const size_t total = size_t(std::llround(seconds * engine::Player::kAudioRate));
  std::vector<int16_t> samples(total * 2);
  // Each frame brings the samples up to the end of its time; the first
  // frame ran on load.
  size_t done = 0;
  for (long frame = 1; done < total; ++frame) {
    const size_t until = std::min(total, size_t(std::llround(frame * engine::Player::kAudioRate / fps)));
    player.mixAudio(samples.data() + done * 2, until - done);
    done = until;
    if (done < total) player.stepFrame();
  }
  for (const std::string& w : player.warnings()) std::fprintf(stderr, "warning: %s\n", w.c_str());
  if (!writeWav(output, samples)) {
    std::fprintf(stderr, "swfsound: cannot write %s\n", output);
    return 1;
  }
  return 0;
}
