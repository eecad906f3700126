#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/format/Inflater.h"

namespace engine::format {

// Decoder for the LZMA data of ZWS movies: five property bytes, then the
// raw LZMA stream (no size field; the movie's header gives the size). Our
// own, because no LZMA library is packaged for the Windows builds. Works a
// slice at a time like Inflater and reports the same statuses; the stream
// ends at its end marker or when the output reaches `limit`.
class LzmaDecoder {
public:
  // input starts with the five property bytes. Output is appended to the
  // caller's vector, which is also the dictionary, at most `limit` bytes.
  LzmaDecoder(std::span<const uint8_t> input, std::vector<uint8_t>& output, size_t limit);

  Inflater::Status run(size_t budget);
  const char* error() const { return m_error; }

private:
  using Prob = uint16_t;

  // The code lengths' model: a choice of range, then a bit tree in it.
  struct LengthModel {
    Prob choice = 1024, choice2 = 1024;
    Prob low[16][8], mid[16][8], high[256];
    LengthModel();
  };

  Inflater::Status runSlice(size_t target);
  Inflater::Status fail(Inflater::Status status, const char* why);
  uint8_t nextByte();
  unsigned bit(Prob& p);
  unsigned directBits(unsigned count);
  unsigned bitTree(Prob* probs, unsigned bits);
  unsigned reverseBitTree(Prob* probs, unsigned bits);
  unsigned length(LengthModel& model, unsigned posState);
  uint32_t distance(unsigned length);
  void literal();
  void copyMatch(size_t target);

  std::span<const uint8_t> m_in;
  size_t m_inPos = 0;
  bool m_inputEnded = false;
  uint32_t m_range = 0xFFFFFFFF;
  uint32_t m_code = 0;

  std::vector<uint8_t>& m_out;
  size_t m_start;  // where this stream's output begins in the vector
  size_t m_limit;  // the size the vector may reach

  unsigned m_lc = 0, m_lp = 0, m_pb = 0;
  unsigned m_state = 0;
  uint32_t m_rep[4] = {0, 0, 0, 0};
  size_t m_pendingLength = 0;  // bytes of the last match still to copy

  std::vector<Prob> m_literals;
  Prob m_isMatch[12 << 4];
  Prob m_isRep[12], m_isRepG0[12], m_isRepG1[12], m_isRepG2[12];
  Prob m_isRep0Long[12 << 4];
  Prob m_slot[4][64];
  Prob m_special[1 + 114];
  Prob m_align[16];
  LengthModel m_matchLength, m_repLength;

  Inflater::Status m_status = Inflater::Status::Running;
  const char* m_error = "";
};

}  // namespace engine::format
