/*
 * Destruction clears the global backend only when it points here.
 */
#include "platform/headless/HeadlessBackend.h"

namespace platform {

HeadlessBackend::~HeadlessBackend() {
    if (installed() && &current() == this) {
        install(nullptr);
    }
}

}  // namespace platform
