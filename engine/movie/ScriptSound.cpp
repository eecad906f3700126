// What Sound and Transform objects ask of the movie: a clip's matrix, the
// sound settings scripts give clips, and the length of exported sounds
// and of sound files scripts load.

#include <cmath>

#include "engine/format/Mp3Frames.h"
#include "engine/format/SoundTags.h"
#include "engine/movie/Movie.h"

namespace engine::movie {

std::optional<script::ScriptHost::MatrixTerms> Movie::clipMatrix(script::ClipRef c) {
  MovieClip* object = clip(c);
  if (!object) return std::nullopt;
  const format::Matrix& matrix = object->matrix();
  return MatrixTerms{matrix.a, matrix.b, matrix.c, matrix.d, matrix.tx / 20.0, matrix.ty / 20.0};
}

// The translation is kept in whole twips, as a placed matrix is.
void Movie::setClipMatrix(script::ClipRef c, const MatrixTerms& terms) {
  MovieClip* object = clip(c);
  if (!object) return;
  auto twips = [](double pixels) {
    double t = std::round(pixels * 20);
    return std::isfinite(t) && std::fabs(t) < 2147483647.0 ? int32_t(t) : 0;
  };
  auto finite = [](double v, double fallback) { return std::isfinite(v) ? v : fallback; };
  format::Matrix matrix;
  matrix.a = finite(terms.a, 0);
  matrix.b = finite(terms.b, 0);
  matrix.c = finite(terms.c, 0);
  matrix.d = finite(terms.d, 0);
  matrix.tx = twips(terms.tx);
  matrix.ty = twips(terms.ty);
  object->setMatrix(matrix);
}

void Movie::stopSounds() {
  m_sound->stopAll();
}

std::optional<script::ScriptHost::SoundTerms> Movie::soundTerms(script::ClipRef c) {
  if (c && !clip(c)) return std::nullopt;
  auto found = m_soundTerms.find(c.id);
  return found == m_soundTerms.end() ? SoundTerms{} : found->second;
}

void Movie::setSoundTerms(script::ClipRef c, const SoundTerms& terms) {
  if (c && !clip(c)) return;
  m_soundTerms[c.id] = terms;
  m_sound->remix([this](uint32_t id) { return soundMix(id); });
}

// Each setting is a 2 by 2 matrix of percentages (left and right in, left
// and right out) scaled by its volume; the clip's applies first, then the
// movie's.
MovieSound::ChannelMix Movie::soundMix(uint32_t id) const {
  auto matrixOf = [this](uint32_t key) {
    auto found = m_soundTerms.find(key);
    const SoundTerms terms = found == m_soundTerms.end() ? SoundTerms{} : found->second;
    const float scale = float(terms.volume) / 10000.0f;
    return MovieSound::ChannelMix{float(terms.ll) * scale, float(terms.rl) * scale, float(terms.lr) * scale,
                                  float(terms.rr) * scale};
  };
  const MovieSound::ChannelMix own = id ? matrixOf(id) : MovieSound::ChannelMix{};
  const MovieSound::ChannelMix all = matrixOf(0);
  return {all.leftToLeft * own.leftToLeft + all.rightToLeft * own.leftToRight,
          all.leftToLeft * own.rightToLeft + all.rightToLeft * own.rightToRight,
          all.leftToRight * own.leftToLeft + all.rightToRight * own.leftToRight,
          all.leftToRight * own.rightToLeft + all.rightToRight * own.rightToRight};
}

std::optional<double> Movie::exportedSoundDuration(std::string_view linkageName) {
  uint16_t id = m_definition->dictionary().exported(linkageName);
  const Character* character = id ? m_definition->dictionary().find(id) : nullptr;
  if (!character || character->kind != Character::Kind::Sound) return std::nullopt;
  auto sound = format::readDefineSound(character->tag);
  if (!sound) return std::nullopt;
  uint32_t rate = sound->format.sampleRate();
  if (rate == 0) return std::nullopt;
  return std::round(double(sound->sampleCount) * 1000.0 / rate);
}

// A sound file is read whole to walk its frames; past this size it is
// not read at all.
constexpr size_t kMaxLoadedSound = 64u << 20;

std::optional<double> Movie::loadedSoundDuration(std::string_view url) {
  std::optional<std::vector<uint8_t>> bytes = readLoadable(url, kMaxLoadedSound);
  if (!bytes) return std::nullopt;
  std::optional<format::Mp3Frames> frames = format::scanMp3Frames(*bytes);
  if (!frames) {
    warn("cannot load " + std::string(url.substr(0, 200)) + ": no MPEG audio in it");
    return std::nullopt;
  }
  return frames->durationMilliseconds();
}

}  // namespace engine::movie
