#include "saver/player/PowerOff.h"

#include "platform/Backend.h"

namespace {

// The weekday characters, Sunday first (DayOfWeek gives 1 for Sunday).
constexpr const char* kWeekdays[7] = {"日", "一", "二", "三", "四", "五", "六"};

void Report(const std::string& FailedStep) {
    platform::current().system().messageBox(0, "PowerOff Error", FailedStep, platform::win::MB_OK);
}

}  // namespace

std::string ClockCaption(TDateTime Now) {
    const int Day = DayOfWeek(Now);
    const std::string Format = std::string("yyyy年mm月dd日 '") + "星期" + kWeekdays[(Day - 1) % 7] + "'" + " hh:nn:ss";
    return FormatDateTime(Format, Now);
}

void PowerOff(bool Force) {
    namespace win = platform::win;
    auto& System = platform::current().system();
    const std::uint32_t Flags = win::EWX_POWEROFF | (Force ? win::EWX_FORCE : 0);

    if (System.platformId() != win::VER_PLATFORM_WIN32_NT) {
        System.exitWindows(Flags, 0);
        return;
    }

    const platform::KernelHandle Token = System.openProcessToken(win::TOKEN_ADJUST_PRIVILEGES | win::TOKEN_QUERY);
    if (Token == 0) {
        Report("OpenProcessToken() Failed");
        return;
    }
    // The token is closed on every path.
    struct TokenCloser {
        platform::System& System;
        platform::KernelHandle Token;
        ~TokenCloser() { System.closeHandle(Token); }
    } Closer{System, Token};

    const auto Luid = System.lookupPrivilegeValue("SeShutdownPrivilege");
    if (!Luid) {
        Report("LookupPrivilegeValue() Failed");
        return;
    }
    // The call's own result does not tell whether the privilege was
    // granted: the last error does (1300 when it was not).
    System.adjustTokenPrivileges(Token, *Luid, win::SE_PRIVILEGE_ENABLED);
    if (System.lastError() != win::ERROR_SUCCESS) {
        Report("AdjustTokenPrivileges() Failed");
        return;
    }
    System.exitWindows(Flags, 0);
}
