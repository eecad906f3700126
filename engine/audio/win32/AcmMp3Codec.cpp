// The Windows MP3 codec: the MPEG layer III converter of the audio
// compression manager, which every Windows has (and Wine too).

#include <windows.h>
// Not in <windows.h> when it is included lean.
#include <mmsystem.h>
#include <mmreg.h>
#include <msacm.h>

#include <algorithm>
#include <vector>

#include "engine/audio/Mp3Codec.h"

namespace engine::audio {

namespace {

// Owns the conversion stream and closes it on destruction, so every return from decode releases
// it.
class AcmStream {
public:
  ~AcmStream() {
    if (m_stream) acmStreamClose(m_stream, 0);
  }
  MMRESULT open(WAVEFORMATEX* from, WAVEFORMATEX* to) {
    // No driver is named, so the manager picks one that converts between the two formats.
    return acmStreamOpen(&m_stream, nullptr, from, to, nullptr, 0, 0, 0);
  }
  HACMSTREAM get() const { return m_stream; }

private:
  HACMSTREAM m_stream = nullptr;
};

// Converts one slice of input; returns the bytes of input used, and
// appends what came out.
size_t convert(HACMSTREAM stream, uint8_t* input, size_t inputBytes, std::vector<uint8_t>& output,
               DWORD flags, std::vector<uint8_t>& scratch) {
  DWORD outputBytes = 0;
  // If the manager cannot size the output, a generous guess is used: 16384 input bytes give
  // 327680.
  if (acmStreamSize(stream, static_cast<DWORD>(inputBytes), &outputBytes, ACM_STREAMSIZEF_SOURCE) != 0 ||
      outputBytes == 0) {
    outputBytes = static_cast<DWORD>(inputBytes * 16 + 65536);
  }
  // scratch is reused across slices, so it only grows.
  scratch.resize(outputBytes);
  ACMSTREAMHEADER header{};
  header.cbStruct = sizeof header;
  header.pbSrc = input;
  header.cbSrcLength = static_cast<DWORD>(inputBytes);
  header.pbDst = scratch.data();
  header.cbDstLength = outputBytes;
  if (acmStreamPrepareHeader(stream, &header, 0) != 0) return 0;
  const MMRESULT result = acmStreamConvert(stream, &header, flags);
  acmStreamUnprepareHeader(stream, &header, 0);
  // 0 means nothing consumed, which stops the caller's loop.
  if (result != 0) return 0;
  output.insert(output.end(), scratch.begin(), scratch.begin() + header.cbDstLengthUsed);
  // With block alignment, fewer bytes than given may be used; the rest is passed again with the
  // next slice.
  return header.cbSrcLengthUsed;
}

class AcmMp3Codec final : public Mp3Codec {
public:
  bool decode(std::span<const uint8_t> data, size_t maxFrames, SoundSamples& out,
              std::string& error) override {
    const auto first = readMp3FrameHeader(data);
    if (!first) {
      error = "the MP3 data does not start with a frame";
      return false;
    }
    MPEGLAYER3WAVEFORMAT coded{};
    coded.wfx.wFormatTag = WAVE_FORMAT_MPEGLAYER3;
    coded.wfx.nChannels = first->channels;
    coded.wfx.nSamplesPerSec = first->rate;
    // Example: 417-byte frames of 1152 samples at 44100 Hz give 15963 bytes per second.
    coded.wfx.nAvgBytesPerSec = first->bytes * first->rate / first->samples;
    coded.wfx.nBlockAlign = 1;
    coded.wfx.wBitsPerSample = 0;
    coded.wfx.cbSize = MPEGLAYER3_WFX_EXTRA_BYTES;
    coded.wID = MPEGLAYER3_ID_MPEG;
    coded.fdwFlags = MPEGLAYER3_FLAG_PADDING_OFF;
    // The first frame's size stands for every block.
    coded.nBlockSize = static_cast<WORD>(first->bytes);
    coded.nFramesPerBlock = 1;
    coded.nCodecDelay = 0;

    WAVEFORMATEX pcm{};
    pcm.wFormatTag = WAVE_FORMAT_PCM;
    pcm.nChannels = first->channels;
    pcm.nSamplesPerSec = first->rate;
    pcm.wBitsPerSample = 16;
    // Bytes per output frame: 4 for stereo.
    pcm.nBlockAlign = static_cast<WORD>(2 * first->channels);
    pcm.nAvgBytesPerSec = pcm.nBlockAlign * first->rate;

    AcmStream stream;
    if (stream.open(&coded.wfx, &pcm) != 0) {
      error = "the system has no MP3 decoder for this format";
      return false;
    }
    // The converter takes a writable buffer.
    std::vector<uint8_t> input(data.begin(), data.end());
    std::vector<uint8_t> output, scratch;
    // maxFrames converted to output bytes.
    const size_t limit = maxFrames * pcm.nBlockAlign;
    constexpr size_t kSlice = 16384;
    size_t position = 0;
    // START goes only with the first slice, and flags is cleared after it.
    DWORD flags = ACM_STREAMCONVERTF_START;
    while (position < input.size() && output.size() < limit) {
      const size_t slice = std::min(kSlice, input.size() - position);
      const size_t used = convert(stream.get(), input.data() + position, slice, output,
                                  flags | ACM_STREAMCONVERTF_BLOCKALIGN, scratch);
      flags = 0;
      // Nothing consumed means an error or no whole block left, so the loop stops instead of
      // repeating.
      if (used == 0) break;
      position += used;
    }
    // A last END call converts the remainder and flushes what the converter still holds.
    if (output.size() < limit && position < input.size()) {
      position += convert(stream.get(), input.data() + position, input.size() - position, output,
                          ACM_STREAMCONVERTF_END, scratch);
    }
    // Trims to the limit and to whole frames: with 4-byte frames, 4002 bytes and a 4000-byte limit
    // leave 4000.
    output.resize(std::min(output.size(), limit) / pcm.nBlockAlign * pcm.nBlockAlign);
    if (output.empty()) {
      error = "no MP3 frame could be decoded";
      return false;
    }
    out.rate = first->rate;
    out.channels = first->channels;
    const size_t count = output.size() / 2;
    const size_t at = out.samples.size();
    out.samples.resize(at + count);
    for (size_t i = 0; i < count; ++i) {
      // The converter's 16-bit PCM is little-endian, and it is appended after any samples out
      // already held.
      out.samples[at + i] = static_cast<int16_t>(output[2 * i] | (output[2 * i + 1] << 8));
    }
    return true;
  }
};

} // namespace

// Declared, and chosen on Windows, by Mp3Codec::createPlatform.
std::unique_ptr<Mp3Codec> createAcmMp3Codec() {
  return std::make_unique<AcmMp3Codec>();
}

} // namespace engine::audio
