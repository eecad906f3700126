// A stand-in for the Display Properties dialog's preview, for the saver's
// end-to-end tests: a window "Preview Host" whose child static control
// (at 100, 50 in its client area, 152 x 112) is the preview window. It
// writes that child's handle, in decimal, to the file named by its first
// argument, then, every 200 ms, the first window it finds inside the
// preview: "child <hwnd> <left> <top> <right> <bottom> <visible> <parent>"
// (screen coordinates; the preview's own rectangle on a second line).
// With a second argument, a window caption, it also reports the top-level
// window of that caption: "window <style> <exstyle> <left> <top> <right>
// <bottom> <above>", styles in decimal, <above> 1 when that window comes
// before the host in the z-order.

#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <string>

namespace {

HWND g_preview = nullptr;
HWND g_host = nullptr;
std::wstring g_out;
std::wstring g_watch;

BOOL CALLBACK firstChild(HWND child, LPARAM found) {
    *reinterpret_cast<HWND*>(found) = child;
    return FALSE;
}

void report() {
    HWND child = nullptr;
    EnumChildWindows(g_preview, firstChild, reinterpret_cast<LPARAM>(&child));
    RECT pr{};
    GetWindowRect(g_preview, &pr);
    // Written aside and moved over the report, so that a reader never
    // sees half of it.
    const std::wstring temporary = g_out + L".tmp";
    FILE* f = _wfopen(temporary.c_str(), L"wb");
    if (!f) {
        return;
    }
    std::fprintf(f, "%lld\n", static_cast<long long>(reinterpret_cast<INT_PTR>(g_preview)));
    std::fprintf(f, "preview %ld %ld %ld %ld\n", pr.left, pr.top, pr.right, pr.bottom);
    if (child) {
        RECT r{};
        GetWindowRect(child, &r);
        std::fprintf(f, "child %lld %ld %ld %ld %ld %d %lld\n", static_cast<long long>(reinterpret_cast<INT_PTR>(child)),
                     r.left, r.top, r.right, r.bottom, IsWindowVisible(child) ? 1 : 0,
                     static_cast<long long>(reinterpret_cast<INT_PTR>(GetParent(child))));
    }
    if (!g_watch.empty()) {
        if (HWND w = FindWindowW(nullptr, g_watch.c_str())) {
            RECT r{};
            GetWindowRect(w, &r);
            bool above = false;
            for (HWND h = GetWindow(g_host, GW_HWNDPREV); h; h = GetWindow(h, GW_HWNDPREV)) {
                above = above || h == w;
            }
            std::fprintf(f, "window %lu %lu %ld %ld %ld %ld %d\n", static_cast<unsigned long>(GetWindowLongW(w, GWL_STYLE)),
                         static_cast<unsigned long>(GetWindowLongW(w, GWL_EXSTYLE)), r.left, r.top, r.right, r.bottom,
                         above ? 1 : 0);
        }
    }
    std::fclose(f);
    MoveFileExW(temporary.c_str(), g_out.c_str(), MOVEFILE_REPLACE_EXISTING);
}

LRESULT CALLBACK hostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_TIMER:
        report();
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argc < 2) {
        return 2;
    }
    g_out = argv[1];
    if (argc > 2) {
        g_watch = argv[2];
    }
    LocalFree(argv);

    WNDCLASSW wc{};
    wc.lpfnWndProc = hostProc;
    wc.hInstance = instance;
    wc.hbrBackground = CreateSolidBrush(RGB(255, 255, 255));
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.lpszClassName = L"LumoraPreviewHost";
    RegisterClassW(&wc);
    HWND host = g_host = CreateWindowExW(0, wc.lpszClassName, L"Preview Host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 400,
                                300, nullptr, nullptr, instance, nullptr);
    g_preview = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | SS_BLACKRECT, 100, 50,
                                152, 112, host, nullptr, instance, nullptr);
    report();
    SetTimer(host, 1, 200, nullptr);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}
