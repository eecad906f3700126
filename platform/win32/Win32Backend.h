#pragma once

// The real backend: Windows' own windows, controls, timers, message queue
// and system services. A program entry makes one and installs it:
//
//     platform::Win32Backend backend;
//     platform::install(&backend);
//
// Its header keeps <windows.h> out, so that code above the seam can name
// it without seeing the Windows API.

#include <memory>

#include "platform/Backend.h"

namespace platform {

namespace win32 {
class Win32WindowSystem;
class Win32System;
}  // namespace win32

class Win32Backend : public Backend {
public:
    Win32Backend();
    ~Win32Backend() override;
    Win32Backend(const Win32Backend&) = delete;
    Win32Backend& operator=(const Win32Backend&) = delete;

    WindowSystem& windows() override;
    System& system() override;

private:
    std::unique_ptr<win32::Win32WindowSystem> m_windows;
    std::unique_ptr<win32::Win32System> m_system;
};

}  // namespace platform
