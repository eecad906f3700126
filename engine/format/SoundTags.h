#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/format/BasicRecords.h"
#include "engine/format/ParseResult.h"
#include "engine/format/Tag.h"

namespace engine::format {

// Records of the sound tags: headers and views of the coded data; nothing
// is decoded here.

enum class SoundCodec : uint8_t {
  PcmNativeEndian = 0,
  Adpcm = 1,
  Mp3 = 2,
  PcmLittleEndian = 3,
  Nellymoser16k = 4,
  Nellymoser8k = 5,
  Nellymoser = 6,
  Speex = 11,
};

struct SoundFormat {
  uint8_t codec = 0;      // a SoundCodec value; others are kept as read
  uint8_t rateCode = 0;   // 0-3
  bool is16Bit = false;
  bool stereo = false;
  // 5512 (5.5125 kHz), 11025, 22050 or 44100.
  uint32_t sampleRate() const;
  friend bool operator==(const SoundFormat&, const SoundFormat&) = default;
};

struct SoundEnvelopePoint {
  uint32_t position44 = 0;  // in 44.1 kHz samples
  uint16_t leftLevel = 0, rightLevel = 0;  // 0..32768
  friend bool operator==(const SoundEnvelopePoint&, const SoundEnvelopePoint&) = default;
};

struct SoundInfo {
  bool syncStop = false;
  bool syncNoMultiple = false;
  std::optional<uint32_t> inPoint, outPoint;
  std::optional<uint16_t> loopCount;
  std::optional<std::vector<SoundEnvelopePoint>> envelope;
  friend bool operator==(const SoundInfo&, const SoundInfo&) = default;
};

struct DefineSound {
  uint16_t id = 0;
  SoundFormat format;
  uint32_t sampleCount = 0;
  DataRef data;
};

// StartSound (by id) and StartSound2 (by class name).
struct StartSound {
  uint16_t soundId = 0;
  std::string className;
  SoundInfo info;
};

// SoundStreamHead 1-2.
struct SoundStreamHead {
  SoundFormat playback;
  SoundFormat stream;
  uint16_t samplesPerBlock = 0;
  int16_t latencySeek = 0;  // MP3 only
};

struct SoundStreamBlock {
  DataRef data;
};

SoundInfo readSoundInfo(ByteReader& r);

ParseResult<DefineSound> readDefineSound(const Tag& tag);
ParseResult<StartSound> readStartSound(const Tag& tag);
ParseResult<SoundStreamHead> readSoundStreamHead(const Tag& tag);
ParseResult<SoundStreamBlock> readSoundStreamBlock(const Tag& tag);

}  // namespace engine::format
