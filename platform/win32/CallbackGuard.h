#pragma once

// C++ exceptions must not unwind through the system's own frames (a window
// procedure is called from inside DispatchMessage, SendMessage, a modal
// dialog's loop...). Every procedure this backend gives Windows catches
// what its handler throws and parks it here; the backend call that led
// into the system throws it again once the system has returned, so an
// error escaping a handler reaches the caller as if nothing stood between.

#include <exception>
#include <utility>

namespace platform::win32 {

// Keeps the first exception until it is thrown again; later ones, caught
// while the first still waits, are dropped.
void parkCallbackException(std::exception_ptr error) noexcept;

// Throws the parked exception, if any, and clears it.
void rethrowParkedException();

// Drops a parked exception: for clean-up that runs while another error is
// already on its way to the caller.
void dropParkedException() noexcept;

// Runs a handler at the boundary to the system.
template <typename F>
void runCallback(F&& f) noexcept {
    try {
        std::forward<F>(f)();
    } catch (...) {
        parkCallbackException(std::current_exception());
    }
}

}  // namespace platform::win32
