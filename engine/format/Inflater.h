#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace engine::format {

// Unpacks a zlib stream (deflate with its header and Adler-32) through the
// zlib library, a slice at a time. The whole compressed input is at hand;
// the output is appended to a caller's vector. run() stops after about
// `budget` bytes so that a big movie can be unpacked across several turns
// of the host's loop, and never writes past `limit` bytes of output in all.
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
  ~Inflater();
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;

  Status run(size_t budget);
  Status status() const { return m_status; }
  const char* error() const { return m_error; }
  // Bytes appended to the output so far.
  size_t produced() const { return m_out.size() - m_outStart; }

  // Unpacks a whole zlib stream at once; returns the final status.
  static Status inflateAll(std::span<const uint8_t> input, std::vector<uint8_t>& output,
                           size_t limit, const char** error = nullptr);

private:
  struct Stream;

  Status runSlice(size_t want);
  Status fail(Status status, const char* why);

  std::unique_ptr<Stream> m_stream;
  std::span<const uint8_t> m_in;
  size_t m_inPos = 0;
  std::vector<uint8_t>& m_out;
  size_t m_outStart;
  size_t m_limit;  // the size the output vector may reach
  Status m_status = Status::Running;
  const char* m_error = "";
};

}  // namespace engine::format
