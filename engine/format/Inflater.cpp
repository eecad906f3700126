#include "engine/format/Inflater.h"

#include <algorithm>

#include <zlib.h>

// zlib does the decoding; this class only feeds it and shapes its output
// into slices. Output grows by at most what was already produced (or 64 KB)
// per slice, so a stream that claims more than it holds never makes the
// vector balloon ahead of the data. At the output limit, one spare byte of
// scratch room tells a stream that ends exactly there (checksum checked)
// from one that runs on past it.

namespace engine::format {
namespace {

// zlib counts in unsigned int; slices and input chunks stay well inside it.
constexpr size_t kMaxChunk = size_t(1) << 30;
constexpr size_t kMinSlice = size_t(64) << 10;

}  // namespace

struct Inflater::Stream {
  z_stream z{};
  bool open = false;
  ~Stream() {
    if (open) inflateEnd(&z);
  }
};

Inflater::Inflater(std::span<const uint8_t> input, std::vector<uint8_t>& output, size_t limit)
    : m_stream(std::make_unique<Stream>()), m_in(input), m_out(output), m_outStart(output.size()),
      m_limit(output.size() + limit) {
  if (inflateInit(&m_stream->z) != Z_OK) {
    fail(Status::Corrupt, "zlib could not start");
    return;
  }
  m_stream->open = true;
}

Inflater::~Inflater() = default;

Inflater::Status Inflater::fail(Status status, const char* why) {
  m_status = status;
  m_error = why;
  return status;
}

Inflater::Status Inflater::run(size_t budget) {
  budget = std::max<size_t>(budget, 1);
  size_t done = 0;
  while (m_status == Status::Running && done < budget) {
    size_t before = produced();
    size_t slice = std::max(before, kMinSlice);
    runSlice(std::min({slice, budget - done, kMaxChunk}));
    // A slice that only read input (headers, tables) produced nothing;
    // zlib always moves on, so the loop still ends.
    done += produced() - before;
  }
  return m_status;
}

Inflater::Status Inflater::runSlice(size_t want) {
  if (m_status != Status::Running) return m_status;
  z_stream& z = m_stream->z;
  // Hand zlib the next chunk of input once it has taken the last.
  if (z.avail_in == 0 && m_inPos < m_in.size()) {
    size_t chunk = std::min(m_in.size() - m_inPos, kMaxChunk);
    z.next_in = const_cast<Bytef*>(m_in.data() + m_inPos);
    z.avail_in = static_cast<uInt>(chunk);
    m_inPos += chunk;
  }
  const bool inputGiven = m_inPos == m_in.size();

  const size_t room = m_limit - m_out.size();
  uint8_t probe = 0;
  size_t start = m_out.size();
  size_t asked;
  if (room == 0) {
    z.next_out = &probe;
    asked = 1;
  } else {
    asked = std::clamp<size_t>(want, 1, room);
    m_out.resize(start + asked);
    z.next_out = m_out.data() + start;
  }
  z.avail_out = static_cast<uInt>(asked);
  int ret = inflate(&z, Z_NO_FLUSH);
  size_t got = asked - z.avail_out;
  if (room != 0) m_out.resize(start + got);
  // Anything for the scratch byte means the stream goes on past the limit.
  if (room == 0 && got > 0) {
    m_status = Status::OutputFull;
    return m_status;
  }

  switch (ret) {
    case Z_STREAM_END:
      m_status = Status::Finished;
      return m_status;
    case Z_NEED_DICT:
      return fail(Status::Corrupt, "preset dictionary not supported");
    case Z_DATA_ERROR:
      return fail(Status::Corrupt, z.msg ? z.msg : "invalid data");
    case Z_MEM_ERROR:
      return fail(Status::Corrupt, "out of memory");
    case Z_OK:
    case Z_BUF_ERROR:
      break;
    default:
      return fail(Status::Corrupt, "zlib failed");
  }
  // Room was left and nothing more came: zlib wants input there is none of.
  if (got < asked && z.avail_in == 0 && inputGiven) return fail(Status::InputEnded, "compressed data ends early");
  return m_status;
}

Inflater::Status Inflater::inflateAll(std::span<const uint8_t> input, std::vector<uint8_t>& output,
                                      size_t limit, const char** error) {
  Inflater inflater(input, output, limit);
  Status status;
  do status = inflater.run(size_t(4) << 20);
  while (status == Status::Running);
  if (error) *error = inflater.error();
  return status;
}

}  // namespace engine::format
