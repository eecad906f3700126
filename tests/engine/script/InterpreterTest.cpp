/*
 * Tests the bytecode Interpreter by running blocks assembled with ActionBuilder against FakeHost,
 * which records timeline calls, traces, warnings and unsupported names as strings. ScriptRun keeps
 * one host and one action budget and builds a fresh ActionContext and Interpreter on each exec.
 * Successive exec calls therefore share clip state, logs and whatever budget is left. The tests
 * cover targeting, frame jumps, trace formatting, branches and registers, runaway and malformed
 * code, try/catch/finally, getUrl, WaitForFrame and version-dependent comparison results.
 */
#include "engine/script/Interpreter.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/engine/support/ActionBuilder.h"

namespace engine::script {
namespace {

using test::ActionBuilder;

// Two clips, _level0 (id 1) and its child "a" (id 2), that log every
// timeline call the machine makes.
class FakeHost : public ScriptHost {
public:
  // frame and the label frames are 0-based; getProperty adds 1 for _currentframe.
  struct Clip {
    std::string name;
    uint32_t parent = 0;
    int frame = 0;
    int total = 10;
    int loaded = 10;
    std::map<std::string, int> labels;
    std::map<std::string, Value> variables;
  };
  static Clip clip(const char* name, uint32_t parent) {
    Clip c;
    c.name = name;
    c.parent = parent;
    return c;
  }
  // Clip 1 is the root with an empty name; clip 2 is its child "a".
  std::map<uint32_t, Clip> clips = {{1, clip("", 0)}, {2, clip("a", 1)}};
  std::vector<std::string> log;
  std::vector<std::string> traces;
  std::vector<std::string> warnings;

  // Unknown ids give nullptr, and the reading overrides below then answer 0 or an empty ClipRef.
  Clip* find(ClipRef c) {
    auto it = clips.find(c.id);
    return it == clips.end() ? nullptr : &it->second;
  }
  std::string id(ClipRef c) { return std::to_string(c.id); }

  void trace(std::string_view text) override { traces.emplace_back(text); }
  void getUrl(std::string_view url, std::string_view target, int method) override {
    log.push_back("url " + std::string(url) + " " + std::string(target) + " " +
                  std::to_string(method));
  }
  void play(ClipRef c) override { log.push_back("play " + id(c)); }
  void stop(ClipRef c) override { log.push_back("stop " + id(c)); }
  void nextFrame(ClipRef c) override { log.push_back("next " + id(c)); }
  void prevFrame(ClipRef c) override { log.push_back("prev " + id(c)); }
  void gotoFrame(ClipRef c, int frame, bool play) override {
    log.push_back("goto " + id(c) + ":" + std::to_string(frame) + (play ? " play" : " stop"));
  }
  // An unknown label returns false before anything is logged, so a missed label leaves no log
  // line.
  bool gotoLabel(ClipRef c, std::string_view label, bool play) override {
    int f = frameOfLabel(c, label);
    if (f < 0) return false;
    gotoFrame(c, f, play);
    return true;
  }
  int frameOfLabel(ClipRef c, std::string_view label) override {
    Clip* clip = find(c);
    if (!clip) return -1;
    auto it = clip->labels.find(std::string(label));
    return it == clip->labels.end() ? -1 : it->second;
  }
  int currentFrame(ClipRef c) override { return find(c) ? find(c)->frame : 0; }
  int totalFrames(ClipRef c) override { return find(c) ? find(c)->total : 0; }
  int framesLoaded(ClipRef c) override { return find(c) ? find(c)->loaded : 0; }
  bool exists(ClipRef c) override { return find(c) != nullptr; }
  ClipRef root(ClipRef) override { return {1}; }
  // Clip 1's parent is ClipRef{0}, which no entry in clips uses.
  ClipRef parent(ClipRef c) override { return find(c) ? ClipRef{find(c)->parent} : ClipRef{}; }
  // Scans every clip for one whose parent id and name both match; if none match, the result is an
  // empty ClipRef.
  ClipRef child(ClipRef c, std::string_view name) override {
    for (auto& [cid, clip] : clips)
      if (clip.parent == c.id && clip.name == name) return {cid};
    return {};
  }
  std::string targetPath(ClipRef c) override { return c.id == 1 ? "_level0" : "_level0.a"; }
  std::string slashPath(ClipRef c) override { return c.id == 1 ? "/" : "/a"; }
  std::optional<Value> getProperty(ClipRef c, std::string_view name) override {
    if (name == "_currentframe") return Value::number(currentFrame(c) + 1);
    if (name == "_name") return Value::string(find(c)->name);
    return std::nullopt;
  }
  // Only _x is accepted; writes to any other property report failure.
  bool setProperty(ClipRef, std::string_view name, const Value&) override {
    return name == "_x";
  }
  std::optional<Value> getVariable(ClipRef c, std::string_view name) override {
    Clip* clip = find(c);
    if (!clip) return std::nullopt;
    auto it = clip->variables.find(std::string(name));
    if (it == clip->variables.end()) return std::nullopt;
    return it->second;
  }
  void setVariable(ClipRef c, std::string_view name, Value value) override {
    if (Clip* clip = find(c)) clip->variables[std::string(name)] = std::move(value);
  }
  void warn(std::string_view message) override { warnings.emplace_back(message); }
  // Each unsupported feature's name is appended to missing.
  void unsupported(Missing, std::string_view name) override { missing.emplace_back(name); }
  std::vector<std::string> missing;
};

struct ScriptRun {
  FakeHost host;
  // Taken by reference by each ActionContext, so one exec that drains it leaves nothing for the
  // next.
  uint64_t budget = ScriptLimits::kActionBudgetPerFrame;
  Interpreter::Status status{};

