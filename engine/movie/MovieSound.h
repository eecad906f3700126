#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/Mixer.h"
#include "engine/format/SoundTags.h"

namespace engine::audio {
class Mp3Codec;
}

namespace engine::movie {

struct Character;
class Dictionary;
struct TimelineDefinition;

// The sound of a playing movie: event sounds the timelines start and
// stop, the timelines' sound streams, and the mixer they play in. Sounds
// are decoded when first played and kept while the movie plays.
class MovieSound {
public:
  explicit MovieSound(double frameRate);
  ~MovieSound();

  audio::Mixer& mixer() { return m_mixer; }

  // How a clip's sounds reach the two outputs (Sound.setVolume, setPan,
  // setTransform on the clip and on the whole movie, combined): the share
  // of the sound's left and right in the output's left and right.
  struct ChannelMix {
    float leftToLeft = 1, rightToLeft = 0, leftToRight = 0, rightToRight = 1;
  };
  using MixOf = std::function<ChannelMix(uint32_t clip)>;

  // StartSound or StartSound2 met in a frame of clip's timeline, whose
  // characters are in `dictionary`. Returns a problem to report, once per
  // sound, or an empty string.
  std::string start(const Dictionary& dictionary, const format::StartSound& start, uint32_t clip,
                    const ChannelMix& mix);

  // A clip's timeline reached a frame that holds a block of its sound
  // stream. The stream plays on by itself from there; it starts again
  // from this frame's samples when the clip is elsewhere in it (it was
  // sent to another frame, or it had stopped).
  std::string streamBlock(uint32_t clip, const TimelineDefinition& timeline, int frame, const ChannelMix& mix);

  // A Sound object changed the levels of a clip (or of the whole movie):
  // the playing sounds take the levels their clips have now.
  void remix(const MixOf& mixOf);

  // Ends the streams of clips that no longer play (stopped or gone).
  void keepStreams(const std::function<bool(uint32_t clip)>& playing);

  // stopAllSounds.
  void stopAll();

  // Decoded samples held, in bytes.
  size_t decodedBytes() const { return m_decodedBytes; }
  // Past this, no more sounds are decoded (with a warning).
  static constexpr size_t kMaxDecodedBytes = size_t{256} << 20;

private:
  struct Stream {
    std::shared_ptr<const audio::SoundSamples> samples;
    // The sample frame each timeline frame's block starts at; -1 for a
    // frame without one.
    std::vector<int64_t> frameStarts;
  };

  std::shared_ptr<const audio::SoundSamples> decoded(const Character& character, std::string& problem);
  const Stream* streamOf(const TimelineDefinition& timeline, std::string& problem);
  bool charge(const audio::SoundSamples& samples, std::string& problem);

  audio::Mixer m_mixer;
  double m_frameRate;
  std::unique_ptr<audio::Mp3Codec> m_mp3;
  std::unordered_map<const Character*, std::shared_ptr<const audio::SoundSamples>> m_sounds;
  std::unordered_map<const TimelineDefinition*, Stream> m_streams;
  std::unordered_map<uint32_t, audio::Mixer::VoiceId> m_streamVoices;
  size_t m_decodedBytes = 0;
  bool m_overBudget = false;
};

} // namespace engine::movie
