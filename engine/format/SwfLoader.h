#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/format/Inflater.h"
#include "engine/format/LzmaDecoder.h"
#include "engine/format/SwfFile.h"

namespace engine::format {

// Loads a movie a slice at a time, so a host can spread the unpacking of a
// big compressed movie over several turns of its loop. Uncompressed movies
// finish in the first step without copying their bytes.
class SwfLoader {
public:
  enum class State { Loading, Done, Failed };

  explicit SwfLoader(std::vector<uint8_t> bytes, const LoadOptions& options = {});
  ~SwfLoader();

  // Unpacks about `budget` more bytes.
  State step(size_t budget);
  State state() const { return m_state; }
  // Why loading failed (a broken header).
  const std::string& error() const { return m_error; }
  // Progress in uncompressed bytes.
  size_t loadedBytes() const { return m_file.m_data.size(); }
  size_t totalBytes() const { return m_total; }

  // The movie, once Done; leaves the loader empty.
  SwfFile take() { return std::move(m_file); }

private:
  State failWith(std::string error);
  bool parseHeader();
  void finish(Inflater::Status status, const char* why);

  LoadOptions m_options;
  std::vector<uint8_t> m_input;
  SwfFile m_file;
  size_t m_total = 0;
  bool m_headerParsed = false;
  std::unique_ptr<Inflater> m_inflater;
  std::unique_ptr<LzmaDecoder> m_lzma;
  State m_state = State::Loading;
  std::string m_error;
};

}  // namespace engine::format
