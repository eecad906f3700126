#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/script/ActionCode.h"

namespace engine::script {

// One decoded action record. Strings and payloads are views into the code
// block the action was decoded from, which must outlive the record.

// A value of an ActionPush record.
struct PushValue {
  enum class Type : uint8_t {
    String = 0,
    Float = 1,
    Null = 2,
    Undefined = 3,
    Register = 4,
    Boolean = 5,
    Double = 6,
    Integer = 7,
    Constant8 = 8,
    Constant16 = 9,
  };
  Type type = Type::Undefined;
  std::string_view string;  // String
  double number = 0;        // Float, Double, Integer
  uint16_t index = 0;       // Register, Constant8/16; Boolean (0 or 1)
};

struct GotoFrameData { uint16_t frame = 0; };
struct GetUrlData { std::string_view url, target; };
struct WaitForFrameData { uint16_t frame = 0; uint8_t skipCount = 0; };
struct SetTargetData { std::string_view target; };
struct GoToLabelData { std::string_view label; };
struct WaitForFrame2Data { uint8_t skipCount = 0; };
struct PushData { std::vector<PushValue> values; };
// Jump and If: the offset is relative to the end of this action.
struct BranchData { int16_t offset = 0; };
struct GetUrl2Data {
  uint8_t sendVarsMethod = 0;  // 0 none, 1 GET, 2 POST
  bool loadTarget = false;     // target is a sprite path, not a window
  bool loadVariables = false;
};
struct GotoFrame2Data {
  bool play = false;
  uint16_t sceneBias = 0;  // 0 when the record has none
};
struct StoreRegisterData { uint8_t reg = 0; };
struct ConstantPoolData { std::vector<std::string_view> constants; };
struct StrictModeData { uint8_t mode = 0; };

struct FunctionParam {
  uint8_t reg = 0;  // 0: passed by name, not in a register
  std::string_view name;
};

// DefineFunction and DefineFunction2. The body is the codeSize bytes that
// follow the record in the same block.
struct DefineFunctionData {
  // Flags of DefineFunction2, as the two flag bytes read in file order:
  // the first byte in the low bits.
  enum Flag : uint16_t {
    PreloadThis = 0x0001,
    SuppressThis = 0x0002,
    PreloadArguments = 0x0004,
    SuppressArguments = 0x0008,
    PreloadSuper = 0x0010,
    SuppressSuper = 0x0020,
    PreloadRoot = 0x0040,
    PreloadParent = 0x0080,
    PreloadGlobal = 0x0100,
  };
  bool version2 = false;
  std::string_view name;
  std::vector<FunctionParam> params;
  uint8_t registerCount = 0;  // DefineFunction2 only
  uint16_t flags = 0;         // DefineFunction2 only
  uint16_t codeSize = 0;
};

// With: the block of size bytes that follows runs with the popped object
// on the scope chain.
struct WithData { uint16_t size = 0; };

// Try: the try, catch and finally blocks follow the record in that order.
struct TryData {
  bool catchInRegister = false;
  bool hasCatch = false;
  bool hasFinally = false;
  uint16_t trySize = 0;
  uint16_t catchSize = 0;
  uint16_t finallySize = 0;
  std::string_view catchName;  // when !catchInRegister
  uint8_t catchRegister = 0;   // when catchInRegister
};

struct Action {
  uint8_t opcode = 0;
  uint32_t offset = 0;  // of the opcode byte, within its block
  uint32_t size = 0;    // the whole record: opcode, length and payload
  std::span<const uint8_t> payload;
  std::variant<std::monostate, GotoFrameData, GetUrlData, WaitForFrameData,
               SetTargetData, GoToLabelData, WaitForFrame2Data, PushData,
               BranchData, GetUrl2Data, GotoFrame2Data, StoreRegisterData,
               ConstantPoolData, StrictModeData, DefineFunctionData, WithData,
               TryData>
      data;

  ActionCode code() const { return static_cast<ActionCode>(opcode); }
  uint32_t end() const { return offset + size; }
  template <typename T> const T& as() const { return std::get<T>(data); }
};

// One line of disassembly: "GotoFrame2 play bias=2", "Push 'a' 1.5 r:2".
std::string describeAction(const Action& action);

}  // namespace engine::script
