#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "engine/script/Action.h"
#include "engine/script/ActionContext.h"
#include "engine/script/Builtins.h"

namespace engine::script {

// Runs blocks of AVM1 actions. This is the machine's first slice: the
// timeline actions (play, stop, frames, gotos, labels, targets, getURL,
// trace), the stack, registers, constant pool, branches and the primitive
// operators (numbers, strings, booleans, comparisons), timeline variables
// and clip properties. Actions that need objects or functions keep the
// stack balanced (they pop their operands and push undefined) so that the
// code around them still runs, and are reported to the host's
// unsupported(), as are the built-in functions, classes and members
// (Builtins.h) a script reaches that the machine does not have.
class Interpreter {
public:
  enum class Status {
    Normal,    // ran to the end of the block
    Returned,  // a Return action ended the block
    Thrown,    // an uncaught Throw ended the block
    Aborted,   // a broken record or a limit stopped it
  };

  Status run(ActionContext& ctx, std::span<const uint8_t> code);

private:
  Status runBlock(ActionContext& ctx, std::span<const uint8_t> code);
  Status execute(ActionContext& ctx, const Action& action, std::span<const uint8_t> code,
                 size_t& next);

  // Stack access; an empty stack gives undefined, as in Flash.
  Value pop(ActionContext& ctx);
  bool push(ActionContext& ctx, Value value);
  double popNumber(ActionContext& ctx) { return pop(ctx).toNumber(ctx.swfVersion); }
  std::string popString(ActionContext& ctx) { return toString(ctx, pop(ctx)); }

  std::string toString(ActionContext& ctx, const Value& value);
  Value pushValueOf(ActionContext& ctx, const PushValue& value);
  // Results of comparisons: booleans from SWF 5 on, 1 and 0 before.
  Value truth(ActionContext& ctx, bool value);

  // Paths: "/a/b", "a.b", "../c", "_root.a", "_level0", "this".
  ClipRef resolvePath(ActionContext& ctx, ClipRef base, std::string_view path);
  Value getVariable(ActionContext& ctx, std::string_view name);
  void setVariable(ActionContext& ctx, std::string_view name, Value value);
  Value getMember(ActionContext& ctx, const Value& object, std::string_view name);
  Value callMethod(ActionContext& ctx, const Value& object, std::string_view name,
                   std::span<const Value> args);
  void gotoFrame2(ActionContext& ctx, const Value& frame, bool play, int bias);

  // Reports what the machine lacks to the host: an action it does not
  // run, or a member of a built-in class (nothing for other names).
  void lacks(ActionContext& ctx, ActionCode code);
  void lacksMember(ActionContext& ctx, BuiltinClass owner, std::string_view name, bool method);

  bool equals(ActionContext& ctx, const Value& a, const Value& b);
  Value less(ActionContext& ctx, const Value& a, const Value& b);
};

}  // namespace engine::script
