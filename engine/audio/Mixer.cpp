/*
 * Mixes voices into 16-bit stereo. play appends a Voice with its resampling step and loop count,
 * and the stop functions erase voices by id, by sample buffer or by owner. mix renders in chunks
 * into a 32-bit accumulator, clamps once per chunk and drops voices whose render returned false.
 * It records their ids in a capped list that takeEnded hands over and empties. Every lookup is a
 * linear scan over at most kMaxVoices voices.
 */
#include "engine/audio/Mixer.h"

#include <algorithm>
#include <cmath>

namespace engine::audio {

namespace {

// Each voice adds into 32-bit sums, and clamping to 16 bits happens once after all voices.
constexpr size_t kChunkFrames = 1024;
// Ids of voices that end while 256 are already waiting are not recorded, so takeEnded never
// reports them.
constexpr size_t kMaxEndedKept = 256;

// The envelope's levels (0 to 1) at a point of the sound, in samples of
// 44.1 kHz: straight lines between the points, flat before the first and
// after the last.
void envelopeAt(const std::vector<format::SoundEnvelopePoint>& envelope, uint32_t at, float& left,
                float& right) {
  if (envelope.empty()) {
    left = right = 1;
    return;
  }
  // next is the first point after at: at the beginning, at comes before every point; at the end,
  // at is at or past the last.
  auto next = std::find_if(envelope.begin(), envelope.end(),
                           [at](const format::SoundEnvelopePoint& p) { return p.position44 > at; });
  if (next == envelope.begin() || next == envelope.end()) {
    const auto& p = next == envelope.end() ? envelope.back() : envelope.front();
    // Levels are scaled by 32768, so a level of 32768 gives 1.0.
    left = p.leftLevel / 32768.0f;
    right = p.rightLevel / 32768.0f;
    return;
  }
  const auto& a = *(next - 1);
  const auto& b = *next;
  // Example: points at 0 (level 32768) and 44100 (level 0), with at = 22050: t = 0.5, so the level
  // is 0.5.
  const float t = static_cast<float>(at - a.position44) / static_cast<float>(b.position44 - a.position44);
  left = (a.leftLevel + (b.leftLevel - a.leftLevel) * t) / 32768.0f;
  right = (a.rightLevel + (b.rightLevel - a.rightLevel) * t) / 32768.0f;
}

} // namespace

// The accumulator is sized once, for a whole chunk of stereo, and the reserves cover the voice cap
// and the ended cap. Together they keep play and mix from reallocating.
Mixer::Mixer() : m_accumulator(kChunkFrames * 2) {
  m_voices.reserve(kMaxVoices);
  m_ended.reserve(kMaxEndedKept);
}

Mixer::VoiceId Mixer::play(Sound sound, PlayOptions options) {
  // Ids start at 1, so 0 never names a voice.
  if (!sound || sound->frames() == 0 || sound->rate == 0 || m_voices.size() >= kMaxVoices) return 0;
  Voice voice;
  voice.id = m_nextId++;
  // Example: a 22050 Hz sound has a step of 0.5, meaning half a sound frame per output frame.
  voice.step = static_cast<double>(sound->rate) / kRate;
  // A loop count of 0 plays once, like 1.
  voice.loopsLeft = std::max<uint32_t>(options.loops, 1);
  voice.played44 = options.inPoint44;
  // The in point is in output frames, so it is converted to sound frames: 44100 at 22050 Hz gives
  // 22050.
  voice.position = options.inPoint44 * voice.step;
  // sound and options are moved only after their rate and in point have been read.
  voice.sound = std::move(sound);
  voice.options = std::move(options);
  m_voices.push_back(std::move(voice));
  return m_voices.back().id;
}

Mixer::Voice* Mixer::find(VoiceId id) {
  for (auto& voice : m_voices) {
    if (voice.id == id) return &voice;
  }
  return nullptr;
}

const Mixer::Voice* Mixer::find(VoiceId id) const {
  // The non-const find changes nothing, so casting away const here is only for the lookup.
  return const_cast<Mixer*>(this)->find(id);
}

void Mixer::stop(VoiceId id) {
  // An unknown id erases nothing.
  std::erase_if(m_voices, [id](const Voice& v) { return v.id == id; });
}

void Mixer::stopSound(const SoundSamples* sound) {
  // Matches by pointer identity of the shared sample buffer.
  std::erase_if(m_voices, [sound](const Voice& v) { return v.sound.get() == sound; });
}

void Mixer::stopOwner(uint64_t owner) {
  std::erase_if(m_voices, [owner](const Voice& v) { return v.options.owner == owner; });
}

void Mixer::stopAll() {
  m_voices.clear();
}

bool Mixer::playing(VoiceId id) const {
  return find(id) != nullptr;
}

bool Mixer::playingSound(const SoundSamples* sound) const {
  return std::any_of(m_voices.begin(), m_voices.end(), [sound](const Voice& v) { return v.sound.get() == sound; });
}

uint32_t Mixer::positionMs(VoiceId id) const {
  const Voice* voice = find(id);
  if (!voice) return 0;
  // position counts from the sound's start, so the in point is included. Example: 11025 frames at
  // 22050 Hz gives 500 ms.
  return static_cast<uint32_t>(voice->position / voice->sound->rate * 1000.0);
}

void Mixer::setTransform(VoiceId id, float ll, float rl, float lr, float rr) {
  if (Voice* voice = find(id)) {
    voice->options.leftToLeft = ll;
    voice->options.rightToLeft = rl;
    voice->options.leftToRight = lr;
    voice->options.rightToRight = rr;
  }
}

// Adds the voice's frames into the accumulator and moves it on. Returns false once its last loop
// ends, and the caller then removes it.
bool Mixer::render(Voice& voice, int32_t* accumulator, size_t frames) {
  const SoundSamples& sound = *voice.sound;
  const size_t length = sound.frames();
  const bool stereo = sound.channels == 2;
  const int16_t* samples = sound.samples.data();
  const PlayOptions& o = voice.options;
  // The loop ends at the out point or when the sound runs out, in output frames: 1000 frames with
  // step 0.5 give 2000.
  const uint32_t end44 = std::min<uint64_t>(o.outPoint44, static_cast<uint64_t>(std::ceil(length / voice.step)));
  for (size_t i = 0; i < frames; ++i) {
    size_t index = static_cast<size_t>(voice.position);
    if (voice.played44 >= end44 || index >= length) {
      if (--voice.loopsLeft == 0) return false;
      voice.played44 = o.inPoint44;
      voice.position = o.inPoint44 * voice.step;
      index = static_cast<size_t>(voice.position);
      // An in point past the sound's end ends the voice instead of spinning.
      if (index >= length) return false;
    }
    const float t = static_cast<float>(voice.position - index);
    // next is clamped, so the last frame interpolates with itself. A position of 10.25 gives t =
    // 0.25 between frames 10 and 11.
    const size_t next = std::min(index + 1, length - 1);
    float left, right;
    if (stereo) {
      left = samples[2 * index] + (samples[2 * next] - samples[2 * index]) * t;
      right = samples[2 * index + 1] + (samples[2 * next + 1] - samples[2 * index + 1]) * t;
    } else {
      left = right = samples[index] + (samples[next] - samples[index]) * t;
    }
    float leftLevel = 1, rightLevel = 1;
    if (!o.envelope.empty()) envelopeAt(o.envelope, voice.played44, leftLevel, rightLevel);
    left *= leftLevel;
    right *= rightLevel;
    // The cast truncates toward zero. The four factors route each source channel to each output
    // channel.
    accumulator[2 * i] += static_cast<int32_t>(left * o.leftToLeft + right * o.rightToLeft);
    accumulator[2 * i + 1] += static_cast<int32_t>(left * o.leftToRight + right * o.rightToRight);
    voice.position += voice.step;
    ++voice.played44;
  }
  return true;
}

void Mixer::mix(int16_t* out, size_t frames) {
  while (frames > 0) {
    const size_t chunk = std::min(frames, kChunkFrames);
    if (m_voices.empty()) {
      std::fill(out, out + chunk * 2, int16_t{0});
    } else {
      std::fill(m_accumulator.begin(), m_accumulator.begin() + chunk * 2, 0);
      // v only advances on success, because erasing shifts the next voice into slot v. An ended
      // voice keeps what it rendered this chunk before ending.
      for (size_t v = 0; v < m_voices.size();) {
        if (render(m_voices[v], m_accumulator.data(), chunk)) {
          ++v;
          continue;
        }
        if (m_ended.size() < kMaxEndedKept) m_ended.push_back(m_voices[v].id);
        m_voices.erase(m_voices.begin() + static_cast<ptrdiff_t>(v));
      }
      for (size_t i = 0; i < chunk * 2; ++i) {
        out[i] = static_cast<int16_t>(std::clamp(m_accumulator[i], -32768, 32767));
      }
    }
    out += chunk * 2;
    frames -= chunk;
  }
}

std::vector<Mixer::VoiceId> Mixer::takeEnded() {
  std::vector<VoiceId> ended;
  // Swapping with a fresh vector leaves m_ended with no capacity, so the reserve restores it for
  // mix.
  ended.swap(m_ended);
  m_ended.reserve(kMaxEndedKept);
  return ended;
}

} // namespace engine::audio
