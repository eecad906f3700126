#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/script/ScriptHost.h"
#include "engine/script/ScriptLimits.h"
#include "engine/script/Value.h"

namespace engine::script {

// The state one run of actions works in: the host, the clip the code
// belongs to, the clip timeline actions aim at (SetTarget moves it), the
// value stack, registers, the constant pool, and the action budget it
// shares with every other run of the same frame.
//
// Constant-pool entries are views into the code that declared them; the
// movie keeps its code for its whole life, so they stay valid.
struct ActionContext {
  ActionContext(ScriptHost& host, int swfVersion, ClipRef clip, uint64_t& budget)
      : host(host), swfVersion(swfVersion), thisClip(clip), target(clip), budget(budget) {}

  ScriptHost& host;
  int swfVersion;
  ClipRef thisClip;
  ClipRef target;
  uint64_t& budget;

  std::vector<Value> stack;
  std::array<Value, 4> registers;
  std::vector<std::string_view> constantPool;
  int depth = 0;  // nested blocks and calls
};

}  // namespace engine::script
