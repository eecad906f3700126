#pragma once

// Window procedures bound to an object, without executable memory: a fixed
// set of ordinary procedures, one per slot, each of which calls the
// handler held in its slot. Making an instance takes a free slot; freeing
// it gives the slot back. A slot freed while its handler runs is emptied
// only when that call has returned.

#include <cstddef>

#include "platform/WindowSystem.h"

namespace platform::win32 {

class ObjectInstancePool {
public:
    static constexpr std::size_t kSlots = 64;

    // Throws std::runtime_error when every slot is taken.
    static ProcedureRef make(MessageHandler handler);
    // Ignores a procedure that is not one of the pool's, or already free.
    static void free(ProcedureRef procedure);
    static bool isInstance(ProcedureRef procedure);
    static std::size_t slotsInUse();
};

}  // namespace platform::win32
