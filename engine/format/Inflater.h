#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace engine::format {

// Decoder for zlib streams (RFC 1950 around RFC 1951 deflate), our own so
// that every platform build has it. The whole compressed input is at hand;
// the output is appended to a caller's vector, which doubles as the window
// for back-references. run() stops after about `budget` bytes so that a big
// movie can be unpacked a slice at a time, and never writes past `limit`
// bytes of output in all.
class Inflater {
public:
  enum class Status {
    Running,     // budget used up, call run() again
    Finished,    // final block decoded and the checksum matched
    OutputFull,  // reached the output limit before the stream ended
    InputEnded,  // the compressed data stops before the stream does
    Corrupt,     // invalid data; error() says what
  };

  Inflater(std::span<const uint8_t> input, std::vector<uint8_t>& output, size_t limit);

  Status run(size_t budget);
  Status status() const { return m_status; }
  const char* error() const { return m_error; }
  // Bytes appended to the output so far.
  size_t produced() const { return m_out.size() - m_outStart; }

  // Unpacks a whole zlib stream at once; returns the final status.
  static Status inflateAll(std::span<const uint8_t> input, std::vector<uint8_t>& output,
                           size_t limit, const char** error = nullptr);

  struct Huffman {
    static constexpr unsigned kFastBits = 10;
    // Indexed by the next kFastBits input bits: symbol << 4 | length, or 0
    // when the code is longer (decoded slowly from count and symbol).
    uint16_t fast[1u << kFastBits];
    uint16_t count[16];
    uint16_t symbol[288];
    bool build(const uint8_t* lengths, unsigned n);
  };

private:
  enum class State { Header, BlockStart, Stored, Codes, Trailer, Done };

  Status runSlice(size_t budget);
  bool need(unsigned bits);
  uint32_t bits(unsigned n);
  // Returns the next symbol, or -1 at the end of input, -2 for a bad code.
  int decode(const Huffman& h);
  Status corrupt(const char* why);
  Status ended();
  bool readDynamicTables();
  void buildFixedTables();
  Status decodeCodes(size_t target);
  Status copyStored(size_t target);
  void ensureRoom(size_t bytes);
  void updateChecksum();

  std::span<const uint8_t> m_in;
  size_t m_inPos = 0;
  uint64_t m_bitBuf = 0;
  unsigned m_bitCount = 0;

  std::vector<uint8_t>& m_out;
  size_t m_outStart;
  size_t m_outPos;
  size_t m_limit;
  size_t m_checked;  // output bytes already in the checksum
  uint32_t m_adlerA = 1, m_adlerB = 0;

  State m_state = State::Header;
  bool m_finalBlock = false;
  size_t m_storedLeft = 0;
  Huffman m_lengths;
  Huffman m_distances;
  Status m_status = Status::Running;
  const char* m_error = "";
};

}  // namespace engine::format
