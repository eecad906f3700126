#pragma once

#include <cstddef>
#include <cstdint>

namespace engine::script {

// Bounds on what a movie's scripts may take. A script that reaches one is
// stopped with a message in the host's log, and the movie plays on, as
// Flash does when it abandons a runaway script.
struct ScriptLimits {
  // Values on the stack, all calls together.
  static constexpr size_t kMaxStackDepth = 1 << 16;
  // Actions run for one frame of the movie, every clip's scripts together
  // (a runaway loop costs the host a fraction of a second, not a freeze).
  // A build may lower it (the fuzz target does, so that a looping input
  // costs it milliseconds under the sanitizers).
#ifdef LUMORA_ACTION_BUDGET_PER_FRAME
  static constexpr uint64_t kActionBudgetPerFrame = LUMORA_ACTION_BUDGET_PER_FRAME;
#else
  static constexpr uint64_t kActionBudgetPerFrame = 8'000'000;
#endif
  // Nested function calls and nested blocks (With, Try, SetTarget code);
  // Flash stops a script at 256 levels of recursion.
  static constexpr int kMaxCallDepth = 256;
  // Getters, setters and watch callbacks of one property running inside
  // each other: Flash skips one that would go deeper, and the script goes
  // on.
  static constexpr int kMaxAccessorDepth = 65;
  // Length of a string the machine builds.
  static constexpr size_t kMaxStringLength = size_t(1) << 24;
  // Elements an array keeps densely; higher indices are plain properties.
  static constexpr size_t kMaxArrayLength = size_t(1) << 24;
  // Bytes of the script heap (objects, their properties and elements). A
  // script that would pass it is stopped; the heap is collected between
  // frames.
  static constexpr size_t kMaxHeapBytes = size_t(256) << 20;
  // Bytes a script may build (copy into new strings) for the cost of one
  // action: copying is about that fast next to running an action.
  static constexpr size_t kBytesPerAction = 64;
  // Bytes a movie may keep in local shared objects, all names together:
  // Flash's default allowance for a site. A flush past it is refused.
  static constexpr size_t kMaxSharedObjectBytes = 100 * 1024;
  // Registers of a DefineFunction2 body.
  static constexpr int kMaxRegisters = 256;
};

}  // namespace engine::script
