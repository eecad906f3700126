#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/format/Inflater.h"

namespace engine::format {

// Decoder for the LZMA data of ZWS movies (five property bytes, then the raw
// LZMA1 stream), over liblzma when the build found it. Works a slice at a
// time like Inflater and reports the same statuses.
class LzmaDecoder {
public:
  // False when this build has no LZMA support.
  static bool available();

  // input starts with the five property bytes. Output is appended to the
  // caller's vector, at most `limit` bytes.
  LzmaDecoder(std::span<const uint8_t> input, std::vector<uint8_t>& output, size_t limit);
  ~LzmaDecoder();
  LzmaDecoder(const LzmaDecoder&) = delete;
  LzmaDecoder& operator=(const LzmaDecoder&) = delete;

  Inflater::Status run(size_t budget);
  const char* error() const { return m_error; }

private:
  Inflater::Status runSlice(size_t budget);
  struct Impl;
  std::unique_ptr<Impl> m_impl;
  std::vector<uint8_t>& m_out;
  size_t m_limit;
  Inflater::Status m_status = Inflater::Status::Running;
  const char* m_error = "";
};

}  // namespace engine::format
