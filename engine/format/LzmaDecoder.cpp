#include "engine/format/LzmaDecoder.h"

#include <algorithm>

#ifdef LUMORA_HAVE_LZMA
#include <lzma.h>
#endif

namespace engine::format {

#ifdef LUMORA_HAVE_LZMA

struct LzmaDecoder::Impl {
  lzma_stream stream = LZMA_STREAM_INIT;
  lzma_options_lzma options{};
  bool started = false;
  std::span<const uint8_t> data;
  size_t produced = 0;
  ~Impl() { lzma_end(&stream); }
};

bool LzmaDecoder::available() { return true; }

LzmaDecoder::LzmaDecoder(std::span<const uint8_t> input, std::vector<uint8_t>& output, size_t limit)
    : m_impl(std::make_unique<Impl>()), m_out(output), m_limit(limit) {
  if (input.size() < 5) {
    m_status = Inflater::Status::InputEnded;
    m_error = "LZMA properties are missing";
    return;
  }
  if (!lzma_lzma_preset(&m_impl->options, 0)) {
    // The five property bytes: lc/lp/pb packed in one byte, then the
    // dictionary size.
    unsigned packed = input[0];
    if (packed >= 9 * 5 * 5) {
      m_status = Inflater::Status::Corrupt;
      m_error = "bad LZMA properties";
      return;
    }
    m_impl->options.lc = packed % 9;
    m_impl->options.lp = (packed / 9) % 5;
    m_impl->options.pb = packed / 45;
    // A dictionary larger than the whole output decodes the same as one of
    // the output's size; capping it keeps a hostile header from asking for
    // gigabytes.
    uint32_t dictionary = uint32_t(input[1]) | uint32_t(input[2]) << 8 |
                          uint32_t(input[3]) << 16 | uint32_t(input[4]) << 24;
    uint64_t cap = std::max<uint64_t>(limit, 4096);
    m_impl->options.dict_size = static_cast<uint32_t>(std::clamp<uint64_t>(dictionary, 4096, cap));
  }
  if (m_impl->options.lc + m_impl->options.lp > 4) {
    // liblzma's raw LZMA1 decoder refuses lc + lp above 4.
    m_status = Inflater::Status::Corrupt;
    m_error = "unsupported LZMA properties";
    return;
  }
  lzma_filter filters[2] = {{LZMA_FILTER_LZMA1, &m_impl->options}, {LZMA_VLI_UNKNOWN, nullptr}};
  if (lzma_raw_decoder(&m_impl->stream, filters) != LZMA_OK) {
    m_status = Inflater::Status::Corrupt;
    m_error = "LZMA decoder could not start";
    return;
  }
  m_impl->data = input.subspan(5);
  m_impl->stream.next_in = m_impl->data.data();
  m_impl->stream.avail_in = m_impl->data.size();
}

LzmaDecoder::~LzmaDecoder() = default;

Inflater::Status LzmaDecoder::run(size_t budget) {
  // As in Inflater: slices no bigger than the output so far, so a false
  // size claim costs little.
  budget = std::max<size_t>(budget, 1);
  size_t done = 0;
  while (m_status == Inflater::Status::Running && done < budget) {
    size_t before = m_impl->produced;
    size_t slice = std::max<size_t>(before, size_t(64) << 10);
    runSlice(std::min(slice, budget - done));
    done += m_impl->produced - before;
  }
  return m_status;
}

Inflater::Status LzmaDecoder::runSlice(size_t budget) {
  if (m_status != Inflater::Status::Running) return m_status;
  Impl& s = *m_impl;
  size_t want = std::min(std::max<size_t>(budget, 1), m_limit - s.produced);
  size_t start = m_out.size();
  m_out.resize(start + want);
  s.stream.next_out = m_out.data() + start;
  s.stream.avail_out = want;
  lzma_ret ret = lzma_code(&s.stream, LZMA_RUN);
  size_t got = want - s.stream.avail_out;
  m_out.resize(start + got);
  s.produced += got;
  if (ret == LZMA_STREAM_END) {
    m_status = Inflater::Status::Finished;
  } else if (ret != LZMA_OK && ret != LZMA_BUF_ERROR) {
    m_status = Inflater::Status::Corrupt;
    m_error = ret == LZMA_MEM_ERROR ? "LZMA decoder out of memory" : "LZMA data is damaged";
  } else if (s.produced >= m_limit) {
    m_status = Inflater::Status::OutputFull;
  } else if (ret == LZMA_BUF_ERROR || (got < want && s.stream.avail_in == 0)) {
    m_status = Inflater::Status::InputEnded;
    m_error = "compressed data ends early";
  }
  return m_status;
}

#else

struct LzmaDecoder::Impl {};

bool LzmaDecoder::available() { return false; }

LzmaDecoder::LzmaDecoder(std::span<const uint8_t>, std::vector<uint8_t>& output, size_t limit)
    : m_out(output), m_limit(limit) {
  m_status = Inflater::Status::Corrupt;
  m_error = "LZMA compression is not supported in this build";
}

LzmaDecoder::~LzmaDecoder() = default;

Inflater::Status LzmaDecoder::run(size_t) { return m_status; }

#endif

}  // namespace engine::format
