#include "tests/engine/support/LackingMovies.h"

#include "tests/engine/support/ActionBuilder.h"
#include "tests/engine/support/SwfWriter.h"

namespace engine::test {

std::vector<uint8_t> actionScript3Movie() {
  SwfWriter swf;
  swf.frameRate(10);
  // FileAttributes: the ActionScript 3 flag (0x08) only.
  swf.root().tag(69, {0x08, 0, 0, 0});
  // DoABC: flags, an empty name, then bytes standing for the code.
  swf.root().tag(82, {1, 0, 0, 0, 0, 0x10, 0x00, 0x2E, 0x00}).showFrame().showFrame();
  return swf.bytes();
}

std::vector<uint8_t> videoMovie() {
  SwfWriter swf;
  swf.frameRate(10);
  // DefineVideoStream: id 1, 2 frames, 160 x 120, no flags, codec 2.
  swf.defineRaw(60, {1, 0, 2, 0, 160, 0, 120, 0, 0, 2});
  // VideoFrame: stream 1, frame number, a byte of data.
  swf.root().place(1, 1).tag(61, {1, 0, 0, 0, 0}).showFrame();
  swf.root().tag(61, {1, 0, 1, 0, 0}).showFrame();
  return swf.bytes();
}

std::vector<uint8_t> lackingMethodMovie() {
  ActionBuilder code;
  code.pushInt(0).pushString("this").op(0x1C).pushString("attachBitmap").op(0x52).op(0x17);  // this.attachBitmap()
  code.pushInt(0).op(0x2D).op(0x17);                                                        // fscommand2()
  code.pushString("GlowFilter").op(0x1C).op(0x17);                                          // GlowFilter
  SwfWriter swf;
  swf.frameRate(10);
  swf.root().actions(code.end()).showFrame().actions(code).showFrame();
  return swf.bytes();
}

std::vector<uint8_t> cutMovie() {
  SwfWriter swf;
  swf.frameRate(10);
  swf.root().trace("one").showFrame().trace("two").showFrame().trace("three").showFrame().showFrame();
  std::vector<uint8_t> bytes = swf.bytes();
  bytes.resize(bytes.size() - 10);
  return bytes;
}

}  // namespace engine::test
