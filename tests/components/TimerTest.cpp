/*
 * Runs a TTimer on the fixture's fake clock and message loop: RunFor advances time and delivers
 * the resulting ticks, and each OnTimer call records the milliseconds since start. The timer is
 * created disabled with a 500 ms interval and owned by a plain component, so each test switches it
 * on when its measured period should begin. The tests cover enabling, interval changes, a missing
 * handler, a tick queued before disabling, an exception from the handler and release of the owner.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Fixture.h"

namespace components_test {
namespace {

class TimerTest : public ComponentsTest {
protected:
    TimerTest() {
        owner = MakeComponent<TComponent>();
        timer = Create<TTimer>(owner.get());
        timer->SetEnabled(false);
        timer->SetInterval(500);
        timer->OnTimer = [this](TObject* Sender) {
            EXPECT_EQ(Sender, timer);
            // Elapsed time since start, so ticks read as 500, 1000 and so on.
            ticks.push_back(clock().now() - start);
        };
        start = clock().now();
    }
    TComponentPtr<TComponent> owner;
    TTimer* timer = nullptr;
    std::vector<std::uint64_t> ticks;
    std::uint64_t start = 0;
};

TEST_F(TimerTest, TicksEveryIntervalWhileEnabled) {
    RunFor(1000);
    EXPECT_TRUE(ticks.empty());
    // Reset so that the first tick after enabling reads 500.
    start = clock().now();
    timer->SetEnabled(true);
    RunFor(1600);
    // 1600 ms hold three whole periods.
    EXPECT_EQ(ticks, (std::vector<std::uint64_t>{500, 1000, 1500}));
    timer->SetEnabled(false);
    RunFor(2000);
    EXPECT_EQ(ticks.size(), 3u);
}

TEST_F(TimerTest, ChangingTheIntervalRestartsTheCountdownTheSameValueDoesNothing) {
    timer->SetEnabled(true);
    RunFor(400);
    timer->SetInterval(500);  // the same: the countdown goes on
    RunFor(200);
    EXPECT_EQ(ticks, (std::vector<std::uint64_t>{500}));
    timer->SetInterval(3000);  // at 600: next tick at 3600
    RunFor(3100);
    // 3000 counted from 600 gives 3600; the next tick comes 3000 later, at 6600.
    EXPECT_EQ(ticks, (std::vector<std::uint64_t>{500, 3600}));
    timer->SetEnabled(true);  // already on: nothing restarts
    RunFor(3000);
    EXPECT_EQ(ticks, (std::vector<std::uint64_t>{500, 3600, 6600}));
}

TEST_F(TimerTest, TicksWithoutAHandlerOrAfterDisablingDoNothing) {
    auto handler = timer->OnTimer;
    timer->OnTimer = nullptr;
    timer->SetEnabled(true);
    RunFor(1200);  // ticks arrive and are ignored
    timer->OnTimer = handler;
    RunFor(400);
    // The ticks at 500 and 1000 found no handler; restoring it at 1200 leaves the countdown
    // unchanged, so the next tick is at 1500.
    EXPECT_EQ(ticks, (std::vector<std::uint64_t>{1500}));
    // A tick already queued when the timer is switched off does nothing.
    ws().advanceBy(500);
    timer->SetEnabled(false);
    Pump();
    EXPECT_EQ(ticks.size(), 1u);
}

TEST_F(TimerTest, AnErrorInATickIsReportedAndTheTimerGoesOn) {
    Application->SetTitle("vesk30");
    timer->OnTimer = [this](TObject*) {
        ticks.push_back(clock().now() - start);
        throw Exception("Player failed");
    };
    timer->SetEnabled(true);
    RunFor(1000);
    EXPECT_EQ(ticks, (std::vector<std::uint64_t>{500, 1000}));
    const auto boxes = log().of(platform::Call::messageBox);
    ASSERT_EQ(boxes.size(), 2u);
    // Each exception message is shown in a message box with a full stop added and the application
    // title as its second text; the timer keeps firing, so two ticks give two boxes.
    EXPECT_EQ(boxes[0].text(0), "Player failed.");
    EXPECT_EQ(boxes[0].text(1), "vesk30");
}

TEST_F(TimerTest, DestroyingATimerStopsIt) {
    timer->SetEnabled(true);
    // Releasing the owner ends the timer, and no tick reaches the handler afterwards.
    owner.reset();
    RunFor(2000);
    EXPECT_TRUE(ticks.empty());
}

}  // namespace
}  // namespace components_test
