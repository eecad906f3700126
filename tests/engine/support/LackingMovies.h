#pragma once

#include <cstdint>
#include <vector>

namespace engine::test {

// Movies that use what the engine cannot play, one thing each, for the
// tests of what the engine and the tools report (SwfWriter, 10 fps, two
// frames unless said).
//   actionScript3Movie: FileAttributes with the ActionScript 3 flag and a
//     DoABC tag of a few bytes.
//   videoMovie: a DefineVideoStream (Sorenson H.263, 2 frames) and a
//     VideoFrame in each frame.
//   lackingMethodMovie: each frame calls this.attachBitmap() and
//     fscommand2(), and reads GlowFilter.
//   cutMovie: a movie of four frames whose last 10 bytes are cut off.
std::vector<uint8_t> actionScript3Movie();
std::vector<uint8_t> videoMovie();
std::vector<uint8_t> lackingMethodMovie();
std::vector<uint8_t> cutMovie();

}  // namespace engine::test
