// The settings file: what a start reads into the panel's controls and the
// form's fields, and the bytes the writer leaves.

#include <gtest/gtest.h>

#include <functional>

#include "components/IniFiles.h"
#include "saver/config/Settings.h"
#include "tests/saver/SaverTestSupport.h"

using namespace platform;

namespace saver_test {
namespace {

class Settings : public SaverTest {};

const char* const kIniPath = "C:\\WINDOWS\\vesk30.ini";

TEST_F(Settings, NoFileGivesTheDefaultsAndReadingCreatesNothing) {
    start("/c");
    TveskForm& f = form();
    EXPECT_TRUE(f.CheckBox1->Checked());
    EXPECT_FALSE(f.CheckBox3->Checked());
    EXPECT_EQ(f.Edit1->Text(), "");
    EXPECT_FALSE(f.CheckBox6->Checked());
    EXPECT_EQ(f.SpinEdit2->Value(), 30);
    EXPECT_TRUE(f.CheckBox8->Checked());
    EXPECT_FALSE(f.CheckBox4->Checked());
    EXPECT_FALSE(f.CheckBox5->Checked());
    EXPECT_FALSE(f.CheckBox2->Checked());  // checked in the design; the reader's default wins
    EXPECT_TRUE(f.SkipStalls());
    EXPECT_EQ(f.ShutdownMs(), 30 * 60000);
    EXPECT_FALSE(sys().exists(kIniPath));
}

struct ReadCase {
    const char* name;
    const char* ini;
    std::function<void(TveskForm&)> check;
};

TEST_F(Settings, ValuesAndTheRulesThatActWhileReading) {
    const ReadCase cases[] = {
        {"folder play forces skipping", "[config]\r\nskip=0\r\nplaydirectory=1\r\n",
         [](TveskForm& f) {
             EXPECT_TRUE(f.CheckBox1->Checked());
             EXPECT_FALSE(f.CheckBox1->Enabled());
             EXPECT_TRUE(f.SkipStalls());
             EXPECT_TRUE(f.PlayDirectory());
         }},
        {"skipping off alone", "[config]\r\nskip=0\r\n",
         [](TveskForm& f) {
             EXPECT_FALSE(f.CheckBox1->Checked());
             EXPECT_TRUE(f.CheckBox1->Enabled());
             EXPECT_FALSE(f.SkipStalls());
         }},
        {"allowed clicks allow movement", "[config]\r\nallowmouse=0\r\nallowclick=1\r\n",
         [](TveskForm& f) {
             EXPECT_TRUE(f.CheckBox8->Checked());
             EXPECT_TRUE(f.CheckBox4->Checked());
         }},
        {"movement alone", "[config]\r\nallowmouse=0\r\n", [](TveskForm& f) { EXPECT_FALSE(f.CheckBox8->Checked()); }},
        {"minutes below the range", "[config]\r\nshuttime=3\r\n",
         [](TveskForm& f) {
             EXPECT_EQ(f.SpinEdit2->Value(), 5);
             EXPECT_EQ(f.ShutdownMs(), 300000);
         }},
        {"minutes above the range", "[config]\r\nshuttime=2000\r\n",
         [](TveskForm& f) { EXPECT_EQ(f.ShutdownMs(), 86400000); }},
        {"minutes not a number", "[config]\r\nshuttime=abc\r\n", [](TveskForm& f) { EXPECT_EQ(f.SpinEdit2->Value(), 30); }},
        {"minutes in hexadecimal", "[config]\r\nshuttime=0x3C\r\nshutdown=1\r\n",
         [](TveskForm& f) {
             EXPECT_EQ(f.SpinEdit2->Value(), 60);
             EXPECT_TRUE(f.Shutdown());
         }},
        {"Boolean words give the defaults", "[config]\r\nskip=yes\r\nshowtime=yes\r\nallowkey=true\r\n",
         [](TveskForm& f) {
             EXPECT_TRUE(f.CheckBox1->Checked());
             EXPECT_FALSE(f.CheckBox2->Checked());
             EXPECT_FALSE(f.CheckBox5->Checked());
         }},
        {"any non-zero integer is true", "[config]\r\nshowtime=2\r\nallowkey=-1\r\nshutdown=0x10\r\n",
         [](TveskForm& f) {
             EXPECT_TRUE(f.CheckBox2->Checked());
             EXPECT_TRUE(f.CheckBox5->Checked());
             EXPECT_TRUE(f.CheckBox6->Checked());
         }},
        {"names without regard to case", "[CONFIG]\r\nSKIP=0\r\nPlayFile=C:\\movies\\电影.swf\r\n",
         [](TveskForm& f) {
             EXPECT_FALSE(f.CheckBox1->Checked());
             EXPECT_EQ(f.Edit1->Text(), "C:\\movies\\电影.swf");
             EXPECT_EQ(f.PlayFile(), "C:\\movies\\电影.swf");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeIni(c.ini);
        start("/c");
        c.check(form());
        finish();
    }
}

TEST_F(Settings, AllowedClicksKeepTheCursorShownInRunMode) {
    writeIni("[config]\r\nallowmouse=0\r\nallowclick=1\r\n");
    start("/s");
    EXPECT_FALSE(form().ScreenSaver1->AutoMouseHide());
    EXPECT_TRUE(win().cursorShown());
}

TEST_F(Settings, WriterCreatesTheFileWithTheNineKeysInOrder) {
    WriteSettings(TSaverSettings{});
    EXPECT_EQ(sys().readFile(kIniPath).value_or("<none>"),
              "[config]\r\nskip=1\r\nplaydirectory=0\r\nplayfile=\r\nshutdown=0\r\nshuttime=30\r\n"
              "allowmouse=1\r\nallowclick=0\r\nallowkey=0\r\nshowtime=0\r\n");
    // One profile call per key, each naming the bare file; then the flush.
    const auto writes = hb.log().of(Call::writeProfileString);
    ASSERT_EQ(writes.size(), 10u);
    const char* keys[] = {"skip", "playdirectory", "playfile", "shutdown", "shuttime",
                          "allowmouse", "allowclick", "allowkey", "showtime"};
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(writes[i].text(0), "config");
        EXPECT_EQ(writes[i].text(1), keys[i]);
        EXPECT_EQ(writes[i].text(3), "vesk30.ini");
    }
    EXPECT_EQ(writes[9].text(0), "<null>");
}

TEST_F(Settings, WriterReplacesTheNineValuesInPlaceAndKeepsTheRest) {
    writeIni("[other]\r\na=1\r\n\r\n[config]\r\nshowtime=1\r\nextra=keep\r\nskip=0\r\n");
    TSaverSettings s;
    s.PlayDirectory = true;
    s.PlayFile = "D:\\movies\\ocean.swf";
    s.ShutTime = 2;
    s.ShowTime = true;
    WriteSettings(s);
    EXPECT_EQ(sys().readFile(kIniPath).value_or("<none>"),
              "[other]\r\na=1\r\n\r\n[config]\r\nshowtime=1\r\nextra=keep\r\nskip=1\r\nplaydirectory=1\r\n"
              "playfile=D:\\movies\\ocean.swf\r\nshutdown=0\r\nshuttime=2\r\nallowmouse=1\r\nallowclick=0\r\n"
              "allowkey=0\r\n");
}

TEST_F(Settings, AnUnwritableWindowsFolderFailsAtTheFirstKey) {
    sys().setFolderReadOnly("C:\\WINDOWS");
    try {
        WriteSettings(TSaverSettings{});
        FAIL() << "the write should have failed";
    } catch (const EIniFileException& e) {
        EXPECT_EQ(e.Message(), "Unable to write to vesk30.ini");
    }
    EXPECT_EQ(hb.log().count(Call::writeProfileString), 2u);  // "skip", then the flush
    EXPECT_FALSE(sys().exists(kIniPath));
}

}  // namespace
}  // namespace saver_test
