/*
 * Walks tags one call at a time. Each call to next reads the header at the current position,
 * checks the declared length against the bytes left, fills the Tag with a view of its body, and
 * moves past it. Once an End tag, the end of the data or an error sets m_finished, every later
 * call returns false at once.
 */
#include "engine/format/TagStream.h"

namespace engine::format {

TagStream::TagStream(std::span<const uint8_t> data, uint64_t baseOffset, uint8_t version)
    : m_data(data), m_base(baseOffset), m_version(version) {}

bool TagStream::next(Tag& tag) {
  if (m_finished) return false;
  size_t left = m_data.size() - m_pos;
  if (left == 0) {
    m_finished = true;
    return false;
  }
  ByteReader r(m_data.subspan(m_pos), m_base + m_pos);
  uint16_t codeAndLength = r.u16();
  // The low six bits hold the length, and 0x3f means a 32-bit length follows. For example, header
  // 0x00BF is code 2 with a long length.
  uint32_t length = codeAndLength & 0x3f;
  if (length == 0x3f) length = r.u32();
  if (r.failed()) {
    m_error = "tag header at offset " + std::to_string(m_base + m_pos) + " is cut off";
    m_finished = true;
    return false;
  }
  uint16_t code = codeAndLength >> 6;
  size_t headerLength = r.position();
  if (length > r.remaining()) {
    m_error = std::string(tagName(code)) + " (code " + std::to_string(code) + ") at offset " +
              std::to_string(m_base + m_pos) + " declares " + std::to_string(length) +
              " bytes but only " + std::to_string(r.remaining()) + " remain";
    m_finished = true;
    return false;
  }
  tag.code = static_cast<TagCode>(code);
  tag.length = length;
  tag.offset = m_base + m_pos;
  tag.bodyOffset = tag.offset + headerLength;
  tag.body = m_data.subspan(m_pos + headerLength, length);
  tag.version = m_version;
  m_pos += headerLength + length;
  if (tag.code == TagCode::End) {
    m_sawEnd = true;
    m_finished = true;
  }
  return true;
}

}  // namespace engine::format
