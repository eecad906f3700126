/*
 * Builds one disassembly line for a decoded action. describeAction writes the name that actionName
 * gives, or "Unknown(0xNN)" for a code it does not know. It then visits the action's payload
 * variant with Describer, whose overload for each payload type appends that type's operands to the
 * same string. The monostate alternative, which has no payload, adds nothing, so the line is the
 * name alone.
 */
#include "engine/script/Action.h"

#include <cstdio>

namespace engine::script {

namespace {

// Wraps text in single quotes and puts a backslash before each quote and backslash. Newlines
// become \n; other control bytes are copied unchanged. For example, it's becomes 'it\'s'.
void appendQuoted(std::string& out, std::string_view text) {
  out += '\'';
  for (char c : text) {
    if (c == '\'' || c == '\\') out += '\\';
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    out += c;
  }
  out += '\'';
}

void appendNumber(std::string& out, double value) {
  char buffer[32];
  // %.17g prints enough digits to read the same double back: 1.5 stays "1.5" and 0.1 prints as
  // "0.10000000000000001".
  std::snprintf(buffer, sizeof buffer, "%.17g", value);
  out += buffer;
}

void appendUnsigned(std::string& out, unsigned value) { out += std::to_string(value); }

// Appends to the caller's string by reference. Every overload except the one for monostate starts
// its operands with a space or a " key=" prefix.
struct Describer {
  std::string& out;

  void operator()(const std::monostate&) {}
  void operator()(const GotoFrameData& d) { out += ' '; appendUnsigned(out, d.frame); }
  void operator()(const GetUrlData& d) {
    out += ' ';
    appendQuoted(out, d.url);
    out += ' ';
    appendQuoted(out, d.target);
  }
  void operator()(const WaitForFrameData& d) {
    out += ' ';
    appendUnsigned(out, d.frame);
    out += " skip=";
    appendUnsigned(out, d.skipCount);
  }
  void operator()(const SetTargetData& d) { out += ' '; appendQuoted(out, d.target); }
  void operator()(const GoToLabelData& d) { out += ' '; appendQuoted(out, d.label); }
  void operator()(const WaitForFrame2Data& d) { out += " skip="; appendUnsigned(out, d.skipCount); }
  void operator()(const PushData& d) {
    for (const PushValue& v : d.values) {
      out += ' ';
      // Each push value is tagged by kind: "int:" for integers, "r:" for registers and "c:" for
      // constant-pool indexes. Strings are quoted, and floats and doubles print alike.
      switch (v.type) {
        case PushValue::Type::String: appendQuoted(out, v.string); break;
        case PushValue::Type::Float:
        case PushValue::Type::Double: appendNumber(out, v.number); break;
        case PushValue::Type::Integer: out += "int:"; appendNumber(out, v.number); break;
        case PushValue::Type::Null: out += "null"; break;
        case PushValue::Type::Undefined: out += "undefined"; break;
        case PushValue::Type::Register: out += "r:"; appendUnsigned(out, v.index); break;
        // The decoder stores a boolean as 0 or 1 in index.
        case PushValue::Type::Boolean: out += v.index ? "true" : "false"; break;
        case PushValue::Type::Constant8:
        case PushValue::Type::Constant16: out += "c:"; appendUnsigned(out, v.index); break;
      }
    }
  }
  // The offset is signed, so a backward jump prints as a negative number.
  void operator()(const BranchData& d) { out += ' '; out += std::to_string(d.offset); }
  void operator()(const GetUrl2Data& d) {
    static const char* const kMethods[] = {"none", "GET", "POST", "3"};
    out += " method=";
    // Masking with 3 keeps any method byte inside the four-entry table; the unassigned value 3
    // prints as "3".
    out += kMethods[d.sendVarsMethod & 3];
    if (d.loadTarget) out += " target";
    if (d.loadVariables) out += " variables";
  }
  void operator()(const GotoFrame2Data& d) {
    out += d.play ? " play" : " stop";
    // A bias of 0 is what the decoder leaves when the record has none, so it is not printed.
    if (d.sceneBias) {
      out += " bias=";
      appendUnsigned(out, d.sceneBias);
    }
  }
  void operator()(const StoreRegisterData& d) { out += " r:"; appendUnsigned(out, d.reg); }
  void operator()(const ConstantPoolData& d) {
    for (size_t i = 0; i < d.constants.size(); ++i) {
      out += ' ';
      appendUnsigned(out, unsigned(i));
      out += ':';
      // Each constant is printed as index:'text', for example 0:'x', in the pool's own order.
      appendQuoted(out, d.constants[i]);
    }
  }
  void operator()(const StrictModeData& d) { out += ' '; appendUnsigned(out, d.mode); }
  void operator()(const DefineFunctionData& d) {
    out += ' ';
    appendQuoted(out, d.name);
    out += " (";
    for (size_t i = 0; i < d.params.size(); ++i) {
      if (i) out += ", ";
      // Parameters passed in a register print as r:N=name. Register 0 means by name, so only the
      // name prints.
      if (d.params[i].reg) {
        out += "r:";
        appendUnsigned(out, d.params[i].reg);
        out += '=';
      }
      out += d.params[i].name;
    }
    out += ")";
    // Register count and flags exist only for DefineFunction2. The flags print as four hex digits.
    if (d.version2) {
      out += " registers=";
      appendUnsigned(out, d.registerCount);
      char flags[16];
      std::snprintf(flags, sizeof flags, " flags=0x%04X", unsigned(d.flags));
      out += flags;
    }
    out += " size=";
    appendUnsigned(out, d.codeSize);
  }
  void operator()(const WithData& d) { out += " size="; appendUnsigned(out, d.size); }
  void operator()(const TryData& d) {
    out += " try=";
    appendUnsigned(out, d.trySize);
    if (d.hasCatch) {
      out += " catch=";
      appendUnsigned(out, d.catchSize);
      // The catch variable is either a register or a name. The name is printed bare, without
      // quotes.
      out += d.catchInRegister ? " r:" + std::to_string(d.catchRegister)
                               : " " + std::string(d.catchName);
    }
    if (d.hasFinally) {
      out += " finally=";
      appendUnsigned(out, d.finallySize);
    }
  }
};

}  // namespace

std::string describeAction(const Action& action) {
  std::string out;
  // Whether a code is known depends only on actionName. Its null return picks the Unknown form.
  if (const char* name = actionName(action.code())) {
    out = name;
  } else {
    // "Unknown(0xFF)" plus its terminator fits well within 24 bytes.
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "Unknown(0x%02X)", unsigned(action.opcode));
    out = buffer;
  }
  std::visit(Describer{out}, action.data);
  return out;
}

}  // namespace engine::script
