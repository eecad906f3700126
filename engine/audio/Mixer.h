#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/SoundSamples.h"
#include "engine/format/SoundTags.h"

namespace engine::audio {

// How one sound plays: Flash's in and out points, loops and envelope (in
// samples of 44.1 kHz from the sound's start), and a channel transform
// (Sound.setTransform: how much of the sound's left and right goes to the
// output's left and right, 1 = all).
struct PlayOptions {
  uint32_t inPoint44 = 0;
  uint32_t outPoint44 = UINT32_MAX;
  uint32_t loops = 1;
  std::vector<format::SoundEnvelopePoint> envelope;
  float leftToLeft = 1, rightToLeft = 0, leftToRight = 0, rightToRight = 1;
  // Who started it, so that a removed clip or a stop can end its sounds.
  uint64_t owner = 0;
};

// Mixes every playing sound into 44.1 kHz 16-bit stereo, resampling from
// each sound's own rate. Single-threaded: whoever drives the player pulls
// the mixed samples in turns. Mixing allocates nothing; when nothing
// plays it only writes silence.
class Mixer {
public:
  static constexpr uint32_t kRate = 44100;
  // Flash plays at most 32 sounds at a time; a sound started beyond that is
  // dropped.
  static constexpr size_t kMaxVoices = 32;

  using Sound = std::shared_ptr<const SoundSamples>;
  using VoiceId = uint64_t;

  Mixer();

  // Starts a sound; 0 when it cannot play (empty, or all voices taken).
  VoiceId play(Sound sound, PlayOptions options);
  void stop(VoiceId voice);
  // Stops every voice of this sound, or of this owner.
  void stopSound(const SoundSamples* sound);
  void stopOwner(uint64_t owner);
  void stopAll();

  bool playing(VoiceId voice) const;
  bool playingSound(const SoundSamples* sound) const;
  // Milliseconds played of the voice's current loop; 0 when it ended.
  uint32_t positionMs(VoiceId voice) const;
  // Changes a playing voice's channel transform.
  void setTransform(VoiceId voice, float ll, float rl, float lr, float rr);
  // Gives every playing voice the transform its owner has now: the
  // function sets the four levels of options from options.owner.
  template <typename Retune> void retune(Retune&& retune) {
    for (auto& voice : m_voices) retune(voice.options);
  }

  bool idle() const { return m_voices.empty(); }
  size_t voiceCount() const { return m_voices.size(); }

  // Writes frames of interleaved stereo and moves every voice on. Voices
  // that end are dropped; their ids are reported by takeEnded.
  void mix(int16_t* out, size_t frames);
  // The voices that ended since the last call, oldest first.
  std::vector<VoiceId> takeEnded();

private:
  struct Voice {
    VoiceId id = 0;
    Sound sound;
    PlayOptions options;
    double position = 0;  // in the sound's frames
    double step = 1;      // sound frames per output frame
    uint32_t played44 = 0;  // output frames into the current loop
    uint32_t loopsLeft = 1;
  };

  bool render(Voice& voice, int32_t* accumulator, size_t frames);
  Voice* find(VoiceId voice);
  const Voice* find(VoiceId voice) const;

  std::vector<Voice> m_voices;
  std::vector<int32_t> m_accumulator;
  std::vector<VoiceId> m_ended;
  VoiceId m_nextId = 1;
};

} // namespace engine::audio
