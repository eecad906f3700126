// The native MP3 codec: libmpg123 fed from memory.

#include <mpg123.h>

#include <memory>

#include "engine/audio/Mp3Codec.h"

namespace engine::audio {

namespace {

struct HandleDeleter {
  void operator()(mpg123_handle* handle) const {
    mpg123_close(handle);
    mpg123_delete(handle);
  }
};
using Handle = std::unique_ptr<mpg123_handle, HandleDeleter>;

class Mpg123Codec final : public Mp3Codec {
public:
  bool decode(std::span<const uint8_t> data, size_t maxFrames, SoundSamples& out,
              std::string& error) override {
    const auto first = readMp3FrameHeader(data);
    if (!first) {
      error = "the MP3 data does not start with a frame";
      return false;
    }
    int status = MPG123_OK;
    Handle handle(mpg123_new(nullptr, &status));
    if (!handle) {
      error = "the MP3 decoder could not start";
      return false;
    }
    // Signed 16-bit output at the stream's own rate and channel count;
    // quiet, since a damaged frame is skipped rather than reported.
    mpg123_param(handle.get(), MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    mpg123_format_none(handle.get());
    const long* rates = nullptr;
    size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (size_t i = 0; i < rateCount; ++i) {
      mpg123_format(handle.get(), rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    }
    if (mpg123_open_feed(handle.get()) != MPG123_OK ||
        mpg123_feed(handle.get(), data.data(), data.size()) != MPG123_OK) {
      error = "the MP3 decoder refused the data";
      return false;
    }
    out.rate = first->rate;
    out.channels = first->channels;
    const size_t start = out.frames();
    int16_t buffer[4608];
    for (;;) {
      size_t done = 0;
      status = mpg123_read(handle.get(), buffer, sizeof buffer, &done);
      if (status == MPG123_NEW_FORMAT) {
        long rate = 0;
        int channels = 0, encoding = 0;
        mpg123_getformat(handle.get(), &rate, &channels, &encoding);
        // A stream is one format throughout; frames of another format
        // partway through would play at the wrong speed, so they end it.
        if (out.frames() > start && (rate != static_cast<long>(out.rate) || channels != out.channels)) break;
        out.rate = static_cast<uint32_t>(rate);
        out.channels = static_cast<uint8_t>(channels);
        continue;
      }
      const size_t samples = done / sizeof(int16_t);
      const size_t room = (maxFrames - (out.frames() - start)) * out.channels;
      out.samples.insert(out.samples.end(), buffer, buffer + std::min(samples, room));
      if (samples >= room) break;
      if (status != MPG123_OK) break;
    }
    if (out.frames() == start) {
      error = "no MP3 frame could be decoded";
      return false;
    }
    return true;
  }
};

} // namespace

std::unique_ptr<Mp3Codec> createMpg123Codec() {
  return std::make_unique<Mpg123Codec>();
}

} // namespace engine::audio
