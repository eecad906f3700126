/*
 * Routes a sound's bytes by codec. PCM is converted here, ADPCM goes to decodeAdpcm, and MP3 goes
 * to the codec the caller passes in. The other codecs fail with a short reason in error.
 */
#include "engine/audio/SoundDecoder.h"

#include "engine/audio/AdpcmDecoder.h"
#include "engine/audio/Mp3Codec.h"

namespace engine::audio {

using format::SoundCodec;

std::span<const uint8_t> defineSoundPayload(const format::SoundFormat& format,
                                            std::span<const uint8_t> data) {
  // A payload shorter than the seek field gives an empty span rather than an out-of-range subspan.
  if (format.codec == static_cast<uint8_t>(SoundCodec::Mp3)) return data.size() >= 2 ? data.subspan(2) : data.subspan(data.size());
  return data;
}

bool decodeSound(const format::SoundFormat& format, std::span<const uint8_t> data, Mp3Codec* mp3,
                 size_t maxFrames, SoundSamples& out, std::string& error) {
  maxFrames = std::min(maxFrames, kMaxSoundFrames);
  // These are set from the tag first; the MP3 codec may then replace them with what the stream
  // says.
  out.rate = format.sampleRate();
  out.channels = format.stereo ? 2 : 1;
  out.samples.clear();
  switch (static_cast<SoundCodec>(format.codec)) {
    case SoundCodec::PcmNativeEndian:
    case SoundCodec::PcmLittleEndian: {
      const size_t frameBytes = (format.is16Bit ? 2u : 1u) * out.channels;
      // A trailing partial frame is dropped. Example: 16-bit stereo has 4-byte frames, so 10 bytes
      // give 2 frames.
      const size_t frames = std::min(data.size() / frameBytes, maxFrames);
      out.samples.resize(frames * out.channels);
      for (size_t i = 0; i < out.samples.size(); ++i) {
        // For 8-bit, 128 is silence: 0 becomes -32768 and 255 becomes 32512.
        out.samples[i] = format.is16Bit ? static_cast<int16_t>(data[2 * i] | (data[2 * i + 1] << 8))
                                        : static_cast<int16_t>((data[i] - 128) << 8);
      }
      return true;
    }
    case SoundCodec::Adpcm:
      // Reports success even when no frame fitted.
      decodeAdpcm(data, format.stereo, maxFrames, out.samples);
      return true;
    case SoundCodec::Mp3:
      if (!mp3) {
        error = "MP3 sound needs a codec";
        return false;
      }
      return mp3->decode(data, maxFrames, out, error);
    case SoundCodec::Nellymoser16k:
    case SoundCodec::Nellymoser8k:
    case SoundCodec::Nellymoser:
      error = "Nellymoser sound";
      return false;
    case SoundCodec::Speex:
      error = "Speex sound";
      return false;
  }
  // Reached for codec values outside the enumeration.
  error = "sound format " + std::to_string(format.codec);
  return false;
}

} // namespace engine::audio
