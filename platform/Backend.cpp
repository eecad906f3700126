/*
 * Holds the single process-wide backend pointer; current() throws std::logic_error until install()
 * sets one, so installed() lets callers check first.
 */
#include "platform/Backend.h"

#include <stdexcept>

namespace platform {

namespace {
Backend* g_backend = nullptr;
}

void install(Backend* backend) { g_backend = backend; }

Backend& current() {
    if (!g_backend) {
        throw std::logic_error("no platform backend is installed");
    }
    return *g_backend;
}

bool installed() { return g_backend != nullptr; }

}  // namespace platform
