// The installer's entry on Windows: no window, no message loop; creating
// the form does the work, and the program ends with exit code 0.

#include "installer/Installer.h"
#include "platform/win32/Win32Backend.h"

// Last: its macros would rewrite the seam's constants of the same names.
#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    platform::Win32Backend backend;
    platform::install(&backend);
    veskinst::Run();
    platform::install(nullptr);
    return 0;
}
