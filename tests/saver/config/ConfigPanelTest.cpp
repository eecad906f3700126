// The configuration dialog driven like a user: OK, Cancel, the web page,
// browsing for a movie, the check-box rules, the minutes field, and the
// two pictures.

#include <gtest/gtest.h>

#include <set>

#include "saver/config/PanelPictures.h"
#include "tests/saver/SaverTestSupport.h"

using namespace platform;
using namespace platform::win;

namespace saver_test {
namespace {

const char* const kIniPath = "C:\\WINDOWS\\vesk30.ini";

class ConfigPanel : public SaverTest {
protected:
    // Starts configuration mode and shows the dialog.
    void open(const std::string& ini) {
        if (!ini.empty()) {
            writeIni(ini);
        }
        start("/c");
        show();
        pump();
        hb.log().clear();  // the settings were read: only what the user does counts
    }
    // A click in the middle of a control of the panel, windowless or not.
    void clickOn(TControl* control) {
        const TPoint p = form().Panel2->ClientToScreen(
            TPoint{control->Left() + control->Width() / 2, control->Top() + control->Height() / 2});
        win().userClick(p);
        pump();
    }
    std::string ini() { return sys().readFile(kIniPath).value_or("<none>"); }
    std::vector<std::string> items() {
        std::vector<std::string> out;
        for (int i = 0; i < form().ListBox1->Count(); ++i) {
            out.push_back(form().ListBox1->Items()->Strings(i));
        }
        return out;
    }
};

using Items = std::vector<std::string>;

TEST_F(ConfigPanel, OkWritesTheNineKeysFromTheControlsAndCloses) {
    sys().addFile("C:\\movies\\sea.swf", Movie(5));
    open("[config]\r\nplayfile=C:\\movies\\sea.swf\r\nskip=0\r\nshowtime=1\r\n");
    clickOn(form().CheckBox6);  // power-off on
    clickOn(form().CheckBox2);  // clock off
    clickOn(form().CheckBox5);  // keys do not exit
    ASSERT_FALSE(ended());
    clickOn(form().SpeedButton1);
    EXPECT_EQ(ini(),
              "[config]\r\nplayfile=C:\\movies\\sea.swf\r\nskip=0\r\nshowtime=0\r\nplaydirectory=0\r\n"
              "shutdown=1\r\nshuttime=30\r\nallowmouse=1\r\nallowclick=0\r\nallowkey=1\r\n");
    // Nine profile calls in writing order, then the flush.
    const auto writes = hb.log().of(Call::writeProfileString);
    ASSERT_EQ(writes.size(), 10u);
    EXPECT_EQ(writes[0].text(1), "skip");
    EXPECT_EQ(writes[8].text(1), "showtime");
    EXPECT_TRUE(ended());
}

TEST_F(ConfigPanel, MinutesAreSavedAsTypedAndBroughtIntoRangeAtTheNextStart) {
    open("");
    auto* spin = form().SpinEdit2;
    win().userClick(spin->Handle());
    pump();  // the click focuses the field
    for (int i = 0; i < 2; ++i) {
        win().userPressKey(VK_BACK);
    }
    win().userType("2x\r");  // a letter and Enter are dropped
    pump();
    EXPECT_EQ(spin->Text(), "2");
    clickOn(form().SpeedButton1);  // the button takes no focus: the field keeps "2"
    EXPECT_NE(ini().find("shuttime=2\r\n"), std::string::npos) << ini();
    finish();

    start("/c");
    EXPECT_EQ(form().SpinEdit2->Text(), "5");
}

TEST_F(ConfigPanel, MinutesThatAreNoIntegerSaveFive) {
    open("");
    form().SpinEdit2->SetText("-");
    clickOn(form().SpeedButton1);
    EXPECT_NE(ini().find("shuttime=5\r\n"), std::string::npos) << ini();
}

// Cancel, Alt+F4 and the title bar's close button, after changes.
enum class Dismissal { Cancel, AltF4, CloseButton };

class Dismiss : public ConfigPanel, public ::testing::WithParamInterface<Dismissal> {};

TEST_P(Dismiss, LeavesTheFileUntouched) {
    const std::string original = "[config]\r\nskip=0\r\n";
    open(original);
    clickOn(form().CheckBox3);
    clickOn(form().CheckBox4);
    switch (GetParam()) {
        case Dismissal::Cancel: clickOn(form().SpeedButton2); break;
        case Dismissal::AltF4: win().userPressChord({VK_MENU, VK_F4}); break;
        case Dismissal::CloseButton: win().postMessage(form().Handle(), WM_SYSCOMMAND, SC_CLOSE, 0); break;
    }
    pump();
    EXPECT_TRUE(ended());
    EXPECT_EQ(ini(), original);
    EXPECT_EQ(hb.log().count(Call::writeProfileString), 0u);
}

INSTANTIATE_TEST_SUITE_P(Ways, Dismiss, ::testing::Values(Dismissal::Cancel, Dismissal::AltF4, Dismissal::CloseButton));

TEST_F(ConfigPanel, EnterAndEscPressNoButton) {
    open("");
    win().userClick(form().Edit1->Handle());
    win().userPressKey(VK_RETURN);
    win().userPressKey(VK_ESCAPE);
    pump();
    EXPECT_FALSE(ended());
    EXPECT_EQ(ini(), "<none>");
}

TEST_F(ConfigPanel, AFailingWriteShowsTheErrorAndKeepsThePanelOpen) {
    open("");
    sys().setFolderReadOnly("C:\\WINDOWS");
    clickOn(form().SpeedButton1);
    const auto boxes = hb.log().of(Call::messageBox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text(0), "Unable to write to vesk30.ini.");
    EXPECT_EQ(boxes[0].text(1), "vesk30");
    EXPECT_FALSE(ended());
    EXPECT_TRUE(form().Visible());
    EXPECT_EQ(ini(), "<none>");
}

TEST_F(ConfigPanel, HelpAndTheWelcomeLineOpenTheWebPage) {
    open("");
    sys().setShellExecuteResult(2);  // the shell fails: nothing is reported
    clickOn(form().SpeedButton4);
    clickOn(form().Label4);
    const auto opens = hb.log().of(Call::shellExecute);
    ASSERT_EQ(opens.size(), 2u);
    for (const auto& call : opens) {
        EXPECT_EQ(call.window, 0u);
        EXPECT_EQ(call.text(0), "open");
        EXPECT_EQ(call.text(1).rfind("https://", 0), 0u) << call.text(1);
        EXPECT_EQ(call.text(2), "");
        EXPECT_EQ(call.text(3), "");
        EXPECT_EQ(call.number(0), SW_SHOW);
    }
    EXPECT_EQ(hb.log().count(Call::messageBox), 0u);
    EXPECT_FALSE(ended());
}

TEST_F(ConfigPanel, FolderPlayForcesStallSkipping) {
    open("[config]\r\nskip=0\r\n");
    auto& f = form();
    clickOn(f.CheckBox3);
    EXPECT_TRUE(f.CheckBox1->Checked());
    EXPECT_FALSE(f.CheckBox1->Enabled());
    clickOn(f.CheckBox3);
    EXPECT_TRUE(f.CheckBox1->Enabled());
    EXPECT_TRUE(f.CheckBox1->Checked());
}

TEST_F(ConfigPanel, AllowedClicksImplyAllowedMovement) {
    open("[config]\r\nallowmouse=0\r\n");
    auto& f = form();
    clickOn(f.CheckBox4);
    EXPECT_TRUE(f.CheckBox8->Checked());
    clickOn(f.CheckBox4);  // unchecking leaves movement allowed
    EXPECT_TRUE(f.CheckBox8->Checked());
    clickOn(f.CheckBox4);
    clickOn(f.CheckBox8);  // unchecked by hand, still enabled
    EXPECT_FALSE(f.CheckBox8->Checked());
    clickOn(f.CheckBox5);  // the same rule again, looking at CheckBox4 only
    EXPECT_TRUE(f.CheckBox8->Checked());
}

class Browse : public ConfigPanel {
protected:
    std::vector<OpenFileOptions> dialogs;
    void answer(std::optional<std::string> path) {
        sys().setOpenFileHandler([this, path](const OpenFileOptions& options) {
            dialogs.push_back(options);
            return path;
        });
    }
    void browse() { clickOn(form().sp5); }
};

TEST_F(Browse, TheDialogIsForMoviesAndOpensOnTheChosenOneWhenItExists) {
    sys().addFile("C:\\movies\\sea.swf", Movie(5));
    open("[config]\r\nplayfile=C:\\movies\\sea.swf\r\n");
    answer(std::nullopt);
    browse();
    ASSERT_EQ(dialogs.size(), 1u);
    const auto& d = dialogs[0];
    EXPECT_EQ(d.filter, "flash文件|*.swf");
    EXPECT_EQ(d.defaultExtension, "swf");
    EXPECT_EQ(d.fileName, "C:\\movies\\sea.swf");
    EXPECT_EQ(d.title, "");
    EXPECT_EQ(d.initialDir, "");
    EXPECT_TRUE(d.hideReadOnly && d.pathMustExist && d.fileMustExist && d.enableSizing);
    EXPECT_EQ(d.owner, form().Handle());
    // Cancelled: nothing changes.
    EXPECT_EQ(form().Edit1->Text(), "C:\\movies\\sea.swf");
    EXPECT_EQ(items(), (Items{"sea.swf"}));
    EXPECT_TRUE(movieLoads("flash2").empty());
}

TEST_F(Browse, AMissingOrFolderPathKeepsTheNameTheDialogHad) {
    sys().addFile("C:\\movies\\sea.swf", Movie(5));
    open("[config]\r\nplayfile=C:\\movies\\gone.swf\r\n");
    answer(std::nullopt);
    browse();
    form().Edit1->SetText("C:\\movies");
    browse();
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(dialogs[0].fileName, "");
    EXPECT_EQ(dialogs[1].fileName, "");
}

TEST_F(Browse, AChosenMovieListsItsFolderSortedAndPlaysInThePreview) {
    sys().addFolder("D:\\films");
    sys().addFile("D:\\films\\b.swf", Movie(5));
    sys().addFile("D:\\films\\A.swf", Movie(5));
    sys().addFile("D:\\films\\c.swf", Movie(5));
    open("[config]\r\nplaydirectory=0\r\n");
    answer("D:\\films\\b.swf");
    browse();
    EXPECT_EQ(items(), (Items{"A.swf", "b.swf", "c.swf"}));
    EXPECT_EQ(form().ListBox1->ItemIndex(), 1);
    EXPECT_EQ(form().PlayDir(), "D:\\films\\");
    EXPECT_EQ(form().Edit1->Text(), "D:\\films\\b.swf");
    EXPECT_EQ(movieLoads("flash2"), (Items{"D:\\films\\b.swf"}));
    EXPECT_FALSE(form().CheckBox3->Checked());  // browsing changes no other setting

    // Another item, by the arrow key: the path and the preview follow, and
    // OK saves it.
    win().userClick(form().ListBox1->Handle());
    pump();
    win().userPressKey(VK_DOWN);
    pump();
    EXPECT_EQ(form().Edit1->Text(), "D:\\films\\c.swf");
    EXPECT_EQ(movieLoads("flash2").back(), "D:\\films\\c.swf");
    clickOn(form().SpeedButton1);
    EXPECT_NE(ini().find("playfile=D:\\films\\c.swf\r\n"), std::string::npos) << ini();
}

TEST_F(Browse, AChosenMovieThatIsNotListedSelectsTheFirst) {
    sys().addFolder("D:\\films");
    sys().addFile("D:\\films\\b.swf", Movie(5));
    sys().addFile("D:\\films\\plain.swf", Movie(5), FILE_ATTRIBUTE_NORMAL);
    open("");
    answer("D:\\films\\plain.swf");
    browse();
    EXPECT_EQ(items(), (Items{"b.swf"}));
    EXPECT_EQ(form().ListBox1->ItemIndex(), 0);
    EXPECT_EQ(form().Edit1->Text(), "D:\\films\\b.swf");
}

TEST_F(Browse, AFolderWithoutListedMoviesKeepsTheChosenPathAndThePreview) {
    sys().addFile("C:\\movies\\sea.swf", Movie(5));
    sys().addFolder("D:\\films");
    sys().addFile("D:\\films\\plain.swf", Movie(5), FILE_ATTRIBUTE_NORMAL);
    open("[config]\r\nplaydirectory=1\r\nplayfile=C:\\movies\\sea.swf\r\n");
    ASSERT_EQ(movieLoads("flash2"), (Items{"C:\\movies\\sea.swf"}));
    answer("D:\\films\\plain.swf");
    browse();
    EXPECT_TRUE(items().empty());
    EXPECT_EQ(form().Edit1->Text(), "D:\\films\\plain.swf");
    EXPECT_EQ(movieLoads("flash2"), (Items{"C:\\movies\\sea.swf"}));
    clickOn(form().SpeedButton1);
    EXPECT_NE(ini().find("playfile=D:\\films\\plain.swf\r\n"), std::string::npos) << ini();
}

TEST(PanelPictures, MonitorWithItsScreenAndSeeThroughWhite) {
    TBitmap monitor;
    DrawMonitorPicture(monitor);
    ASSERT_EQ(monitor.Width(), 184);
    ASSERT_EQ(monitor.Height(), 164);
    EXPECT_TRUE(monitor.Transparent());
    EXPECT_EQ(monitor.TransparentColor(), clWhite);
    // The black screen exactly: its corners black, the pixels just outside not.
    const TRect s = kMonitorScreen;
    for (auto [x, y] : {std::pair{s.left, s.top}, {s.right - 1, s.top}, {s.left, s.bottom - 1},
                        {s.right - 1, s.bottom - 1}}) {
        EXPECT_EQ(monitor.Pixels(x, y), clBlack) << x << "," << y;
    }
    for (auto [x, y] : {std::pair{s.left - 1, s.top}, {s.right, s.top}, {s.left, s.top - 1}, {s.left, s.bottom}}) {
        EXPECT_NE(monitor.Pixels(x, y), clBlack) << x << "," << y;
    }
    // Light grey case beside the screen, white around the outline.
    const TColor caseColor = monitor.Pixels(8, 60);
    EXPECT_EQ(caseColor & 0xFF, (caseColor >> 8) & 0xFF);
    EXPECT_GE(caseColor & 0xFF, 0xB0);
    EXPECT_NE(caseColor, clWhite);
    EXPECT_EQ(monitor.Pixels(0, 0), clWhite);
    EXPECT_EQ(monitor.Pixels(183, 163), clWhite);
}

TEST(PanelPictures, FolderGlyphIn16ColoursOnSeeThroughSilver) {
    TBitmap glyph;
    DrawOpenFolderGlyph(glyph);
    ASSERT_EQ(glyph.Width(), 16);
    ASSERT_EQ(glyph.Height(), 16);
    EXPECT_EQ(glyph.TransparentColor(), clSilver);
    const std::set<TColor> standard = {clBlack, clMaroon, clGreen, clOlive, clNavy, clPurple, clTeal, clGray,
                                       clSilver, clRed, clLime, clYellow, clBlue, clFuchsia, clAqua, clWhite};
    int yellow = 0;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            EXPECT_TRUE(standard.count(glyph.Pixels(x, y))) << x << "," << y;
            yellow += glyph.Pixels(x, y) == clYellow;
        }
    }
    EXPECT_GE(yellow, 40);  // a folder, not an empty square
}

