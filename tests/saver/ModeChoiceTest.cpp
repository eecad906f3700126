// The mode choice is a pure function of the first argument.

#include <gtest/gtest.h>

#include "saver/framework/ScreenSaver.h"

namespace {

// One row: the first argument, the mode it must give and the letter it must yield.
struct ModeCase {
    const char* argument;
    scrmode mode;
    const char* letter;
};

// The second character decides: "xs" gives S and run; "" and "s" have none and give config with no
// letter. "demo1" and "DEMO2" give E and run but "DEMO3" gives config; "UserDemo" gives S and run;
// a non-ASCII second byte is returned unchanged and gives config.
TEST(ModeChoice, FirstArgumentSelectsTheModeByItsSecondCharacter) {
    const ModeCase cases[] = {
        {"", mConfig, ""},            {"s", mConfig, ""},
        {"/s", mRun, "S"},            {"-S", mRun, "S"},
        {"xs", mRun, "S"},            {"/S:123", mRun, "S"},
        {"/p", mPreview, "P"},        {"/a", mPassword, "A"},
        {"/c", mConfig, "C"},         {"/c:5678", mConfig, "C"},
        {"/x", mConfig, "X"},         {"demo1", mRun, "E"},
        {"DEMO2", mRun, "E"},         {"UserDemo", mRun, "S"},
        {"DEMO3", mConfig, "E"},      {"/USERDEMO", mConfig, "U"},
        {"/\xC3\xA9", mConfig, "\xC3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.argument);
        EXPECT_EQ(ModeOfArgument(c.argument), c.mode);
        EXPECT_EQ(ModeLetter(c.argument), c.letter);
    }
}

}  // namespace
