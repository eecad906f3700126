// The clock strip and the timed power-off of the running form.

#include <gtest/gtest.h>

#include "tests/saver/SaverTestSupport.h"

using namespace platform;

namespace saver_test {
namespace {

class ClockAndPower : public SaverTest {
protected:
    // Reads the caption of the form's clock strip, which the run timer rewrites on each tick.
    std::string strip() { return form().timelabel->Caption(); }
    // Counts every exitWindows call in the backend's log, so a single power-off reads as 1 and a
    // repeated one as more.
    std::size_t powerOffs() { return hb.log().count(Call::exitWindows); }
};

TEST_F(ClockAndPower, StripShowsDateWeekdayAndTimeEverySecond) {
    // Starts at 14:03:08 on a Wednesday; each 1000 ms tick advances the shown time one second, so
    // the first tick shows 14:03:09 and the second 14:03:10.
    hb.clock().setLocalTime(civil::makeLocalTime(2024, 5, 15, 14, 3, 8));
    writeIni("[config]\r\nshowtime=1\r\n");
    start("/s");
    show();
    EXPECT_TRUE(form().timelabel->Visible());
    EXPECT_EQ(strip(), "");  // empty until the first tick
    runFor(1000);
    EXPECT_EQ(strip(), "2024年05月15日 星期三 14:03:09");
    runFor(1000);
    EXPECT_EQ(strip(), "2024年05月15日 星期三 14:03:10");
}

TEST_F(ClockAndPower, DateAndWeekdayChangeTogetherAtMidnight) {
    // Starts two seconds before midnight on a Saturday, so the second tick lands on 00:00:00 and
    // must show the next date and Sunday in the same string.
    hb.clock().setLocalTime(civil::makeLocalTime(2024, 5, 18, 23, 59, 58));
    writeIni("[config]\r\nshowtime=1\r\n");
    start("/s");
    show();
    runFor(1000);
    EXPECT_EQ(strip(), "2024年05月18日 星期六 23:59:59");
    runFor(1000);
    EXPECT_EQ(strip(), "2024年05月19日 星期日 00:00:00");
}

TEST_F(ClockAndPower, ClockTicksInEveryModeButShowsOnlyWhenAsked) {
    for (const char* commandLine : {"/c", "/s"}) {
        SCOPED_TRACE(commandLine);
        // The first pass has no application yet, so only later passes tear the previous one down.
        if (app) {
            finish();
        }
        writeIni("[config]\r\nshowtime=0\r\n");
        start(commandLine);
        show();
        runFor(1000);
        // With showtime=0 the caption is still filled after one tick; only the strip's visibility
        // follows the setting.
        EXPECT_FALSE(strip().empty());
        EXPECT_FALSE(form().timelabel->Visible());
    }
}

TEST_F(ClockAndPower, PowerOffFiresOnceAfterTheConfiguredMinutes) {
    writeIni("[config]\r\nshutdown=1\r\nshuttime=5\r\n");
    start("/s");
    show();
    // shuttime=5 means 5 minutes, 5 × 60 × 1000 = 300000 ms, so one millisecond short of that
    // nothing has fired yet.
    runFor(300000 - 1);
    EXPECT_EQ(powerOffs(), 0u);
    runFor(1);
    ASSERT_EQ(powerOffs(), 1u) << hb.log().describe();
    EXPECT_EQ(hb.log().last(Call::exitWindows)->number(0), 12);  // power-off, forced
    EXPECT_EQ(hb.log().last(Call::exitWindows)->time, 300000u);
    // Two more full periods add no call and leave Timer2 disabled, so the power-off is one-shot.
    runFor(600000);
    EXPECT_EQ(powerOffs(), 1u);
    EXPECT_FALSE(form().Timer2->Enabled());
}

TEST_F(ClockAndPower, PowerOffNeverFiresWhenOffOrOutsideRunMode) {
    const struct {
        const char* commandLine;
        const char* ini;
    } cases[] = {
        {"/s", "[config]\r\nshutdown=0\r\nshuttime=5\r\n"},
        {"/c", "[config]\r\nshutdown=1\r\nshuttime=5\r\n"},
        {"/p 1234", "[config]\r\nshutdown=1\r\nshuttime=5\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.commandLine);
        if (app) {
            finish();
        }
        // The log is shared across passes, so it is cleared to count each case on its own.
        hb.log().clear();
        writeIni(c.ini);
        start(c.commandLine);
        show();
        runFor(2 * 300000);
        EXPECT_EQ(powerOffs(), 0u);
    }
}

}  // namespace
}  // namespace saver_test
