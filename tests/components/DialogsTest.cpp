/*
 * Tests of the open-file dialog and of MessageDlg against the fixture's system, which returns
 * queued results for the dialog and the message box. The system logs each call with its options,
 * and each test inspects that log after the call.
 */
#include <gtest/gtest.h>

#include "Fixture.h"

namespace components_test {
namespace {

using namespace platform::win;

using DialogsTest = ComponentsTest;

// The dialog passes its options to the system as separate flags, with the form's window as owner
// and the current FileName as the starting name. A chosen result replaces FileName.
TEST_F(DialogsTest, OpenDialogPassesItsSettingsAndKeepsTheChoice) {
    auto form = MakeComponent<TForm>();
    form->Show();
    auto* od1 = Create<TOpenDialog>(form.get());
    od1->SetFilter("flash文件|*.swf");
    od1->SetDefaultExt("swf");
    od1->SetOptions({ofHideReadOnly, ofPathMustExist, ofFileMustExist, ofEnableSizing});
    od1->SetFileName("D:\\movies\\a.swf");

    sys().queueOpenFileResult(std::string("D:\\movies\\b.swf"));
    EXPECT_TRUE(od1->Execute());
    EXPECT_EQ(od1->FileName(), "D:\\movies\\b.swf");
    const auto* call = log().last(platform::Call::openFileDialog);
    ASSERT_NE(call, nullptr);
    ASSERT_TRUE(call->dialog.has_value());
    const auto& options = *call->dialog;
    EXPECT_EQ(options.owner, form->Handle());
    EXPECT_EQ(options.filter, "flash文件|*.swf");
    EXPECT_EQ(options.defaultExtension, "swf");
    EXPECT_EQ(options.fileName, "D:\\movies\\a.swf");
    EXPECT_EQ(options.title, "");
    EXPECT_EQ(options.initialDir, "");
    EXPECT_TRUE(options.hideReadOnly && options.pathMustExist && options.fileMustExist && options.enableSizing);

    // Cancelled: the name stays.
    sys().queueOpenFileResult(std::nullopt);
    // A cancelled dialog returns false, and FileName keeps the last chosen name.
    EXPECT_FALSE(od1->Execute());
    EXPECT_EQ(od1->FileName(), "D:\\movies\\b.swf");

    // Options left out of the set reach the system as false.
    od1->SetOptions({ofEnableSizing});
    od1->Execute();
    const auto& fewer = *log().last(platform::Call::openFileDialog)->dialog;
    EXPECT_FALSE(fewer.hideReadOnly || fewer.pathMustExist || fewer.fileMustExist);
    EXPECT_TRUE(fewer.enableSizing);
}

// Each case pairs a type and its buttons with the expected system flags and caption. mtCustom adds
// no icon and takes the application title as its caption. Without a main form the box is owned by
// the application window, and the queued IDCANCEL comes back as mrCancel.
TEST_F(DialogsTest, MessageDlgMapsTypeAndButtonsToTheSystemBox) {
    struct Case {
        TMsgDlgType type;
        TMsgDlgButtons buttons;
        std::uint32_t flags;
        const char* caption;
    };
    const Case cases[] = {
        {mtInformation, {mbOK}, MB_OK | MB_ICONINFORMATION, "Information"},
        {mtWarning, {mbOK, mbCancel}, MB_OKCANCEL | MB_ICONWARNING, "Warning"},
        {mtError, {mbOK}, MB_OK | MB_ICONERROR, "Error"},
        {mtConfirmation, {mbYes, mbNo}, 0x4 | 0x20, "Confirm"},
        {mtConfirmation, {mbYes, mbNo, mbCancel}, 0x3 | 0x20, "Confirm"},
        {mtCustom, {mbAbort, mbRetry, mbIgnore}, 0x2, "saver"},
    };
    for (const auto& c : cases) {
        sys().queueMessageBoxResult(IDCANCEL);
        EXPECT_EQ(MessageDlg("你好", c.type, c.buttons, 0), mrCancel);
        const auto* box = log().last(platform::Call::messageBox);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(0), "你好");
        EXPECT_EQ(box->text(1), c.caption);
        EXPECT_EQ(box->number(0), std::int64_t(c.flags)) << c.caption;
        EXPECT_EQ(box->window, Application->Handle());  // no main form yet
    }
    EXPECT_EQ(MessageDlg("x", mtInformation, {mbOK}, 0), mrOk);
}

}  // namespace
}  // namespace components_test
