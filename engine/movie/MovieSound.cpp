#include "engine/movie/MovieSound.h"

#include <cmath>

#include "engine/audio/Mp3Codec.h"
#include "engine/audio/SoundDecoder.h"
#include "engine/movie/Character.h"
#include "engine/movie/Dictionary.h"
#include "engine/movie/TimelineDefinition.h"

namespace engine::movie {

namespace {

uint32_t readU16(std::span<const uint8_t> data) {
  return data.size() >= 2 ? uint32_t(data[0] | data[1] << 8) : 0;
}

void apply(const MovieSound::ChannelMix& mix, audio::PlayOptions& options) {
  options.leftToLeft = mix.leftToLeft;
  options.rightToLeft = mix.rightToLeft;
  options.leftToRight = mix.leftToRight;
  options.rightToRight = mix.rightToRight;
}

} // namespace

MovieSound::MovieSound(double frameRate) : m_frameRate(frameRate > 0 ? frameRate : 12) {}

MovieSound::~MovieSound() = default;

bool MovieSound::charge(const audio::SoundSamples& samples, std::string& problem) {
  const size_t bytes = samples.samples.size() * sizeof(int16_t);
  if (m_decodedBytes + bytes > kMaxDecodedBytes) {
    if (!m_overBudget) problem = "the movie's sounds take more than 256 MB decoded; the rest stay silent";
    m_overBudget = true;
    return false;
  }
  m_decodedBytes += bytes;
  return true;
}

std::shared_ptr<const audio::SoundSamples> MovieSound::decoded(const Character& character,
                                                                std::string& problem) {
  auto found = m_sounds.find(&character);
  if (found != m_sounds.end()) return found->second;
  // A sound that cannot be decoded stays null here, and is reported once.
  auto& slot = m_sounds[&character];
  auto sound = format::readDefineSound(character.tag);
  if (!sound) {
    problem = sound.error();
    return nullptr;
  }
  if (!m_mp3) m_mp3 = audio::Mp3Codec::createPlatform();
  auto samples = std::make_shared<audio::SoundSamples>();
  std::string error;
  const size_t maxFrames = sound->sampleCount ? sound->sampleCount : audio::kMaxSoundFrames;
  const auto payload = audio::defineSoundPayload(sound->format, sound->data.bytes);
  if (!audio::decodeSound(sound->format, payload, m_mp3.get(), maxFrames, *samples, error)) {
    problem = "sound " + std::to_string(character.id) + ": " + error;
    return nullptr;
  }
  if (!charge(*samples, problem)) return nullptr;
  slot = std::move(samples);
  return slot;
}

std::string MovieSound::start(const Dictionary& dictionary, const format::StartSound& start, uint32_t clip,
                              const ChannelMix& mix) {
  const uint16_t id = start.className.empty() ? start.soundId : dictionary.exported(start.className);
  const Character* character = id ? dictionary.find(id) : nullptr;
  if (!character || character->kind != Character::Kind::Sound) return {};
  std::string problem;
  auto sound = decoded(*character, problem);
  if (!sound) return problem;
  const format::SoundInfo& info = start.info;
  if (info.syncStop) {
    m_mixer.stopSound(sound.get());
    return {};
  }
  if (info.syncNoMultiple && m_mixer.playingSound(sound.get())) return {};
  audio::PlayOptions options;
  options.inPoint44 = info.inPoint.value_or(0);
  options.outPoint44 = info.outPoint.value_or(UINT32_MAX);
  options.loops = info.loopCount.value_or(1);
  if (info.envelope) options.envelope = *info.envelope;
  // The clip only sets the levels: an event sound plays on when its clip
  // goes.
  options.owner = clip;
  apply(mix, options);
  m_mixer.play(std::move(sound), std::move(options));
  return {};
}

const MovieSound::Stream* MovieSound::streamOf(const TimelineDefinition& timeline, std::string& problem) {
  auto found = m_streams.find(&timeline);
  if (found != m_streams.end()) return found->second.samples ? &found->second : nullptr;
  Stream& stream = m_streams[&timeline];
  if (!timeline.streamHead) return nullptr;
  const format::SoundFormat& format = timeline.streamHead->stream;
  const bool mp3 = format.codec == static_cast<uint8_t>(format::SoundCodec::Mp3);
  if (mp3 && !m_mp3) m_mp3 = audio::Mp3Codec::createPlatform();

  auto samples = std::make_shared<audio::SoundSamples>();
  samples->rate = format.sampleRate();
  samples->channels = format.stereo ? 2 : 1;
  stream.frameStarts.assign(size_t(timeline.frameCount()), -1);
  // MP3 frames run on from block to block (a frame may use the bits of the
  // one before), so the blocks are joined and decoded as one; each block
  // says how many samples it brings. The other formats decode block by
  // block.
  std::vector<uint8_t> joined;
  int64_t declared = 0;
  std::string error;
  for (int f = 0; f < timeline.frameCount(); ++f) {
    for (const FrameCommand& command : timeline.frames[size_t(f)].commands) {
      const auto* block = std::get_if<StreamBlockCommand>(&command);
      if (!block) continue;
      if (mp3) {
        if (block->data.size() < 4) continue;
        stream.frameStarts[size_t(f)] = declared;
        declared += readU16(block->data);
        joined.insert(joined.end(), block->data.begin() + 4, block->data.end());
        continue;
      }
      stream.frameStarts[size_t(f)] = int64_t(samples->frames());
      audio::SoundSamples part;
      const size_t room = audio::kMaxSoundFrames - std::min(audio::kMaxSoundFrames, samples->frames());
      if (!audio::decodeSound(format, block->data, nullptr, room, part, error)) {
        problem = "sound stream: " + error;
        return nullptr;
      }
      samples->samples.insert(samples->samples.end(), part.samples.begin(), part.samples.end());
    }
  }
  if (mp3 && !joined.empty() &&
      !audio::decodeSound(format, joined, m_mp3.get(), audio::kMaxSoundFrames, *samples, error)) {
    problem = "sound stream: " + error;
    return nullptr;
  }
  if (samples->frames() == 0 || !charge(*samples, problem)) return nullptr;
  stream.samples = std::move(samples);
  return &stream;
}

std::string MovieSound::streamBlock(uint32_t clip, const TimelineDefinition& timeline, int frame,
                                    const ChannelMix& mix) {
  std::string problem;
  const Stream* stream = streamOf(timeline, problem);
  if (!stream || frame < 0 || size_t(frame) >= stream->frameStarts.size()) return problem;
  const int64_t start = stream->frameStarts[size_t(frame)];
  if (start < 0) return problem;
  const double startMs = double(start) * 1000.0 / stream->samples->rate;
  auto playing = m_streamVoices.find(clip);
  if (playing != m_streamVoices.end()) {
    // Within two frames of where this frame's samples start, the stream is
    // where it should be: it leads, and the frames follow it.
    if (m_mixer.playing(playing->second) &&
        std::fabs(m_mixer.positionMs(playing->second) - startMs) <= 2000.0 / m_frameRate)
      return problem;
    m_mixer.stop(playing->second);
    m_streamVoices.erase(playing);
  }
  audio::PlayOptions options;
  options.inPoint44 = uint32_t(std::llround(double(start) * audio::Mixer::kRate / stream->samples->rate));
  options.owner = clip;
  apply(mix, options);
  if (auto voice = m_mixer.play(stream->samples, std::move(options))) m_streamVoices[clip] = voice;
  return problem;
}

void MovieSound::keepStreams(const std::function<bool(uint32_t clip)>& playing) {
  for (auto it = m_streamVoices.begin(); it != m_streamVoices.end();) {
    if (m_mixer.playing(it->second) && playing(it->first)) {
      ++it;
      continue;
    }
    m_mixer.stop(it->second);
    it = m_streamVoices.erase(it);
  }
}

void MovieSound::remix(const MixOf& mixOf) {
  m_mixer.retune([&mixOf](audio::PlayOptions& options) { apply(mixOf(uint32_t(options.owner)), options); });
}

void MovieSound::stopAll() {
  m_mixer.stopAll();
  m_streamVoices.clear();
}

} // namespace engine::movie
