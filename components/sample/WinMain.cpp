// The sample program's entry on Windows: the real backend, then the
// program. <windows.h> comes last: its macros would otherwise rewrite the
// seam's own names for the Windows constants.

#include "components/sample/SampleForm.h"
#include "platform/win32/Win32Backend.h"

#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    platform::Win32Backend backend;
    platform::install(&backend);
    const int code = sample::Run();
    platform::install(nullptr);
    return code;
}
