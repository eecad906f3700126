// The saver's entry on Windows: the real backend, then the program.
//
// The project's headers come before <windows.h>: its macros (WM_*, RGB...)
// would otherwise rewrite the seam's own constants.

#include "platform/win32/Win32Backend.h"
#include "saver/player/SaverMain.h"

#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    platform::Win32Backend backend;
    platform::install(&backend);
    const int code = SaverMain();
    platform::install(nullptr);
    return code;
}
