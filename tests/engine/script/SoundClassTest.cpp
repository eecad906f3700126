#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/script/Machine.h"
#include "tests/engine/support/FakeScriptHost.h"

using namespace engine::script;

namespace {

// Keeps sound settings per clip id (0: the whole movie) for live clips, and
// exports one sound, "loop", of 1071 ms.
class SoundHost : public engine::test::FakeScriptHost {
public:
  std::map<uint32_t, SoundTerms> settings;
  ClipRef mainClip() override { return {1}; }
  std::optional<SoundTerms> soundTerms(ClipRef c) override {
    if (c && !exists(c)) return std::nullopt;
    return settings[c.id];
  }
  void setSoundTerms(ClipRef c, const SoundTerms& t) override {
    if (!c || exists(c)) settings[c.id] = t;
  }
  std::optional<double> exportedSoundDuration(std::string_view name) override {
    return name == "loop" ? std::optional(1071.0) : std::nullopt;
  }
  // One sound file, "a.mp3", of 500 ms.
  std::optional<double> loadedSoundDuration(std::string_view url) override {
    return url == "a.mp3" ? std::optional(500.0) : std::nullopt;
  }
};

// onSoundComplete and onLoad as a script would write them: they count
// their calls (and keep onLoad's argument) on the Sound.
Value countEnd(NativeCall& call) {
  Machine& m = call.machine;
  m.set(call.thisValue, m.intern("ended"), Value::number(m.toNumber(m.get(call.thisValue, m.intern("ended"))) + 1));
  return Value();
}
Value keepLoad(NativeCall& call) {
  call.machine.set(call.thisValue, call.machine.intern("loadedWith"), call.arg(0));
  return Value();
}

class SoundTest : public ::testing::Test {
protected:
  SoundHost host;
  Machine m{host, 8};

  Value sound(std::vector<Value> args = {}) { return m.construct(m.get(m.global(), "Sound"), args); }
  Value call(const Value& object, const char* method, std::vector<Value> args = {}) {
    return m.callMethod(object, m.intern(method), args);
  }
  std::string text(const Value& value) { return m.toStdString(value); }
};

TEST_F(SoundTest, SettingsBelongToTheClipAndVanishWithIt) {
  Value clip = Value::object(m.clipObject({2}));
  Value first = sound({clip});
  Value second = sound({Value::string("a")});
  Value global = sound();
  call(first, "setVolume", {Value::number(50)});
  EXPECT_EQ(text(call(second, "getVolume")), "50");
  EXPECT_EQ(text(call(global, "getVolume")), "100");
  EXPECT_EQ(host.settings[2].volume, 50);

  host.clips.erase(2);
  EXPECT_TRUE(call(first, "getVolume").isUndefined());
  EXPECT_TRUE(call(first, "getTransform").isUndefined());
  // A method of Sound called on an object no Sound made finds nothing.
  EXPECT_TRUE(m.call(m.get(m.get(m.get(m.global(), "Sound"), m.intern("prototype")), m.intern("getVolume")),
                     Value::object(m.newObject()), {})
                  .isUndefined());
}

TEST_F(SoundTest, PanTurnsDownTheFarChannel) {
  Value s = sound();
  struct Case {
    double pan, ll, rr;
  } cases[] = {{0, 100, 100}, {30, 70, 100}, {-40, 100, 60}, {100, 0, 100}};
  for (const Case& c : cases) {
    call(s, "setPan", {Value::number(c.pan)});
    EXPECT_EQ(host.settings[0].ll, c.ll) << c.pan;
    EXPECT_EQ(host.settings[0].rr, c.rr) << c.pan;
    EXPECT_EQ(m.toNumber(call(s, "getPan")), c.pan);
  }
  Object* partial = m.newObject();
  m.set(partial, "lr", Value::number(25));
  call(s, "setTransform", {Value::object(partial)});
  Value t = call(s, "getTransform");
  EXPECT_EQ(text(m.get(t, m.intern("lr"))), "25");
  EXPECT_EQ(text(m.get(t, m.intern("ll"))), "0");  // kept from the last pan
}

TEST_F(SoundTest, AttachSoundTakesTheExportedDurationWhenTheTargetExists) {
  Value s = sound({Value::string("a")});
  EXPECT_TRUE(call(s, "getDuration").isUndefined());
  call(s, "attachSound", {Value::string("missing")});
  EXPECT_TRUE(m.get(s, m.intern("duration")).isUndefined());
  call(s, "attachSound", {Value::string("loop")});
  EXPECT_EQ(text(m.get(s, m.intern("duration"))), "1071");
  EXPECT_EQ(text(call(s, "getPosition")), "0");

  Value lost = sound({Value::string("nowhere")});
  call(lost, "attachSound", {Value::string("loop")});
  EXPECT_TRUE(call(lost, "getDuration").isUndefined());
}

// Each start is a play of its own that ends with onSoundComplete after
// the sound's length, less the offset, times the loops; stop and a new
// load end them all.
TEST_F(SoundTest, PlaysOfALoadedSoundEndAfterItsLength) {
  Value s = sound();
  m.set(s, m.intern("ended"), Value::number(0));
  m.set(s, m.intern("onSoundComplete"), Value::object(m.newNative(countEnd)));
  m.set(s, m.intern("onLoad"), Value::object(m.newNative(keepLoad)));
  auto ended = [&] { return text(m.get(s, m.intern("ended"))); };

  call(s, "loadSound", {Value::string("a.mp3"), Value::boolean(false)});
  EXPECT_EQ(text(m.get(s, m.intern("duration"))), "500");
  m.advanceTimers(1);
  EXPECT_EQ(text(m.get(s, m.intern("loadedWith"))), "true");

  call(s, "start");
  call(s, "start", {Value::number(0.25)});
  call(s, "start", {Value::number(0), Value::number(3)});
  m.advanceTimers(249);
  EXPECT_EQ(ended(), "0");
  m.advanceTimers(1);
  EXPECT_EQ(ended(), "1");  // the one started 0.25 s in
  m.advanceTimers(250);
  EXPECT_EQ(ended(), "2");
  m.advanceTimers(1000);
  EXPECT_EQ(ended(), "3");  // three loops

  call(s, "start");
  call(s, "stop");
  call(s, "start");
  call(s, "loadSound", {Value::string("a.mp3"), Value::boolean(true)});  // streams: plays at once
  m.advanceTimers(2000);
  EXPECT_EQ(ended(), "4");

  call(s, "loadSound", {Value::string("missing.mp3")});
  m.advanceTimers(1);
  EXPECT_EQ(text(m.get(s, m.intern("loadedWith"))), "false");
  call(s, "start");
  m.advanceTimers(2000);
  EXPECT_EQ(ended(), "4");
}

}  // namespace
