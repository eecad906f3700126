/*
 * Owns one Win32WindowSystem and one Win32System, built in the constructor and freed with the
 * backend; windows() and system() return references to them.
 */
#include "platform/win32/Win32Backend.h"

#include "platform/win32/Win32System.h"
#include "platform/win32/Win32WindowSystem.h"

namespace platform {

Win32Backend::Win32Backend()
    : m_windows(std::make_unique<win32::Win32WindowSystem>()), m_system(std::make_unique<win32::Win32System>()) {}

Win32Backend::~Win32Backend() = default;

WindowSystem& Win32Backend::windows() { return *m_windows; }

System& Win32Backend::system() { return *m_system; }

}  // namespace platform
