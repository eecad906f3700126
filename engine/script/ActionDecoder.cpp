/*
 * Decodes a block of action bytes one record at a time. next reads the opcode and, for codes of
 * 0x80 and above, a two-byte little-endian length. It slices out the payload and hands the record
 * to decodePayload, which fills the action's data variant. Decoding stops at an End byte, at the
 * end of the block, or at the first error, which is kept in m_error; after that every call to next
 * returns false. decodeActions drives next over a whole block and keeps every action decoded
 * before it stopped.
 */
#include "engine/script/ActionDecoder.h"

#include <cstdio>

#include "engine/format/ByteReader.h"

namespace engine::script {

namespace {

std::string formatError(const Action& action, const char* what) {
  // snprintf cuts a message that does not fit in 160 bytes rather than overrunning the buffer.
  char buffer[160];
  const char* name = actionName(action.code());
  if (name) {
    std::snprintf(buffer, sizeof buffer, "%s at offset %u: %s", name,
                  unsigned(action.offset), what);
  } else {
    std::snprintf(buffer, sizeof buffer, "action 0x%02X at offset %u: %s",
                  unsigned(action.opcode), unsigned(action.offset), what);
  }
  return buffer;
}

// The body of a function, With or Try must lie inside the block.
bool fitsAfter(const Action& action, size_t blockSize, size_t bodySize) {
  // The body starts right after the record. For example, a record at offset 10 with size 20 ends
  // at 30, so a 50-byte body needs a block of at least 80 bytes.
  return action.end() + bodySize <= blockSize;
}

}  // namespace

void ActionDecoder::seek(size_t offset) {
  // An offset past the block is clamped to its end, so the next call to next returns false.
  m_pos = offset < m_code.size() ? offset : m_code.size();
}

bool ActionDecoder::next(Action& out) {
  // Checking failed first makes the first error final: the position is not moved past a bad
  // record.
  if (failed() || m_pos >= m_code.size()) return false;
  // Resetting out clears the variant and payload left over from a previous record.
  out = Action{};
  out.offset = static_cast<uint32_t>(m_pos);
  out.opcode = m_code[m_pos];
  if (out.opcode == 0) {
    out.size = 1;
    // An End byte is not returned as an action. Its size is 1, the position jumps to the end, and
    // false comes back with no error set.
    m_pos = m_code.size();  // End: nothing after it belongs to the block
    return false;
  }
  size_t length = 0;
  size_t header = 1;
  if (hasPayload(out.opcode)) {
    // A payload record needs its opcode plus two length bytes before anything else can be read.
    if (m_pos + 3 > m_code.size()) {
      m_error = formatError(out, "the payload length runs past the block");
      return false;
    }
    // The low byte comes first: the bytes 0x05 0x00 give a length of 5.
    length = m_code[m_pos + 1] | (size_t(m_code[m_pos + 2]) << 8);
    header = 3;
    if (m_pos + header + length > m_code.size()) {
      m_error = formatError(out, "the payload runs past the block");
      return false;
    }
  }
  // Records without a payload are one byte long, and their payload span is empty.
  out.size = static_cast<uint32_t>(header + length);
  out.payload = m_code.subspan(m_pos + header, length);
  // When decoding fails, m_pos stays on the failing record, whose offset the error message names.
  if (!decodePayload(out)) return false;
  m_pos += out.size;
  return true;
}

bool ActionDecoder::decodePayload(Action& out) {
  // The reader sees only this record's payload, so no field can read past the record. setField
  // names the field that later error text blames.
  format::ByteReader in(out.payload);
  const char* bodyError = nullptr;
  switch (out.code()) {
    case ActionCode::GotoFrame:
      in.setField("frame");
      out.data = GotoFrameData{in.u16()};
      break;
    case ActionCode::GetURL: {
      GetUrlData d;
      in.setField("url");
      d.url = in.cString();
      in.setField("target");
      d.target = in.cString();
      out.data = d;
      break;
    }
    case ActionCode::WaitForFrame: {
      WaitForFrameData d;
      in.setField("frame");
      d.frame = in.u16();
      in.setField("skip count");
      d.skipCount = in.u8();
      out.data = d;
      break;
    }
    case ActionCode::SetTarget:
      in.setField("target");
      out.data = SetTargetData{in.cString()};
      break;
    case ActionCode::GoToLabel:
      in.setField("label");
      out.data = GoToLabelData{in.cString()};
      break;
    case ActionCode::WaitForFrame2:
      in.setField("skip count");
      out.data = WaitForFrame2Data{in.u8()};
      break;
    case ActionCode::Push: {
      PushData d;
      // Values are read until the payload is used up. A value that fails to read is not appended,
      // and the error is reported after the switch.
      while (in.ok() && !in.atEnd()) {
        PushValue v;
        in.setField("value type");
        uint8_t type = in.u8();
        // Only types 0 to 9 have a PushValue::Type. Any other value stops decoding the payload.
        if (type > 9) {
          in.fail("unknown push value type");
          break;
        }
        v.type = static_cast<PushValue::Type>(type);
        in.setField("value");
        switch (v.type) {
          case PushValue::Type::String: v.string = in.cString(); break;
          case PushValue::Type::Float: v.number = in.f32(); break;
          case PushValue::Type::Null:
          case PushValue::Type::Undefined: break;
          case PushValue::Type::Register: v.index = in.u8(); break;
          // Any nonzero byte becomes 1, so a boolean stays 0 or 1.
          case PushValue::Type::Boolean: v.index = in.u8() != 0; break;
          case PushValue::Type::Double: v.number = in.f64Swapped(); break;
          case PushValue::Type::Integer: v.number = in.s32(); break;
          case PushValue::Type::Constant8: v.index = in.u8(); break;
          case PushValue::Type::Constant16: v.index = in.u16(); break;
        }
        if (in.ok()) d.values.push_back(v);
      }
      out.data = std::move(d);
      break;
    }
    case ActionCode::Jump:
    case ActionCode::If:
      in.setField("branch offset");
      out.data = BranchData{in.s16()};
      break;
    case ActionCode::GetURL2: {
      in.setField("flags");
      uint8_t flags = in.u8();
      GetUrl2Data d;
      // Flash's compilers put the method in the low bits and the two
      // flags in the high ones (loadVariables 0x80, a sprite target 0x40):
      // loadVariablesNum writes 0x80 and clip.loadVariables 0xC0.
      d.sendVarsMethod = flags & 0x03;
      d.loadTarget = (flags & 0x40) != 0;
      d.loadVariables = (flags & 0x80) != 0;
      out.data = d;
      break;
    }
    case ActionCode::GotoFrame2: {
      in.setField("flags");
      uint8_t flags = in.u8();
      GotoFrame2Data d;
      d.play = (flags & 0x01) != 0;
      // The scene bias field is present only when flag bit 0x02 is set. Otherwise it stays 0.
      if (flags & 0x02) {
        in.setField("scene bias");
        d.sceneBias = in.u16();
      }
      out.data = d;
      break;
    }
    case ActionCode::StoreRegister:
      in.setField("register");
      out.data = StoreRegisterData{in.u8()};
      break;
    case ActionCode::ConstantPool: {
      ConstantPoolData d;
      in.setField("count");
      uint16_t count = in.u16();
      // Each constant takes at least its NUL: check before reserving.
      if (!in.canHold(count, 1)) {
        in.fail("more constants than the payload can hold");
        break;
      }
      d.constants.reserve(count);
      in.setField("constant");
      for (uint16_t i = 0; i < count && in.ok(); ++i) d.constants.push_back(in.cString());
      out.data = std::move(d);
      break;
    }
    case ActionCode::StrictMode:
      in.setField("mode");
      out.data = StrictModeData{in.u8()};
      break;
    case ActionCode::DefineFunction:
    case ActionCode::DefineFunction2: {
      DefineFunctionData d;
      // Both codes share this path. Only DefineFunction2 carries a register count, two flag bytes,
      // and a register byte before each parameter name.
      d.version2 = out.code() == ActionCode::DefineFunction2;
      in.setField("name");
      d.name = in.cString();
      in.setField("parameter count");
      uint16_t count = in.u16();
      if (d.version2) {
        in.setField("register count");
        d.registerCount = in.u8();
        in.setField("flags");
        uint8_t low = in.u8();
        uint8_t high = in.u8();
        // The first flag byte goes in the low bits, matching the Flag constants.
        d.flags = static_cast<uint16_t>(low | (high << 8));
      }
      // A DefineFunction2 parameter needs at least its register byte and the name's NUL, so 2
      // bytes each; a DefineFunction parameter needs 1.
      if (!in.canHold(count, d.version2 ? 2 : 1)) {
        in.fail("more parameters than the payload can hold");
        break;
      }
      d.params.reserve(count);
      in.setField("parameter");
      for (uint16_t i = 0; i < count && in.ok(); ++i) {
        FunctionParam p;
        if (d.version2) p.reg = in.u8();
        p.name = in.cString();
        d.params.push_back(p);
      }
      in.setField("code size");
      d.codeSize = in.u16();
      // The body check runs only if the fields read cleanly, so a field error is reported in its
      // place.
      if (in.ok() && !fitsAfter(out, m_code.size(), d.codeSize))
        bodyError = "the function body runs past the block";
      out.data = std::move(d);
      break;
    }
    case ActionCode::With: {
      in.setField("size");
      WithData d{in.u16()};
      if (in.ok() && !fitsAfter(out, m_code.size(), d.size))
        bodyError = "the With block runs past the block";
      out.data = d;
      break;
    }
    case ActionCode::Try: {
      TryData d;
      in.setField("flags");
      uint8_t flags = in.u8();
      // In the Try flags byte, bit 0x01 means a catch block, 0x02 a finally block, and 0x04 that
      // the caught value goes to a register rather than a named variable.
      d.catchInRegister = (flags & 0x04) != 0;
      d.hasFinally = (flags & 0x02) != 0;
      d.hasCatch = (flags & 0x01) != 0;
      in.setField("try size");
      d.trySize = in.u16();
      in.setField("catch size");
      d.catchSize = in.u16();
      in.setField("finally size");
      d.finallySize = in.u16();
      in.setField("catch name");
      if (d.catchInRegister) {
        d.catchRegister = in.u8();
      } else {
        d.catchName = in.cString();
      }
      // The three sizes are added as size_t, so their sum (up to 196605) cannot wrap around 16
      // bits.
      if (in.ok() && !fitsAfter(out, m_code.size(),
                                size_t(d.trySize) + d.catchSize + d.finallySize))
        bodyError = "the try, catch and finally blocks run past the block";
      out.data = d;
      break;
    }
    // These records keep a monostate variant. next still moves past their whole length, so unknown
    // payload codes are skipped without error.
    default:
      // Actions without a payload, and unknown codes whose payload is
      // skipped by its length.
      break;
  }
  // Reader errors are checked before bodyError, so a bad field takes precedence over a body that
  // runs past the block.
  if (in.failed()) {
    std::string what = std::string("bad ") + in.errorField() + ": " + in.error();
    m_error = formatError(out, what.c_str());
    return false;
  }
  if (bodyError) {
    m_error = formatError(out, bodyError);
    return false;
  }
  return true;
}

std::vector<Action> decodeActions(std::span<const uint8_t> code, std::string* error) {
  std::vector<Action> actions;
  ActionDecoder decoder(code);
  // One Action object is reused: next resets it at the start of each call, and each good record is
  // moved into the list.
  Action action;
  while (decoder.next(action)) actions.push_back(std::move(action));
  // The error is read after the loop ends, so the caller gets both the actions decoded before a
  // failure and the failure's message.
  if (error) *error = decoder.error();
  return actions;
}

}  // namespace engine::script
