/*
 * Turns the sound tags into records without decoding any audio. Each readX call builds a
 * ByteReader over its tag's body and names each field with setField before reading it, so a
 * failure points at that field. Fields are read in file order, and the reader goes to finishTag,
 * which gives the ParseResult. readFormatBits is shared by DefineSound and both formats of
 * SoundStreamHead, and readSoundInfo is shared by both kinds of StartSound.
 */
#include "engine/format/SoundTags.h"

namespace engine::format {
namespace {

// Bits are read in file order: a 4-bit codec (only when withCodec is set), a 2-bit rate code, then
// the size bit and the stereo bit. Without the codec the field keeps its default of 0.
SoundFormat readFormatBits(ByteReader& r, bool withCodec) {
  SoundFormat f;
  if (withCodec) f.codec = static_cast<uint8_t>(r.ub(4));
  f.rateCode = static_cast<uint8_t>(r.ub(2));
  f.is16Bit = r.bit();
  f.stereo = r.bit();
  return f;
}

}  // namespace

uint32_t SoundFormat::sampleRate() const {
  static constexpr uint32_t rates[4] = {5512, 11025, 22050, 44100};
  // The mask keeps the index inside the table even if rateCode was set above 3 by hand; for
  // example, rateCode 2 gives 22050.
  return rates[rateCode & 3];
}

SoundInfo readSoundInfo(ByteReader& r) {
  SoundInfo info;
  r.setField("sound info");
  // The high bits are the two sync flags. Each of the low four bits says that one optional field
  // follows, and they are read in the order in-point, out-point, loop count, envelope.
  uint8_t flags = r.u8();
  info.syncStop = flags & 0x20;
  info.syncNoMultiple = flags & 0x10;
  if (flags & 0x01) info.inPoint = r.u32();
  if (flags & 0x02) info.outPoint = r.u32();
  if (flags & 0x04) info.loopCount = r.u16();
  if (flags & 0x08) {
    r.setField("sound envelope");
    uint8_t count = r.u8();
    // Each point takes 8 bytes (4 + 2 + 2). Checking before the reserve means a count of 255 in a
    // short remainder allocates nothing. On failure the envelope stays empty and the fields
    // already read are returned.
    if (!r.canHold(count, 8)) {
      r.fail("envelope point count exceeds the tag");
      return info;
    }
    std::vector<SoundEnvelopePoint> points;
    points.reserve(count);
    for (uint8_t i = 0; i < count; ++i) {
      SoundEnvelopePoint p;
      p.position44 = r.u32();
      p.leftLevel = r.u16();
      p.rightLevel = r.u16();
      points.push_back(p);
    }
    info.envelope = std::move(points);
  }
  return info;
}

ParseResult<DefineSound> readDefineSound(const Tag& tag) {
  ByteReader r = tag.reader();
  DefineSound s;
  r.setField("sound id");
  s.id = r.u16();
  r.setField("format");
  s.format = readFormatBits(r, true);
  r.setField("sample count");
  s.sampleCount = r.u32();
  s.data = readRest(r);
  return finishTag(tag, r, std::move(s));
}

ParseResult<StartSound> readStartSound(const Tag& tag) {
  ByteReader r = tag.reader();
  StartSound s;
  // StartSound2 names a class in place of an id, so soundId stays 0 for it.
  if (tag.code == TagCode::StartSound2) {
    r.setField("class name");
    s.className = std::string(r.cString());
  } else {
    r.setField("sound id");
    s.soundId = r.u16();
  }
  s.info = readSoundInfo(r);
  return finishTag(tag, r, std::move(s));
}

ParseResult<SoundStreamHead> readSoundStreamHead(const Tag& tag) {
  ByteReader r = tag.reader();
  SoundStreamHead h;
  r.setField("playback format");
  // These 4 bits come before the playback format and are dropped, so playback.codec always stays
  // 0.
  r.ub(4);
  h.playback = readFormatBits(r, false);
  r.setField("stream format");
  h.stream = readFormatBits(r, true);
  r.setField("samples per block");
  h.samplesPerBlock = r.u16();
  // Writers often leave out the MP3 latency seek; it is read when there.
  if (h.stream.codec == static_cast<uint8_t>(SoundCodec::Mp3) && r.remaining() >= 2) {
    r.setField("latency seek");
    // With fewer than 2 bytes left nothing is read and latencySeek stays 0, so a movie that leaves
    // this field out does not fail.
    h.latencySeek = r.s16();
  }
  return finishTag(tag, r, std::move(h));
}

ParseResult<SoundStreamBlock> readSoundStreamBlock(const Tag& tag) {
  ByteReader r = tag.reader();
  // Everything after the tag header is coded sound data.
  SoundStreamBlock b{readRest(r)};
  return finishTag(tag, r, std::move(b));
}

}  // namespace engine::format
