#include "engine/script/ActionDecoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine::script {
namespace {

struct DecodeCase {
  const char* name;
  std::vector<uint8_t> bytes;  // one record
  std::string expected;        // describeAction of it
};

// One record of each payload family, with the values that are easy to get
// wrong: byte order of doubles, signed branch offsets, optional fields.
const DecodeCase kDecodeCases[] = {
    {"no payload", {0x07}, "Stop"},
    {"goto frame", {0x81, 2, 0, 0x34, 0x12}, "GotoFrame 4660"},
    {"get url", {0x83, 6, 0, 'a', 0, '_', 't', 'p', 0}, "GetURL 'a' '_tp'"},
    {"wait for frame", {0x8A, 3, 0, 5, 0, 2}, "WaitForFrame 5 skip=2"},
    {"set target", {0x8B, 3, 0, '/', 'a', 0}, "SetTarget '/a'"},
    {"go to label", {0x8C, 2, 0, 'x', 0}, "GoToLabel 'x'"},
    {"wait for frame 2", {0x8D, 1, 0, 7}, "WaitForFrame2 skip=7"},
    {"push every type",
     {0x96, 34, 0,
      0, 'h', 'i', 0,                  // string
      1, 0x00, 0x00, 0xC0, 0x3F,      // float 1.5
      2, 3,                           // null, undefined
      4, 3,                           // register 3
      5, 1,                           // true
      6, 0x00, 0x00, 0x04, 0x40, 0, 0, 0, 0,  // double 2.5, high word first
      7, 0xFE, 0xFF, 0xFF, 0xFF,      // int -2
      8, 9,                           // constant 9
      9, 0x2C, 0x01},                 // constant 300
     "Push 'hi' 1.5 null undefined r:3 true 2.5 int:-2 c:9 c:300"},
    {"jump back", {0x99, 2, 0, 0xFB, 0xFF}, "Jump -5"},
    {"if", {0x9D, 2, 0, 4, 0}, "If 4"},
    {"get url 2", {0x9A, 1, 0, 0x42}, "GetURL2 method=POST target"},
      {"load variables", {0x9A, 1, 0, 0xC0}, "GetURL2 method=none target variables"},
    {"goto frame 2 with bias", {0x9F, 3, 0, 3, 2, 0}, "GotoFrame2 play bias=2"},
    {"goto frame 2 plain", {0x9F, 1, 0, 0}, "GotoFrame2 stop"},
    {"store register", {0x87, 1, 0, 2}, "StoreRegister r:2"},
    {"constant pool", {0x88, 6, 0, 2, 0, 'a', 0, 'b', 0}, "ConstantPool 0:'a' 1:'b'"},
    {"define function",
     {0x9B, 8, 0, 'f', 0, 1, 0, 'x', 0, 0, 0},
     "DefineFunction 'f' (x) size=0"},
    {"define function 2",
     {0x8E, 15, 0, 'g', 0, 2, 0, 4, 0x05, 0x01, 1, 'a', 0, 0, 'b', 0, 0, 0},
     "DefineFunction2 'g' (r:1=a, b) registers=4 flags=0x0105 size=0"},
    {"with", {0x94, 2, 0, 0, 0}, "With size=0"},
    {"try with named catch",
     {0x8F, 9, 0, 0x03, 0, 0, 0, 0, 0, 0, 'e', 0},
     "Try try=0 catch=0 e finally=0"},
    {"try with register catch", {0x8F, 8, 0, 0x05, 0, 0, 0, 0, 0, 0, 7}, "Try try=0 catch=0 r:7"},
    {"unknown with payload", {0xF0, 2, 0, 1, 2}, "Unknown(0xF0)"},
    {"unknown single byte", {0x7F}, "Unknown(0x7F)"},
};

TEST(ActionDecoder, DecodesEachPayloadFamily) {
  for (const DecodeCase& c : kDecodeCases) {
    SCOPED_TRACE(c.name);
    std::string error;
    std::vector<Action> actions = decodeActions(c.bytes, &error);
    EXPECT_EQ(error, "");
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(describeAction(actions[0]), c.expected);
    EXPECT_EQ(actions[0].size, c.bytes.size());
  }
}

TEST(ActionDecoder, StopsAtEndActionAndKeepsOffsets) {
  std::vector<uint8_t> bytes = {0x06, 0x81, 2, 0, 1, 0, 0x00, 0x07};
  std::string error = "unset";
  std::vector<Action> actions = decodeActions(bytes, &error);
  EXPECT_EQ(error, "");
  ASSERT_EQ(actions.size(), 2u);  // the Stop after End is not part of the block
  EXPECT_EQ(actions[1].offset, 1u);
  EXPECT_EQ(actions[1].end(), 6u);
}

struct BrokenCase {
  const char* name;
  std::vector<uint8_t> bytes;
  const char* errorPart;
  size_t validBefore;  // records decoded before the broken one
};

const BrokenCase kBrokenCases[] = {
    {"length past block", {0x07, 0x96, 9, 0, 0, 'a'}, "Push at offset 1: the payload runs past", 1},
    {"length cut off", {0x81, 2}, "the payload length runs past", 0},
    {"string without NUL", {0x8C, 2, 0, 'a', 'b'}, "GoToLabel at offset 0: bad label", 0},
    {"push type out of range", {0x96, 2, 0, 10, 0}, "unknown push value type", 0},
    {"push double cut short", {0x96, 5, 0, 6, 0, 0, 0, 0}, "bad value", 0},
    {"goto frame short", {0x81, 1, 0, 3}, "GotoFrame at offset 0: bad frame", 0},
    {"pool count beyond payload", {0x88, 4, 0, 0xFF, 0xFF, 'a', 0}, "more constants", 0},
    {"function body past block", {0x9B, 5, 0, 0, 0, 0, 9, 0}, "function body runs past", 0},
    {"function2 params beyond payload", {0x8E, 7, 0, 0, 0x10, 0, 0, 0, 0, 0}, "more parameters", 0},
    {"with body past block", {0x94, 2, 0, 1, 0}, "With block runs past", 0},
    {"try blocks past block", {0x8F, 8, 0, 4, 1, 0, 1, 0, 1, 0, 0}, "try, catch and finally", 0},
    {"goto frame 2 bias missing", {0x9F, 1, 0, 2}, "bad scene bias", 0},
};

TEST(ActionDecoder, BrokenRecordsStopWithAClearError) {
  for (const BrokenCase& c : kBrokenCases) {
    SCOPED_TRACE(c.name);
    std::string error;
    std::vector<Action> actions = decodeActions(c.bytes, &error);
    EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
    EXPECT_EQ(actions.size(), c.validBefore);
  }
}

TEST(ActionDecoder, EveryTruncationOfAValidBlockIsHandled) {
  // Cutting a block anywhere must give either fewer records or an error,
  // never a read past the cut.
  std::vector<uint8_t> block = {0x88, 6, 0, 2, 0, 'a', 0, 'b', 0, 0x96, 11, 0, 8, 1,
                                6, 0, 0, 0, 0, 0, 0, 0, 0, 0x26, 0x9F, 3, 0, 2, 1, 0, 0x00};
  for (size_t cut = 0; cut <= block.size(); ++cut) {
    std::vector<uint8_t> part(block.begin(), block.begin() + long(cut));
    std::string error;
    std::vector<Action> actions = decodeActions(part, &error);
    for (const Action& a : actions) EXPECT_LE(a.end(), cut);
  }
}

}  // namespace
}  // namespace engine::script
