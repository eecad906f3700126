#pragma once

// Helpers shared by the Windows test programs of the backend.

#include "platform/win32/WindowsApi.h"

#include <functional>
#include <string>
#include <vector>

#include "platform/WindowSystem.h"

namespace platform::win32::test {

// Dispatches what the queue holds now, and what arrives for `ms`
// milliseconds more.
void pump(WindowSystem& windows, DWORD ms = 0);

// Runs `poll` every 50 ms from a thread timer while the calling code sits
// in a modal loop (a message box, the file dialog); `poll` returns true
// when it is done. After about ten seconds it cancels every dialog box of
// the thread, so that a modal loop left open fails its test rather than
// hanging it.
class ModalDriver {
public:
    explicit ModalDriver(std::function<bool()> poll);
    ~ModalDriver();
    ModalDriver(const ModalDriver&) = delete;
    ModalDriver& operator=(const ModalDriver&) = delete;

    bool done() const;

private:
    UINT_PTR m_timer = 0;
};

// The test program started again as a child: with "--child-args FILE
// ARGS..." it writes its current folder and its arguments, one a line, to
// FILE and ends.
int runChildMode(int argc, wchar_t** argv);
std::vector<std::string> readLines(const std::wstring& path);
std::wstring tempFolder();

}  // namespace platform::win32::test
