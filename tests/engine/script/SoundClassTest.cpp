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
};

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

}  // namespace