  // Version 10 and the main timeline unless the caller says otherwise.
  ScriptRun& exec(const std::vector<uint8_t>& code, int version = 10, uint32_t clip = 1) {
    ActionContext ctx(host, version, ClipRef{clip}, budget);
    Interpreter machine;
    status = machine.run(ctx, code);
    return *this;
  }
};

// Every line ends in a newline, so an empty log joins to "".
std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\n";
  return out;
}

TEST(Interpreter, TimelineActionsAimAtTheCurrentTarget) {
  ScriptRun run;
  run.host.clips[2].labels["intro"] = 6;
  // "/a/.." goes to clip 2 and back up to its parent, clip 1.
  run.exec(ActionBuilder()
               .stop()
               .play()
               .nextFrame()
               .prevFrame()
               .gotoFrame(3)  // GotoFrame stops, as gotoAndStop
               .setTarget("a")
               .gotoLabel("intro")
               .gotoLabel("missing")  // no such label: nothing
               .stop()
               .setTarget("")  // back to the clip the code belongs to
               .stop()
               .setTarget("/a/..")
               .play()
               .end()
               .bytes());
  EXPECT_EQ(joined(run.host.log),
            "stop 1\nplay 1\nnext 1\nprev 1\ngoto 1:3 stop\ngoto 2:6 stop\nstop 2\n"
            "stop 1\nplay 1\n");
  EXPECT_EQ(run.status, Interpreter::Status::Normal);
}

// Frames in the log are 0-based, so a pushed number n is logged as n - 1 plus any scene bias (2 +
// 3 = 5, logged as 4), and a label's stored frame is used as it is.
TEST(Interpreter, GotoFrame2TakesNumbersLabelsAndPaths) {
  struct Case {
    const char* name;
    ActionBuilder code;
    const char* log;
  };
  Case cases[] = {
      {"number, 1-based", ActionBuilder().pushNumber(5).gotoFrame2(true), "goto 1:4 play\n"},
      {"scene bias added", ActionBuilder().pushNumber(2).gotoFrame2(false, 3), "goto 1:4 stop\n"},
      {"numeric string", ActionBuilder().pushString("7").gotoFrame2(false), "goto 1:6 stop\n"},
      {"label", ActionBuilder().pushString("intro").gotoFrame2(true), "goto 1:2 play\n"},
      {"unknown label", ActionBuilder().pushString("nope").gotoFrame2(true), ""},
      {"path and frame", ActionBuilder().pushString("/a:3").gotoFrame2(true), "goto 2:2 play\n"},
      {"dot path and label", ActionBuilder().pushString("_root.a:end").gotoFrame2(false),
       "goto 2:8 stop\n"},
      {"NaN ignored", ActionBuilder().pushUndefined().gotoFrame2(true), ""},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh run per case, so each log holds only that case's jump.
    ScriptRun run;
    run.host.clips[1].labels["intro"] = 2;
    run.host.clips[2].labels["end"] = 8;
    run.exec(c.code.end().bytes());
    EXPECT_EQ(joined(run.host.log), c.log);
  }
}

TEST(Interpreter, TracesValuesAsFlashPrintsThem) {
  ScriptRun run;
  // The traces, in order: a pooled constant, 0.1 + 0.2 printed to 15 digits, a string joined with
  // a number, undefined, 1 / 0, "this" as its target path, clip "a" found by name and its _name
  // read, a variable set from the pool and read back, a slash path as a variable, and true == 1.
  run.exec(ActionBuilder()
               .constantPool({"pooled", "x"})
               .pushConstant(0).op(0x26)
               .pushNumber(0.1).pushNumber(0.2).op(0x47).op(0x26)  // Add2
               .pushString("n=").pushNumber(3).op(0x47).op(0x26)
               .pushUndefined().op(0x26)
               .pushNumber(1).pushNumber(0).op(0x0D).op(0x26)  // 1/0
               .pushString("this").op(0x1C).op(0x26)  // GetVariable this
               .pushString("a").op(0x1C).pushString("_name").op(0x4E).op(0x26)
               .pushConstant(1).pushNumber(42).op(0x1D)  // x = 42
               .pushString("x").op(0x1C).op(0x26)
               .pushString("/a").op(0x1C).op(0x26)
               .pushBool(true).pushNumber(1).op(0x49).op(0x26)  // true == 1
               .end()
               .bytes());
  EXPECT_EQ(joined(run.host.traces),
            "pooled\n0.3\nn=3\nundefined\nInfinity\n_level0\na\n42\n_level0.a\ntrue\n");
  EXPECT_TRUE(run.host.warnings.empty());
}

TEST(Interpreter, BranchesAndRegistersRunALoop) {
  // r1 = 3; do { trace(r1); r1 = r1 - 1; } while (r1 > 0)
  ScriptRun run;
  // StoreRegister leaves its value on the stack, so each store is followed by a Pop (0x17); the
  // Subtract (0x0B) result is stored back into r1.
  run.exec(ActionBuilder()
               .pushNumber(3).storeRegister(1).op(0x17)
               .label("top")
               .pushRegister(1).op(0x26)
               .pushRegister(1).pushNumber(1).op(0x0B).storeRegister(1).op(0x17)
               .pushRegister(1).pushNumber(0).op(0x67)  // Greater
               .branchIf("top")
               .trace("done")
               .end()
               .bytes());
  EXPECT_EQ(joined(run.host.traces), "3\n2\n1\ndone\n");
}

TEST(Interpreter, ABranchOutOfTheBlockEndsIt) {
  ScriptRun run;
  // The Jump offset is the little-endian 0x1000, far past the end of the code, so the block stops
  // without error and "after" never runs.
  run.exec(ActionBuilder().trace("before").record(0x99, {0x00, 0x10}).trace("after").bytes());
  EXPECT_EQ(joined(run.host.traces), "before\n");
  EXPECT_EQ(run.status, Interpreter::Status::Normal);
}

TEST(Interpreter, RunawayLoopsStopAtTheBudget) {
  ScriptRun run;
  // An endless jump loop uses up all 1000 actions and is then aborted.
  run.budget = 1000;
  run.exec(ActionBuilder().label("top").jump("top").bytes());
  EXPECT_EQ(run.status, Interpreter::Status::Aborted);
  EXPECT_EQ(run.budget, 0u);
  ASSERT_FALSE(run.host.warnings.empty());
  // A later block of the same frame does not run at all.
  run.exec(ActionBuilder().trace("late").bytes());
  EXPECT_TRUE(run.host.traces.empty());
}

TEST(Interpreter, StackGrowthIsBounded) {
  ScriptRun run;
  // Each pass pushes a value and nothing pops it, so the run aborts on stack growth with a warning
  // that mentions the stack.
  run.exec(ActionBuilder().label("top").pushNumber(1).jump("top").bytes());
  EXPECT_EQ(run.status, Interpreter::Status::Aborted);
  ASSERT_FALSE(run.host.warnings.empty());
  EXPECT_NE(run.host.warnings.back().find("stack"), std::string::npos);
}

TEST(Interpreter, BrokenRecordStopsTheBlockAfterTheGoodOnes) {
  ScriptRun run;
  std::vector<uint8_t> code = ActionBuilder().trace("ok").bytes();
  // A Push record whose stated length of 0x20 runs past the two bytes that are left.
  code.insert(code.end(), {0x96, 0x20, 0x00, 0x00});  // payload past the end
  run.exec(code);
  EXPECT_EQ(joined(run.host.traces), "ok\n");
  EXPECT_EQ(run.status, Interpreter::Status::Aborted);
  ASSERT_EQ(run.host.warnings.size(), 1u);
  EXPECT_NE(run.host.warnings[0].find("Push at offset"), std::string::npos);
}

TEST(Interpreter, TryRunsCatchOnThrowAndAlwaysFinally) {
  // try { trace("t"); throw "x"; trace("no") } catch (e) { trace("c") }
  // finally { trace("f") }; trace("after")
  std::vector<uint8_t> tryBody = ActionBuilder().trace("t").pushString("x").op(0x2A).trace("no").bytes();
  std::vector<uint8_t> catchBody = ActionBuilder().trace("c").bytes();
  std::vector<uint8_t> finallyBody = ActionBuilder().trace("f").bytes();
  // Each body length is a little-endian 16-bit value of which only the low byte is set, so each
  // body must stay under 256 bytes; the catch variable name "e" ends with a NUL.
  std::vector<uint8_t> payload = {0x03,
                                  uint8_t(tryBody.size()), 0,
                                  uint8_t(catchBody.size()), 0,
                                  uint8_t(finallyBody.size()), 0,
                                  'e', 0};
  std::vector<uint8_t> code = ActionBuilder().record(0x8F, payload).bytes();
  // The three bodies follow the try record directly, in the order try, catch, finally.
  for (auto* part : {&tryBody, &catchBody, &finallyBody}) code.insert(code.end(), part->begin(), part->end());
  std::vector<uint8_t> tail = ActionBuilder().trace("after").end().bytes();
  code.insert(code.end(), tail.begin(), tail.end());
  ScriptRun run;
  run.exec(code);
  EXPECT_EQ(joined(run.host.traces), "t\nc\nf\nafter\n");
}

TEST(Interpreter, GetUrlIsHandedToTheHost) {
  ScriptRun run;
  // The plain GetURL logs method 0; GetURL2 (0x9A) takes the URL and target from the stack, and
  // with its flag byte 0x40 it logs method 1.
  run.exec(ActionBuilder()
               .getUrl("http://example.invalid/", "_blank")
               .pushString("page.html").pushString("_self").record(0x9A, {0x40})
               .end()
               .bytes());
  EXPECT_EQ(joined(run.host.log), "url http://example.invalid/ _blank 0\nurl page.html _self 1\n");
}

TEST(Interpreter, WaitForFrameSkipsWhileTheFrameIsMissing) {
  ScriptRun run;
  // Only frames 0 and 1 are loaded.
  run.host.clips[1].loaded = 2;
  run.exec(ActionBuilder()
               .record(0x8A, {5, 0, 2}).trace("skipped")  // frame 5 not loaded: skip 2
               .trace("next")
               .record(0x8A, {1, 0, 2}).trace("loaded")
               .end()
               .bytes());
  EXPECT_EQ(joined(run.host.traces), "next\nloaded\n");
}

TEST(Interpreter, ComparisonsGiveNumbersBeforeVersion5) {
  ScriptRun run;
  // Both runs trace into the same host: SWF 4 gives 1 for 1 < 2, and SWF 5 gives true.
  run.exec(ActionBuilder().pushNumber(1).pushNumber(2).op(0x0F).op(0x26).end().bytes(), 4);
  run.exec(ActionBuilder().pushNumber(1).pushNumber(2).op(0x0F).op(0x26).end().bytes(), 5);
  EXPECT_EQ(joined(run.host.traces), "1\ntrue\n");
}

}  // namespace
}  // namespace engine::script
