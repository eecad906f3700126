// PrintJob: printing from a movie. A screen saver has no printer and no
// user to confirm the print dialog, so start() is refused as when the user
// cancels, no page is added, and the page and paper sizes stay 0.

#include "engine/script/Machine.h"
#include "engine/script/builtins/Install.h"
#include "engine/script/builtins/PlayerObjects.h"

namespace engine::script::builtins {

namespace {

Value nothing(NativeCall&) { return Value(); }
Value refused(NativeCall&) { return Value::boolean(false); }
Value noSize(NativeCall&) { return Value::number(0); }

}  // namespace

void installPrintJob(Machine& m) {
  Object* proto = m.newObject();
  m.defineClass("PrintJob", nothing, nothing, proto);
  // Before SWF 7 the class is a bare shell: its methods are hidden and its
  // prototype inherits nothing (it prints as "[type Object]").
  if (m.version() < 7) proto->setProto(nullptr);
  const uint16_t since7 = PropertyFlag::Hidden | PropertyFlag::Version7;
  m.defineMethod(proto, "start", refused, since7);
  m.defineMethod(proto, "addPage", refused, since7);
  m.defineMethod(proto, "send", nothing, since7);
  // The sizes are read-only and listed by for..in.
  for (const char* name : {"paperHeight", "paperWidth", "pageHeight", "pageWidth", "orientation"})
    defineAccessor(m, proto, name, noSize, nullptr, PropertyFlag::DontDelete);
}

}  // namespace engine::script::builtins
