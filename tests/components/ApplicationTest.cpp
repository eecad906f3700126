/*
 * Tests of the application object, run against the fixture's simulated window system, clock and
 * platform call log. They cover the hidden application window and its title, the OnMessage filter
 * that sees queued messages before they are dispatched, Terminate and Run, how errors from
 * handlers, the filter, OnCreate and design loading are reported, the screen size, and the program
 * ending when the main form's window is destroyed from outside. Each test makes input with
 * ws().userClick or ws().postMessage, calls Pump() to deliver it, and checks the outcome in the
 * log or on the windows.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "Fixture.h"

namespace components_test {
namespace {

using namespace platform::win;

// A form with one check box inside its bounds, so a simulated click on the box's window reaches
// the box's OnClick; the tests make it their main form.
class TButtonForm : public TForm {
public:
    explicit TButtonForm(TComponent* AOwner) : TForm(AOwner) {
        SetBounds(100, 100, 300, 200);
        Box = Create<TCheckBox>(this);
        Box->SetParent(this);
        Box->SetBounds(10, 10, 100, 17);
    }
    TCheckBox* Box = nullptr;
};

using ApplicationTest = ComponentsTest;

// The title is set before any call to SetTitle. SetTitle renames the same hidden window rather
// than making a new one, since findWindow returns the same handle under the new text.
TEST_F(ApplicationTest, TitleDefaultsToTheProgramNameAndCaptionsTheHiddenWindow) {
    EXPECT_EQ(Application->Title(), "saver");  // C:\Program Files\Lumora\saver.scr
    const auto h = Application->Handle();
    EXPECT_EQ(ws().findWindow("saver"), h);
    EXPECT_FALSE(ws().isVisible(h));
    Application->SetTitle("屏保自动安装");
    EXPECT_EQ(ws().findWindow("屏保自动安装"), h);
    EXPECT_EQ(ws().text(h), "屏保自动安装");
}

// The WM_USER + 5 message is queued before the click's messages, so the filter sees it first. The
// filter's Handled flag decides whether a message is dispatched.
TEST_F(ApplicationTest, FilterSeesEveryQueuedMessageBeforeDispatch) {
    TButtonForm* form = nullptr;
    Application->CreateForm(form);
    form->Show();
    Pump();
    std::vector<std::string> seen;
    int clicks = 0;
    form->Box->OnClick = [&](TObject*) {
        seen.push_back("click");
        ++clicks;
    };
    // While this is true the filter consumes the press. The box then receives only the release, so
    // no click fires, although the filter saw both halves.
    bool swallowPresses = true;
    Application->OnMessage = [&](TMsg& Msg, bool& Handled) {
        if (Msg.message == WM_LBUTTONDOWN) {
            seen.push_back("filter down");
            Handled = swallowPresses;
        } else if (Msg.message == WM_LBUTTONUP) {
            seen.push_back("filter up");
        } else if (Msg.message == WM_USER + 5) {
            seen.push_back("filter user " + std::to_string(Msg.wParam));
        }
    };
    ws().postMessage(form->Handle(), WM_USER + 5, 7, 0);
    ws().userClick(form->Box->Handle());
    Pump();
    // The press was dropped, so the box never saw a whole click.
    EXPECT_EQ(seen, (std::vector<std::string>{"filter user 7", "filter down", "filter up"}));
    EXPECT_EQ(clicks, 0);

    // With presses passed on, the same click reaches the box, and its handler runs after the
    // filter has seen both messages.
    swallowPresses = false;
    seen.clear();
    clock().advance(1000);
    ws().userClick(form->Box->Handle());
    Pump();
    EXPECT_EQ(seen, (std::vector<std::string>{"filter down", "filter up", "click"}));
}

// Terminate only posts the quit message, so Terminated stays false until Run takes that message
// from the queue. The WM_USER message posted afterwards still reaches the filter before Run
// returns. Run also shows the main form before it starts the loop.
TEST_F(ApplicationTest, TerminatePostsTheQuitMessageAndRunEndsThere) {
    TButtonForm* form = nullptr;
    Application->CreateForm(form);
    EXPECT_EQ(Application->MainForm(), form);
    EXPECT_TRUE(form->HandleAllocated());
    EXPECT_FALSE(form->Visible());
    int handled = 0;
    Application->OnMessage = [&](TMsg&, bool&) { ++handled; };
    Application->Terminate();
    EXPECT_FALSE(Application->Terminated());  // only posted
    EXPECT_EQ(ws().quitCode(), 0);
    ws().postMessage(form->Handle(), WM_USER, 0, 0);
    Application->Run();
    EXPECT_TRUE(Application->Terminated());
    EXPECT_TRUE(form->Visible());  // Run showed the main form
    EXPECT_TRUE(ws().isVisible(form->Handle()));
    EXPECT_GE(handled, 1);
}

// With SetShowMainForm(false), Run reaches the quit message without showing the form. Exactly two
// top-level windows then exist.
TEST_F(ApplicationTest, RunLeavesTheMainFormHiddenWhenAsked) {
    Application->SetShowMainForm(false);
    TButtonForm* form = nullptr;
    Application->CreateForm(form);
    Application->Terminate();
    Application->Run();
    EXPECT_FALSE(ws().isVisible(form->Handle()));
    EXPECT_EQ(ws().topLevelWindows().size(), 2u);  // the form and the application window, both hidden
}

// Each case throws a different kind of value from OnClick. The report is an OK box with an error
// icon, owned by the form, captioned with the application title. The text is the exception's
// message with a period added when it lacks one: "Done." stays as it is, and "bad movie" gains
// one. A thrown value that is not an exception reads "Unknown error.".
TEST_F(ApplicationTest, ErrorsEscapingHandlersAreReportedAndTheProgramGoesOn) {
    Application->SetTitle("vesk30");
    TButtonForm* form = nullptr;
    Application->CreateForm(form);
    form->Show();
    Pump();
    struct Case {
        std::function<void()> raise;
        const char* text;
    };
    const Case cases[] = {
        {[] { throw EIniFileException("Unable to write to vesk30.ini"); }, "Unable to write to vesk30.ini."},
        {[] { throw Exception("Done."); }, "Done."},
        {[] { throw std::runtime_error("bad movie"); }, "bad movie."},
        {[] { throw 42; }, "Unknown error."},
    };
    // Counting clicks proves that every handler ran, so each of the four boxes belongs to its own
    // throw. The loop carrying on shows that the program goes on after each report.
    int clicks = 0;
    for (const auto& c : cases) {
        form->Box->OnClick = [&](TObject*) {
            ++clicks;
            c.raise();
        };
        clock().advance(1000);
        ws().userClick(form->Box->Handle());
        Pump();
        const auto* box = log().last(platform::Call::messageBox);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(0), c.text);
        EXPECT_EQ(box->text(1), "vesk30");
        EXPECT_EQ(box->number(0), std::int64_t(MB_OK | MB_ICONERROR));
        EXPECT_EQ(box->window, form->Handle());
    }
    EXPECT_EQ(clicks, 4);
    EXPECT_EQ(log().count(platform::Call::messageBox), 4u);

    // EAbort is silent.
    form->Box->OnClick = [](TObject*) { Abort(); };
    clock().advance(1000);
    ws().userClick(form->Box->Handle());
    Pump();
    // The count stays at four: the exception raised by Abort reaches the same reporting path, but
    // it shows no box.
    EXPECT_EQ(log().count(platform::Call::messageBox), 4u);

    // An error in the filter drops that message only.
    Application->OnMessage = [](TMsg& Msg, bool&) {
        // An exception thrown in the filter is reported like one from a handler. Only that message
        // is dropped, and Terminated stays false.
        if (Msg.message == WM_USER) {
            throw Exception("filter");
        }
    };
    ws().postMessage(form->Handle(), WM_USER, 0, 0);
    Pump();
    EXPECT_EQ(log().last(platform::Call::messageBox)->text(0), "filter.");
    EXPECT_FALSE(Application->Terminated());
}

// Once OnException is set, it receives the exception in place of the box. The message arrives as
// thrown, without the period the standard report adds.
TEST_F(ApplicationTest, OnExceptionReplacesTheStandardReport) {
    std::string reported;
    Application->OnException = [&](TObject*, const Exception& E) { reported = E.Message(); };
    TButtonForm* form = nullptr;
    Application->CreateForm(form);
    form->Show();
    form->Box->OnClick = [](TObject*) { throw Exception("x"); };
    ws().userClick(form->Box->Handle());
    Pump();
    EXPECT_EQ(reported, "x");
    EXPECT_EQ(log().count(platform::Call::messageBox), 0u);
}

// Step is set before the throw, so a test can tell that CreateForm ran OnCreate after the
// constructor.
class TFailingCreate : public TForm {
public:
    explicit TFailingCreate(TComponent* AOwner) : TForm(AOwner) {
        OnCreate = [this](TObject*) {
            Step = 1;
            throw Exception("Player not registered");
        };
    }
    int Step = 0;
};

// The error from OnCreate is reported in a box, and CreateForm does not pass it on. The reference
// is still filled, and the form still becomes the main form.
TEST_F(ApplicationTest, AnErrorInOnCreateIsReportedAndTheFormIsMadeAllTheSame) {
    TFailingCreate* form = nullptr;
    Application->CreateForm(form);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Step, 1);
    EXPECT_EQ(Application->MainForm(), form);
    ASSERT_EQ(log().count(platform::Call::messageBox), 1u);
    EXPECT_EQ(log().last(platform::Call::messageBox)->text(0), "Player not registered.");
}

// The part owned by this form throws from Loaded, which CreateForm calls after the constructor,
// while the design is being finished.
class TFailingDesign : public TForm {
public:
    explicit TFailingDesign(TComponent* AOwner) : TForm(AOwner) { Create<TBrokenPart>(this); }
    class TBrokenPart : public TComponent {
    public:
        explicit TBrokenPart(TComponent* AOwner) : TComponent(AOwner) {}
        void Loaded() override { throw Exception("cannot create the player"); }
    };
};

// An exception from Loaded leaves CreateForm. The reference stays null, the application owns no
// component and there is no main form, so the half-made form has been removed.
TEST_F(ApplicationTest, AnErrorWhileLoadingTheDesignLeavesNoForm) {
    TFailingDesign* form = nullptr;
    EXPECT_THROW(Application->CreateForm(form), Exception);
    EXPECT_EQ(form, nullptr);
    EXPECT_EQ(Application->ComponentCount(), 0);
    EXPECT_EQ(Application->MainForm(), nullptr);
}

// The fixture starts at 1024 by 768. Screen reads the platform on each call, so a change of size
// shows at once.
TEST_F(ApplicationTest, ScreenSizeComesFromThePlatform) {
    EXPECT_EQ(Screen->Width(), 1024);
    EXPECT_EQ(Screen->Height(), 768);
    ws().setScreenSize({1920, 1080});
    EXPECT_EQ(Screen->Width(), 1920);
}

// Destroying the form's window from outside also destroys its child windows. The next Pump finds
// the main form's window gone and ends the application.
TEST_F(ApplicationTest, AMainFormWhoseWindowIsDestroyedByOthersEndsTheProgram) {
    // As when the preview window a saver was made a child of goes away.
    TButtonForm* form = nullptr;
    Application->CreateForm(form);
    const auto box = form->Box->Handle();
    ws().destroyWindow(form->Handle());
    EXPECT_FALSE(form->HandleAllocated());
    EXPECT_FALSE(form->Box->HandleAllocated());
    EXPECT_FALSE(ws().isWindow(box));
    Pump();
    EXPECT_TRUE(Application->Terminated());
}

}  // namespace
}  // namespace components_test
