#include "platform/win32/CallbackGuard.h"

namespace platform::win32 {

namespace {
// Windows and their procedures belong to the thread that made them; the
// backend serves the one GUI thread, so one slot per thread is enough.
thread_local std::exception_ptr t_parked;
}  // namespace

void parkCallbackException(std::exception_ptr error) noexcept {
    if (!t_parked) {
        t_parked = std::move(error);
    }
}

void rethrowParkedException() {
    if (t_parked) {
        std::exception_ptr error = std::exchange(t_parked, nullptr);
        std::rethrow_exception(error);
    }
}

void dropParkedException() noexcept { t_parked = nullptr; }

}  // namespace platform::win32
