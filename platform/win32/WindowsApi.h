#pragma once

// The one way this backend includes the Windows API. platform/Types.h
// spells Windows' own values (WM_CLOSE, SW_HIDE...) as constants of
// platform::win, and <windows.h> defines the same names as macros: the
// seam's header must be read first, or the macros would rewrite its
// declarations. After this header the macros win, which is what code
// speaking to Windows wants.

#include "platform/Types.h"

#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>
#include <shellapi.h>
