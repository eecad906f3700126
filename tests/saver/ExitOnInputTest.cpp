// Exit on input in run mode: the grace period, the movement threshold, the
// exemptions of the three check boxes, the right-button press that never
// gets through, and the close check's veto.

#include <gtest/gtest.h>

#include "saver/player/ShockwaveFlash.h"
#include "tests/saver/SaverTestSupport.h"

using namespace platform;
using namespace platform::win;

namespace saver_test {
namespace {

const TPoint kStart{512, 384};  // the headless cursor's starting place

class ExitOnInput : public SaverTest {
protected:
    // Run mode with a movie and the given settings; the first messages are
    // handled (the grace period starts), then, unless told otherwise, the
    // grace period is let pass.
    void run(const std::string& ini, bool passGrace = true) {
        sys().addFile("C:\\movies\\a.swf", Movie(50));
        writeIni("[config]\r\nplayfile=C:\\movies\\a.swf\r\n" + ini);
        start("/s");
        show();
        pump();
        ASSERT_NE(form().StartTime(), 0);
        if (passGrace) {
            runFor(2100);
        }
    }
};

TEST_F(ExitOnInput, MovementBeyondFifteenPixelsOnAnAxisEnds) {
    run("allowmouse=0\r\n");
    win().userMoveMouse(TPoint{kStart.x + 15, kStart.y - 15});
    pump();
    EXPECT_FALSE(ended());
    // The anchor is no longer re-sampled: 16 pixels from it on one axis.
    win().userMoveMouse(TPoint{kStart.x + 16, kStart.y - 3});
    pump();
    EXPECT_TRUE(ended());
}

TEST_F(ExitOnInput, MovementIsAllowedByDefault) {
    run("");
    win().userMoveMouse(TPoint{kStart.x + 200, kStart.y + 100});
    pump();
    EXPECT_FALSE(ended());
}

TEST_F(ExitOnInput, WithinTheGracePeriodInputIsIgnoredAndTheAnchorFollows) {
    run("allowmouse=0\r\n", false);
    runFor(1000);
    win().userClick(TPoint{100, 100});
    win().userPressKey(VK_SHIFT);
    pump();
    EXPECT_FALSE(ended());
    EXPECT_EQ(form().Anchor(), (TPoint{100, 100}));
    runFor(1100);
    win().userMoveMouse(TPoint{112, 88});
    pump();
    EXPECT_FALSE(ended());  // measured from where the cursor was, not from the start
    win().userMoveMouse(TPoint{120, 100});
    pump();
    EXPECT_TRUE(ended());
}

TEST_F(ExitOnInput, ATypedCharacterEndsEvenWithinTheGracePeriod) {
    run("", false);
    win().userType("a");
    pump();
    EXPECT_TRUE(ended());
}

TEST_F(ExitOnInput, AllowedKeysStillEndOnATypedCharacter) {
    run("allowkey=1\r\n");
    win().userPressKey(VK_SHIFT);
    win().userPressKey(VK_LEFT);
    pump();
    EXPECT_FALSE(ended());
    win().userType("q");
    pump();
    EXPECT_TRUE(ended());
}

TEST_F(ExitOnInput, AllowedClicksLeaveClicksAndMovementButNotKeys) {
    run("allowmouse=0\r\nallowclick=1\r\n");
    EXPECT_TRUE(win().cursorShown());
    win().userClick(kStart);
    win().userClick(kStart, MouseButton::Middle);
    win().userMoveMouse(TPoint{900, 700});
    pump();
    EXPECT_FALSE(ended());
    win().userPressKey(VK_SHIFT);
    pump();
    EXPECT_TRUE(ended());
}

TEST_F(ExitOnInput, AltF4EndsWhenKeysAndClicksAreAllowed) {
    run("allowkey=1\r\nallowclick=1\r\n");
    win().userPressKey(VK_RETURN);  // a typed character too, exempted with the clicks
    win().userType("z");
    win().userClick(kStart);
    pump();
    EXPECT_FALSE(ended());
    win().userPressChord({VK_MENU, VK_F4});
    pump();
    EXPECT_TRUE(ended());
}

TEST_F(ExitOnInput, ARightPressNeverGetsThroughInAnyMode) {
    std::vector<std::string> seen;
    run("allowmouse=0\r\n");
    form().Flash1->OnMouseDown = [&](TObject*, TMouseButton b, int, int) { seen.push_back("down " + std::to_string(b)); };
    form().Flash1->OnMouseUp = [&](TObject*, TMouseButton b, int, int) { seen.push_back("up " + std::to_string(b)); };
    win().userClick(kStart, MouseButton::Right);
    pump();
    EXPECT_FALSE(ended());
    EXPECT_EQ(seen, (std::vector<std::string>{"up " + std::to_string(mbRight)}));
    finish();
    seen.clear();

    start("/c");
    show();
    pump();
    form().Panel2->OnMouseDown = [&](TObject*, TMouseButton b, int, int) { seen.push_back("down " + std::to_string(b)); };
    form().Panel2->OnMouseUp = [&](TObject*, TMouseButton b, int, int) { seen.push_back("up " + std::to_string(b)); };
    const TPoint empty = form().Panel2->ClientToScreen(TPoint{450, 300});
    win().userClick(empty, MouseButton::Right);
    win().userClick(empty, MouseButton::Left);
    pump();
    EXPECT_EQ(seen, (std::vector<std::string>{"up " + std::to_string(mbRight), "down " + std::to_string(mbLeft),
                                              "up " + std::to_string(mbLeft)}));
}

TEST_F(ExitOnInput, ANegativeCoordinateReadsAsALargeMove) {
    run("allowmouse=0\r\n");
    win().postMessage(form().Flash1->Handle(), WM_MOUSEMOVE, 0, makeLParam(-3, kStart.y));
    pump();
    EXPECT_TRUE(ended());
}

TEST_F(ExitOnInput, ARefusedPasswordKeepsTheSaverAndTheNextInputAsksAgain) {
    sys().setRegistryDword(HKEY_CURRENT_USER, "Control Panel\\Desktop", "ScreenSaveUsePassword", 1);
    sys().addPasswordLibraries(false);
    run("");
    win().userKeyDown('A');
    pump();
    EXPECT_FALSE(ended());
    EXPECT_EQ(hb.log().count(Call::verifyScreenSavePwd), 1u);
    EXPECT_FALSE(win().cursorShown());
    win().userClick(kStart);
    pump();
    EXPECT_FALSE(ended());
    EXPECT_EQ(hb.log().count(Call::verifyScreenSavePwd), 2u);
}

}  // namespace
}  // namespace saver_test
