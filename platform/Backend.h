#pragma once

// One backend: the windows and the system services of one process. The
// class library reaches it through current(); a program entry (or a test)
// installs the backend it runs on before it creates anything.

#include "platform/System.h"
#include "platform/WindowSystem.h"

namespace platform {

class Backend {
public:
    virtual ~Backend() = default;
    virtual WindowSystem& windows() = 0;
    virtual System& system() = 0;
};

// The backend in use; installing nullptr removes it.
void install(Backend* backend);
Backend& current();
bool installed();

}  // namespace platform
