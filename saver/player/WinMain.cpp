// The saver's entry on Windows: the real backend, then the program.

#include <windows.h>

#include "platform/win32/Win32Backend.h"
#include "saver/player/vesk30Unit.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    platform::Win32Backend backend;
    platform::install(&backend);
    const int code = SaverMain();
    platform::install(nullptr);
    return code;
}
