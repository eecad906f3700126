#pragma once

#include <cstdint>

namespace engine::script {

// The opcodes of the AVM1 action stream, SWF 3 to 10. Codes of 0x80 and
// above carry a 16-bit payload length; the ones below are a single byte.
enum class ActionCode : uint8_t {
  End = 0x00,
  // SWF 3
  NextFrame = 0x04,
  PrevFrame = 0x05,
  Play = 0x06,
  Stop = 0x07,
  ToggleQuality = 0x08,
  StopSounds = 0x09,
  // SWF 4
  Add = 0x0A,
  Subtract = 0x0B,
  Multiply = 0x0C,
  Divide = 0x0D,
  Equals = 0x0E,
  Less = 0x0F,
  And = 0x10,
  Or = 0x11,
  Not = 0x12,
  StringEquals = 0x13,
  StringLength = 0x14,
  StringExtract = 0x15,
  Pop = 0x17,
  ToInteger = 0x18,
  GetVariable = 0x1C,
  SetVariable = 0x1D,
  SetTarget2 = 0x20,
  StringAdd = 0x21,
  GetProperty = 0x22,
  SetProperty = 0x23,
  CloneSprite = 0x24,
  RemoveSprite = 0x25,
  Trace = 0x26,
  StartDrag = 0x27,
  EndDrag = 0x28,
  StringLess = 0x29,
  // SWF 7
  Throw = 0x2A,
  CastOp = 0x2B,
  ImplementsOp = 0x2C,
  // Flash Lite
  FSCommand2 = 0x2D,
  // SWF 4
  RandomNumber = 0x30,
  MBStringLength = 0x31,
  CharToAscii = 0x32,
  AsciiToChar = 0x33,
  GetTime = 0x34,
  MBStringExtract = 0x35,
  MBCharToAscii = 0x36,
  MBAsciiToChar = 0x37,
  // SWF 5
  Delete = 0x3A,
  Delete2 = 0x3B,
  DefineLocal = 0x3C,
  CallFunction = 0x3D,
  Return = 0x3E,
  Modulo = 0x3F,
  NewObject = 0x40,
  DefineLocal2 = 0x41,
  InitArray = 0x42,
  InitObject = 0x43,
  TypeOf = 0x44,
  TargetPath = 0x45,
  Enumerate = 0x46,
  Add2 = 0x47,
  Less2 = 0x48,
  Equals2 = 0x49,
  ToNumber = 0x4A,
  ToString = 0x4B,
  PushDuplicate = 0x4C,
  StackSwap = 0x4D,
  GetMember = 0x4E,
  SetMember = 0x4F,
  Increment = 0x50,
  Decrement = 0x51,
  CallMethod = 0x52,
  NewMethod = 0x53,
  // SWF 6
  InstanceOf = 0x54,
  Enumerate2 = 0x55,
  // SWF 5
  BitAnd = 0x60,
  BitOr = 0x61,
  BitXor = 0x62,
  BitLShift = 0x63,
  BitRShift = 0x64,
  BitURShift = 0x65,
  // SWF 6
  StrictEquals = 0x66,
  Greater = 0x67,
  StringGreater = 0x68,
  // SWF 7
  Extends = 0x69,
  // Actions with a payload.
  GotoFrame = 0x81,       // SWF 3
  GetURL = 0x83,          // SWF 3
  StoreRegister = 0x87,   // SWF 5
  ConstantPool = 0x88,    // SWF 5
  StrictMode = 0x89,      // SWF 5 (written by some compilers, no effect)
  WaitForFrame = 0x8A,    // SWF 3
  SetTarget = 0x8B,       // SWF 3
  GoToLabel = 0x8C,       // SWF 3
  WaitForFrame2 = 0x8D,   // SWF 4
  DefineFunction2 = 0x8E, // SWF 7
  Try = 0x8F,             // SWF 7
  With = 0x94,            // SWF 5
  Push = 0x96,            // SWF 4
  Jump = 0x99,            // SWF 4
  GetURL2 = 0x9A,         // SWF 4
  DefineFunction = 0x9B,  // SWF 5
  If = 0x9D,              // SWF 4
  Call = 0x9E,            // SWF 4
  GotoFrame2 = 0x9F,      // SWF 4
};

// The action's name as written in disassembly ("GotoFrame2"), or nullptr
// for a code this engine does not know.
const char* actionName(ActionCode code);

// True when the code is one the engine knows; unknown codes are skipped.
bool isKnownAction(uint8_t code);

// True when actions of this code are followed by a 16-bit payload length.
constexpr bool hasPayload(uint8_t code) { return code >= 0x80; }

}  // namespace engine::script