TEST_F(ConfigPanel, ThePreviewLiesOnTheMonitorsScreenAndTheGradientShowsAroundIt) {
    open("");
    auto& f = form();
    EXPECT_EQ(f.Image1->Width(), 184);
    EXPECT_EQ(f.Image1->Height(), 164);
    EXPECT_FALSE(f.sp5->Glyph()->Empty());
    // flash2 covers the screen from picture column 15 and row 17 on.
    EXPECT_EQ(f.flash2->Left() - f.Image1->Left(), kMonitorScreen.left + 1);
    EXPECT_EQ(f.flash2->Top() - f.Image1->Top(), kMonitorScreen.top);
    // On the panel's surface: the picture's white corner shows the
    // gradient, its case shows grey.
    runFor(50);
    const auto panel = f.Panel2->Handle();
    const std::uint32_t corner = win().pixel(panel, f.Image1->Left(), f.Image1->Top());
    EXPECT_NE(corner, 0xFFFFFFu) << "the picture's white was painted";
    EXPECT_GT((corner >> 8) & 0xFF, corner >> 16);  // the gradient's green
    const std::uint32_t side = win().pixel(panel, f.Image1->Left() + 8, f.Image1->Top() + 60);
    EXPECT_EQ(side >> 16, (side >> 8) & 0xFF);  // the grey case
    EXPECT_NE(side, 0xFFFFFFu);
}

}  // namespace
}  // namespace saver_test
