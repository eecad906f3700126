#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/format/BasicRecords.h"
#include "engine/format/ParseResult.h"
#include "engine/format/TagStream.h"

namespace engine::format {

enum class Compression : uint8_t { None, Zlib, Lzma };

struct SwfHeader {
  Compression compression = Compression::None;
  uint8_t version = 0;
  uint32_t fileLength = 0;   // declared uncompressed length, header included
  Rect frameSize;            // stage bounds in twips
  uint16_t frameRate = 0;    // 8.8 fixed point frames per second
  uint16_t frameCount = 0;
  uint32_t tagsOffset = 0;   // file offset of the first tag

  double framesPerSecond() const { return frameRate / 256.0; }
};

struct LoadOptions {
  // Upper bound of the uncompressed movie; a file declaring more is refused.
  size_t maxBytes = size_t(256) << 20;
};

// A loaded movie: the uncompressed file bytes (header included, so offsets
// match an uncompressed copy of the file) and its parsed header. Tags and
// the records parsed from them are views into data(), so the SwfFile must
// outlive them; moving a SwfFile keeps its data where it is.
class SwfFile {
public:
  // Loads a whole movie at once. A broken header refuses the file with a
  // message saying why; damage after the header (a truncated file, a bad
  // checksum) loads what is there and is listed in problems().
  static ParseResult<SwfFile> load(std::vector<uint8_t> bytes, const LoadOptions& options = {});

  const SwfHeader& header() const { return m_header; }
  uint8_t version() const { return m_header.version; }
  std::span<const uint8_t> data() const { return m_data; }
  // The top-level tag stream.
  TagStream tags() const;
  // Damage found while loading; empty for a sound file.
  const std::vector<std::string>& problems() const { return m_problems; }

private:
  friend class SwfLoader;
  SwfHeader m_header;
  std::vector<uint8_t> m_data;
  std::vector<std::string> m_problems;
};

}  // namespace engine::format
