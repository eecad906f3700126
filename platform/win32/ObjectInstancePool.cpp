#include "platform/win32/ObjectInstancePool.h"

#include "platform/win32/WindowsApi.h"

#include <array>
#include <stdexcept>
#include <utility>

#include "platform/win32/CallbackGuard.h"

namespace platform::win32 {

namespace {

struct Slot {
    MessageHandler handler;
    bool used = false;
    bool freeWhenIdle = false;
    int depth = 0;  // calls of this slot's procedure in progress
};

std::array<Slot, ObjectInstancePool::kSlots>& slots() {
    static std::array<Slot, ObjectInstancePool::kSlots> s_slots;
    return s_slots;
}

void release(Slot& slot) {
    slot.used = false;
    slot.freeWhenIdle = false;
    // Moved out first, so that a handler whose destruction frees another
    // instance finds this slot consistent.
    MessageHandler gone = std::move(slot.handler);
    slot.handler = nullptr;
}

LRESULT callSlot(std::size_t index, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Slot& slot = slots()[index];
    if (!slot.used || !slot.handler) {
        return DefWindowProcW(window, message, wParam, lParam);
    }
    WindowMessage msg{WindowHandle(window), message, wParam, lParam, 0};
    ++slot.depth;
    runCallback([&] { slot.handler(msg); });
    --slot.depth;
    if (slot.depth == 0 && slot.freeWhenIdle) {
        release(slot);
    }
    return LRESULT(msg.result);
}

template <std::size_t I>
LRESULT CALLBACK slotProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return callSlot(I, window, message, wParam, lParam);
}

template <std::size_t... I>
constexpr std::array<WNDPROC, sizeof...(I)> makeProcedures(std::index_sequence<I...>) {
    return {&slotProcedure<I>...};
}

constexpr std::array<WNDPROC, ObjectInstancePool::kSlots> kProcedures =
    makeProcedures(std::make_index_sequence<ObjectInstancePool::kSlots>());

// The slot of a procedure, or kSlots when it is none of the pool's.
std::size_t slotOf(ProcedureRef procedure) {
    for (std::size_t i = 0; i < kProcedures.size(); ++i) {
        if (ProcedureRef(kProcedures[i]) == procedure) {
            return i;
        }
    }
    return kProcedures.size();
}

}  // namespace

ProcedureRef ObjectInstancePool::make(MessageHandler handler) {
    auto& all = slots();
    for (std::size_t i = 0; i < all.size(); ++i) {
        // A slot waiting to be emptied still serves its running call.
        if (!all[i].used && all[i].depth == 0) {
            all[i].handler = std::move(handler);
            all[i].used = true;
            all[i].freeWhenIdle = false;
            return ProcedureRef(kProcedures[i]);
        }
    }
    throw std::runtime_error("no free window procedure instance (all " + std::to_string(kSlots) +
                             " are in use)");
}

void ObjectInstancePool::free(ProcedureRef procedure) {
    const std::size_t index = slotOf(procedure);
    if (index == kSlots) {
        return;
    }
    Slot& slot = slots()[index];
    if (!slot.used) {
        return;
    }
    if (slot.depth > 0) {
        // Its procedure is running: nothing new reaches the handler, and the
        // slot is emptied when that call returns.
        slot.used = false;
        slot.freeWhenIdle = true;
        return;
    }
    release(slot);
}

bool ObjectInstancePool::isInstance(ProcedureRef procedure) {
    const std::size_t index = slotOf(procedure);
    return index != kSlots && slots()[index].used;
}

std::size_t ObjectInstancePool::slotsInUse() {
    std::size_t n = 0;
    for (const Slot& slot : slots()) {
        n += (slot.used || slot.depth > 0) ? 1 : 0;
    }
    return n;
}

}  // namespace platform::win32
