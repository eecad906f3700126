#include "engine/format/SwfLoader.h"

#include <algorithm>

namespace engine::format {
namespace {

constexpr size_t kPrefixBytes = 8;        // signature, version, length
constexpr size_t kLongestHeader = 8 + 17 + 4;  // prefix, widest rect, rate, count
// A declared size up to this is reserved whatever the input's size.
constexpr size_t kReserveAnyway = size_t(64) << 20;

std::string printable(std::span<const uint8_t> bytes) {
  std::string s;
  for (uint8_t b : bytes) {
    if (b >= 0x20 && b < 0x7f) {
      s += static_cast<char>(b);
    } else {
      static const char* hex = "0123456789abcdef";
      s += "\\x";
      s += hex[b >> 4];
      s += hex[b & 15];
    }
  }
  return s;
}

}  // namespace

SwfLoader::SwfLoader(std::vector<uint8_t> bytes, const LoadOptions& options)
    : m_options(options), m_input(std::move(bytes)) {
  if (m_input.size() < kPrefixBytes) {
    failWith("file is too short to be a SWF movie (" + std::to_string(m_input.size()) + " bytes)");
    return;
  }
  uint8_t kind = m_input[0];
  if ((kind != 'F' && kind != 'C' && kind != 'Z') || m_input[1] != 'W' || m_input[2] != 'S') {
    failWith("not a SWF movie: the file starts with \"" +
             printable(std::span(m_input).first(3)) + "\"");
    return;
  }
  SwfHeader& h = m_file.m_header;
  h.compression = kind == 'F' ? Compression::None : kind == 'C' ? Compression::Zlib : Compression::Lzma;
  h.version = m_input[3];
  h.fileLength = uint32_t(m_input[4]) | uint32_t(m_input[5]) << 8 | uint32_t(m_input[6]) << 16 |
                 uint32_t(m_input[7]) << 24;

  if (h.compression == Compression::None) {
    // The player reads no further than the declared length: bytes past it
    // are not part of the movie.
    if (h.fileLength >= kPrefixBytes && h.fileLength < m_input.size()) {
      m_file.m_problems.push_back("the file has " + std::to_string(m_input.size() - h.fileLength) +
                                  " bytes past the declared " + std::to_string(h.fileLength) +
                                  "; they are ignored");
      m_input.resize(h.fileLength);
    }
    m_total = m_input.size();
    m_file.m_data = std::move(m_input);
    if (!parseHeader()) {
      failWith(m_error);
      return;
    }
    if (m_file.m_data.size() < h.fileLength)
      m_file.m_problems.push_back("file is truncated: " + std::to_string(m_file.m_data.size()) +
                                  " of " + std::to_string(h.fileLength) + " bytes present");
    m_state = State::Done;
    return;
  }

  if (h.fileLength < kPrefixBytes) {
    failWith("header declares an uncompressed length of " + std::to_string(h.fileLength) +
             " bytes, shorter than the header itself");
    return;
  }
  if (h.fileLength > m_options.maxBytes) {
    failWith("movie declares " + std::to_string(h.fileLength) + " bytes, more than the limit of " +
             std::to_string(m_options.maxBytes));
    return;
  }
  m_total = h.fileLength;
  std::vector<uint8_t>& out = m_file.m_data;
  // The declared length is only a claim, but right in real movies: reserve
  // it when it is modest or plausible for the input's size (so the bytes
  // are never moved), else what the input could unpack to, and let the
  // rest grow as it comes.
  size_t plausible = std::max(m_input.size() * 16 + 65536, kReserveAnyway);
  out.reserve(std::min<size_t>(h.fileLength, plausible));
  out.assign(m_input.begin(), m_input.begin() + kPrefixBytes);
  size_t limit = h.fileLength - kPrefixBytes;
  if (h.compression == Compression::Zlib) {
    m_inflater = std::make_unique<Inflater>(std::span(m_input).subspan(kPrefixBytes), out, limit);
  } else {
    // After the prefix: the compressed length (4 bytes, not needed), then
    // the LZMA properties and data.
    if (m_input.size() < kPrefixBytes + 4 + 5) {
      failWith("LZMA header is cut off");
      return;
    }
    m_lzma = std::make_unique<LzmaDecoder>(std::span(m_input).subspan(kPrefixBytes + 4), out, limit);
  }
}

SwfLoader::~SwfLoader() = default;

SwfLoader::State SwfLoader::failWith(std::string error) {
  m_error = std::move(error);
  m_state = State::Failed;
  m_inflater.reset();
  m_lzma.reset();
  m_input = {};
  m_file = SwfFile();
  return m_state;
}

bool SwfLoader::parseHeader() {
  SwfHeader& h = m_file.m_header;
  ByteReader r(std::span(m_file.m_data).subspan(kPrefixBytes), kPrefixBytes);
  r.setField("frame size");
  h.frameSize = readRect(r);
  r.setField("frame rate");
  h.frameRate = r.u16();
  r.setField("frame count");
  h.frameCount = r.u16();
  if (r.failed()) {
    m_error = std::string("header is cut off: the ") + r.errorField() + " is missing";
    return false;
  }
  h.tagsOffset = static_cast<uint32_t>(kPrefixBytes + r.position());
  m_headerParsed = true;
  return true;
}

void SwfLoader::finish(Inflater::Status status, const char* why) {
  const SwfHeader& h = m_file.m_header;
  std::string have = std::to_string(m_file.m_data.size()) + " of " + std::to_string(h.fileLength) + " bytes";
  switch (status) {
    case Inflater::Status::Finished:
      if (m_file.m_data.size() < h.fileLength)
        m_file.m_problems.push_back("compressed data holds only " + have);
      break;
    case Inflater::Status::OutputFull:
      // A zlib stream that goes on past the size the header declares. (An
      // LZMA stream need not mark its end, so there this is normal.)
      if (m_inflater)
        m_file.m_problems.push_back("compressed data runs past the declared " + std::to_string(h.fileLength) +
                                  " bytes");
      break;
    case Inflater::Status::InputEnded:
      m_file.m_problems.push_back("file is truncated: compressed data ends after " + have);
      break;
    case Inflater::Status::Corrupt:
      m_file.m_problems.push_back(std::string("compressed data is damaged (") + why + ") after " + have);
      break;
    case Inflater::Status::Running:
      break;
  }
  m_inflater.reset();
  m_lzma.reset();
  m_input = {};
  // Give back a reservation the data fell well short of (a damaged or
  // lying header); a right one is kept as it is, without a copy.
  std::vector<uint8_t>& data = m_file.m_data;
  if (data.capacity() - data.size() > data.size() / 4) data.shrink_to_fit();
  m_state = State::Done;
}

SwfLoader::State SwfLoader::step(size_t budget) {
  if (m_state != State::Loading) return m_state;
  Inflater::Status status;
  const char* why;
  if (m_inflater) {
    status = m_inflater->run(budget);
    why = m_inflater->error();
  } else {
    status = m_lzma->run(budget);
    why = m_lzma->error();
  }
  bool ended = status != Inflater::Status::Running;
  if (!m_headerParsed && (m_file.m_data.size() >= kLongestHeader || ended)) {
    if (!parseHeader()) {
      if (status == Inflater::Status::Corrupt)
        return failWith(std::string("compressed data is damaged before the header ends: ") + why);
      if (status == Inflater::Status::InputEnded)
        return failWith("file is truncated: " + m_error);
      return failWith(m_error);
    }
  }
  if (ended) finish(status, why);
  return m_state;
}

ParseResult<SwfFile> SwfFile::load(std::vector<uint8_t> bytes, const LoadOptions& options) {
  SwfLoader loader(std::move(bytes), options);
  while (loader.step(size_t(8) << 20) == SwfLoader::State::Loading) {
  }
  if (loader.state() == SwfLoader::State::Failed) return ParseResult<SwfFile>::failure(loader.error());
  return loader.take();
}

TagStream SwfFile::tags() const {
  size_t start = std::min<size_t>(m_header.tagsOffset, m_data.size());
  return TagStream(std::span(m_data).subspan(start), start, m_header.version);
}

}  // namespace engine::format
