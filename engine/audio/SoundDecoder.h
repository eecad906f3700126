#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "engine/audio/SoundSamples.h"
#include "engine/format/SoundTags.h"

namespace engine::audio {

class Mp3Codec;

// Decodes the data of a DefineSound (or the joined blocks of a sound
// stream, without their per-block headers) in the given format. PCM is
// little-endian whatever its code says, 8-bit PCM unsigned, as Flash plays
// them. Nellymoser and Speex are refused with the reason. The result is
// cut at maxFrames.
bool decodeSound(const format::SoundFormat& format, std::span<const uint8_t> data, Mp3Codec* mp3,
                 size_t maxFrames, SoundSamples& out, std::string& error);

// The data of a DefineSound without what precedes its coded samples (the
// two-byte seek of MP3).
std::span<const uint8_t> defineSoundPayload(const format::SoundFormat& format,
                                            std::span<const uint8_t> data);

} // namespace engine::audio
