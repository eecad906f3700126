// The clock strip's text and the power-off routine on the simulated backend.

#include <gtest/gtest.h>

#include <functional>

#include "platform/headless/HeadlessBackend.h"
#include "saver/player/PowerOff.h"

namespace {

using platform::Call;
namespace win = platform::win;

// Adds the date part and the time part into one TDateTime value.
TDateTime At(int Year, int Month, int Day, int Hour, int Minute, int Second) {
    return EncodeDate(Year, Month, Day) + EncodeTime(Hour, Minute, Second, 0);
}

// The caption is year, month and day with zero-padded two-digit fields, then the weekday after 星期,
// then hh:mm:ss. The cases cover a Sunday, a Saturday and the last second before midnight.
TEST(ClockCaption, DateWeekdayAndTime) {
    struct Case {
        TDateTime when;
        const char* expected;
    };
    const Case cases[] = {
        {At(2024, 5, 15, 14, 3, 9), "2024年05月15日 星期三 14:03:09"},
        {At(2024, 5, 19, 0, 0, 0), "2024年05月19日 星期日 00:00:00"},  // Sunday
        {At(2024, 5, 18, 23, 59, 59), "2024年05月18日 星期六 23:59:59"},  // Saturday, a second before midnight
        {At(2001, 2, 3, 4, 5, 6), "2001年02月03日 星期六 04:05:06"},
        {At(2000, 1, 3, 9, 30, 0), "2000年01月03日 星期一 09:30:00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ClockCaption(c.when), c.expected);
    }
}

// hb is declared before m_use, so it exists when m_use is built from it.
class PowerOffTest : public ::testing::Test {
protected:
    PowerOffTest() : m_use(hb) {}
    // Returns null when no message box was shown.
    const platform::CallRecord* box() { return hb.log().last(Call::messageBox); }

    platform::HeadlessBackend hb;
    platform::ScopedBackend m_use;
};

// The privilege steps run in order: open the process token, look up SeShutdownPrivilege, enable
// it, then exit Windows.
TEST_F(PowerOffTest, EnablesThePrivilegeThenPowersOff) {
    PowerOff(true);
    ASSERT_EQ(hb.log().count(Call::openProcessToken), 1u);
    EXPECT_EQ(hb.log().last(Call::openProcessToken)->number(0), 0x28);
    EXPECT_EQ(hb.log().last(Call::lookupPrivilegeValue)->text(0), "SeShutdownPrivilege");
    EXPECT_EQ(hb.log().last(Call::adjustTokenPrivileges)->number(2), win::SE_PRIVILEGE_ENABLED);
    ASSERT_EQ(hb.log().count(Call::exitWindows), 1u);
    EXPECT_EQ(hb.log().last(Call::exitWindows)->number(0), 12);  // power-off + force
    EXPECT_EQ(hb.log().last(Call::exitWindows)->number(1), 0);
    EXPECT_EQ(box(), nullptr);
    // No kernel handle is left open, so the token handle is closed after use.
    EXPECT_EQ(hb.system().openKernelHandles(), 0u);
}

// Without force, only the power-off flag 8 is passed.
TEST_F(PowerOffTest, WithoutForceOnlyPowersOff) {
    PowerOff(false);
    EXPECT_EQ(hb.log().last(Call::exitWindows)->number(0), 8);
}

// On a non-NT platform id the token calls are skipped entirely, yet the power-off is still forced.
TEST_F(PowerOffTest, NotNtTouchesNoPrivilege) {
    hb.system().setPlatformId(win::VER_PLATFORM_WIN32_WINDOWS);
    PowerOff(true);
    EXPECT_EQ(hb.log().count(Call::openProcessToken), 0u);
    EXPECT_EQ(hb.log().count(Call::adjustTokenPrivileges), 0u);
    ASSERT_EQ(hb.log().count(Call::exitWindows), 1u);
    EXPECT_EQ(hb.log().last(Call::exitWindows)->number(0), 12);
    EXPECT_EQ(box(), nullptr);
}

// Each failure shows exactly one MB_OK box titled "PowerOff Error" with no owner window. Its text
// names the failing call, ExitWindows is never reached, and no handle is left open.
TEST_F(PowerOffTest, EachFailingStepIsReportedAndTheComputerStaysOn) {
    struct Case {
        const char* title;
        std::function<void(platform::HeadlessSystem&)> arrange;
    };
    const Case cases[] = {
        {"OpenProcessToken() Failed", [](auto& s) { s.setOpenProcessTokenFails(true); }},
        {"LookupPrivilegeValue() Failed", [](auto& s) { s.setLookupPrivilegeFails(true); }},
        // An account without the privilege: the adjustment "succeeds" and
        // leaves error 1300, not all privileges assigned.
        {"AdjustTokenPrivileges() Failed", [](auto& s) { s.setShutdownPrivilegeHeld(false); }},
    };
    for (const auto& c : cases) {
        // A fresh backend per case keeps the call counts and failure switches of one case from
        // reaching the next.
        platform::HeadlessBackend backend;
        platform::ScopedBackend use(backend);
        c.arrange(backend.system());
        PowerOff(true);
        const auto* report = backend.log().last(Call::messageBox);
        ASSERT_NE(report, nullptr) << c.title;
        EXPECT_EQ(report->text(0), "PowerOff Error");
        EXPECT_EQ(report->text(1), c.title);
        EXPECT_EQ(report->number(0), win::MB_OK);
        EXPECT_EQ(report->window, 0u);
        EXPECT_EQ(backend.log().count(Call::messageBox), 1u);
        EXPECT_EQ(backend.log().count(Call::exitWindows), 0u) << c.title;
        EXPECT_EQ(backend.system().openKernelHandles(), 0u) << c.title;
    }
}

}  // namespace
