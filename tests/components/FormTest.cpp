/*
 * Exercises forms of the component library on the headless backend: when windows are made, how
 * controls move between parents, the close sequence, keyboard routing, focus order, window shapes,
 * and resize and show events. Each test builds its forms with MakeComponent or
 * Application->CreateForm and drives them through the fixture's platform fakes. It then calls Pump
 * so that queued messages are handled before it checks the component's properties or the fake
 * window's recorded state. The headless screen is 1024 by 768, as the maximized and centred tests
 * show.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Fixture.h"

namespace components_test {
namespace {

using namespace platform::win;

// A form holding a panel that holds an edit, named and placed in its constructor without making
// any window. The tests use it to check parent-first window creation and reparenting. The edit
// sits at (5, 5) in the panel, which sits at (10, 10) in the form.
class TTwoFieldForm : public TForm {
public:
    explicit TTwoFieldForm(TComponent* AOwner) : TForm(AOwner) {
        SetName("TwoFieldForm");
        Panel1 = Create<TPanel>(this);
        Panel1->SetName("Panel1");
        Panel1->SetParent(this);
        Panel1->SetBounds(10, 10, 200, 100);
        Edit1 = Create<TEdit>(this);
        Edit1->SetName("Edit1");
        Edit1->SetParent(Panel1);
        Edit1->SetBounds(5, 5, 100, 20);
    }
    TPanel* Panel1 = nullptr;
    TEdit* Edit1 = nullptr;
};

using FormTest = ComponentsTest;

// Asking the edit for its Handle makes the form and panel windows too, each parent before its
// child.
TEST_F(FormTest, WindowsAreMadeOnFirstUseParentsFirst) {
    auto form = MakeComponent<TTwoFieldForm>();
    EXPECT_FALSE(form->HandleAllocated());
    EXPECT_FALSE(form->Panel1->HandleAllocated());

    const auto edit = form->Edit1->Handle();
    ASSERT_TRUE(form->HandleAllocated());
    ASSERT_TRUE(form->Panel1->HandleAllocated());
    EXPECT_EQ(ws().parent(edit), form->Panel1->Handle());
    EXPECT_EQ(ws().parent(form->Panel1->Handle()), form->Handle());
    EXPECT_EQ(ws().kind(form->Handle()), platform::WindowKind::Frame);
    EXPECT_EQ(ws().kind(form->Panel1->Handle()), platform::WindowKind::Container);
    EXPECT_EQ(ws().kind(edit), platform::WindowKind::Edit);
    const auto origin = ws().clientToScreen(form->Handle(), {0, 0});
    // The edit's screen rectangle is the form's client origin plus 10 + 5 = 15 on each axis, and
    // 15 + 100 = 115 by 15 + 20 = 35 at the far corner.
    EXPECT_EQ(ws().windowRect(edit), (platform::Rect{origin.x + 15, origin.y + 15, origin.x + 115, origin.y + 35}));
    EXPECT_FALSE(ws().isVisible(form->Handle()));  // forms start hidden
}

TEST_F(FormTest, ControlsCanMoveBetweenParents) {
    auto form = MakeComponent<TTwoFieldForm>();
    form->Show();
    form->Edit1->SetText("kept");
    const auto oldHandle = form->Edit1->Handle();
    // Reparenting destroys the old window and makes a new one under the form, carrying the text
    // over. The form then has two controls, the panel and the edit.
    form->Edit1->SetParent(form.get());
    // A new window under the new parent, with the control's state.
    EXPECT_FALSE(ws().isWindow(oldHandle));
    EXPECT_EQ(ws().parent(form->Edit1->Handle()), form->Handle());
    EXPECT_EQ(ws().text(form->Edit1->Handle()), "kept");
    EXPECT_EQ(form->Panel1->ControlCount(), 0);
    EXPECT_EQ(form->ControlCount(), 2);
    // With no parent the control holds no window, and asking for one throws because there is
    // nowhere to make it.
    form->Edit1->SetParent(nullptr);
    EXPECT_FALSE(form->Edit1->HandleAllocated());
    EXPECT_THROW(form->Edit1->Handle(), EInvalidOperation);  // no parent window
}

// The main form made by CreateForm asks OnCloseQuery first. With CanClose false nothing else runs
// and no quit code is posted.
TEST_F(FormTest, ClosingTheMainFormAsksThenEndsTheProgram) {
    TForm* form = nullptr;
    Application->CreateForm(form);
    std::vector<std::string> calls;
    bool allow = false;
    form->OnCloseQuery = [&](TObject*, bool& CanClose) {
        calls.push_back("query");
        CanClose = allow;
    };
    form->OnClose = [&](TObject*, TCloseAction& Action) {
        calls.push_back(Action == caHide ? "close caHide" : "close other");
    };
    form->Show();

    form->Close();
    EXPECT_EQ(calls, std::vector<std::string>{"query"});
    EXPECT_FALSE(ws().quitCode().has_value());

    // The platform's close (Alt+F4) goes the same way.
    allow = true;
    // Alt+F4 goes through the message queue, so Pump is needed before the second query and OnClose
    // run; OnClose gets Action as caHide. Closing the main form then terminates the application
    // instead of hiding the window.
    ws().userPressChord({VK_MENU, VK_F4});
    Pump();
    EXPECT_EQ(calls, (std::vector<std::string>{"query", "query", "close caHide"}));
    EXPECT_TRUE(Application->Terminated());
    EXPECT_TRUE(ws().isVisible(form->Handle()));  // the main form is not hidden, the loop just ends
}

// A second form's Close follows the Action set in its OnClose: caHide hides it, caMinimize
// minimizes it, and caNone leaves it shown.
TEST_F(FormTest, ClosingAnotherFormFollowsItsCloseAction) {
    TForm* mainForm = nullptr;
    Application->CreateForm(mainForm);
    TForm* second = nullptr;
    Application->CreateForm(second);
    TCloseAction action = caHide;
    second->OnClose = [&](TObject*, TCloseAction& Action) { Action = action; };
    second->Show();

    second->Close();
    EXPECT_FALSE(second->Visible());
    EXPECT_FALSE(ws().isVisible(second->Handle()));

    second->Show();
    action = caMinimize;
    second->Close();
    EXPECT_EQ(second->WindowState(), wsMinimized);

    action = caNone;
    second->Close();
    EXPECT_TRUE(second->Visible());

    // With caFree the form is not released inside Close. It leaves the application's components
    // only when Pump handles the queued release, while the main form stays and the program keeps
    // running.
    action = caFree;
    const int before = Application->ComponentCount();
    second->Close();
    EXPECT_EQ(Application->ComponentCount(), before);  // released only when the queue gets there
    Pump();
    EXPECT_EQ(Application->ComponentCount(), before - 1);
    EXPECT_EQ(Application->MainForm(), mainForm);
    EXPECT_FALSE(Application->Terminated());
}

// With KeyPreview on, each typed character reaches the form's OnKeyPress before the focused
// edit's. Setting Key to 0 in the form handler stops it, so "x" never reaches the edit and the
// text ends as "ab".
TEST_F(FormTest, KeyPreviewShowsTypedCharactersToTheFormFirst) {
    auto form = MakeComponent<TTwoFieldForm>();
    std::string seen;
    form->SetKeyPreview(true);
    form->OnKeyPress = [&](TObject* Sender, char16_t& Key) {
        seen += "form:" + std::string(1, char(Key)) + " ";
        if (Key == u'x') {
            Key = 0;  // swallowed: the edit never gets it
        }
        EXPECT_EQ(Sender, form.get());
    };
    form->Edit1->OnKeyPress = [&](TObject*, char16_t& Key) { seen += "edit:" + std::string(1, char(Key)) + " "; };
    form->Show();
    form->Edit1->SetFocus();
    ws().userType("axb");
    Pump();
    EXPECT_EQ(seen, "form:a edit:a form:x form:b edit:b ");
    EXPECT_EQ(form->Edit1->Text(), "ab");

    // Without preview only the control sees them.
    seen.clear();
    form->SetKeyPreview(false);
    ws().userType("c");
    Pump();
    EXPECT_EQ(seen, "edit:c ");
}

// When the form itself has the focus, preview must not deliver the same key twice: Enter and a
// space give two calls, not four.
TEST_F(FormTest, TheFocusedFormItselfGetsItsKeyPressOnce) {
    auto form = MakeComponent<TForm>();
    int presses = 0;
    form->SetKeyPreview(true);
    form->OnKeyPress = [&](TObject*, char16_t&) { ++presses; };
    form->Show();
    ws().setFocus(form->Handle());
    ws().userPressKey(VK_RETURN);
    ws().userType(" ");
    Pump();
    EXPECT_EQ(presses, 2);
}

// Starting from the box with tab order 0, the test expects the cycle edit, list, the panel's check
// box, then box. The panel itself never holds the focus but its child does, and the hidden edit is
// skipped.
TEST_F(FormTest, TabMovesTheFocusInTabOrderAndActivationGivesItBack) {
    auto form = MakeComponent<TForm>();
    auto make = [&](auto* control, TWinControl* parent, int top, int tabOrder) {
        control->SetParent(parent);
        control->SetBounds(10, top, 100, 20);
        control->SetTabOrder(tabOrder);
        return control;
    };
    auto* list = make(Create<TListBox>(form.get()), form.get(), 10, -1);
    auto* panel = make(Create<TPanel>(form.get()), form.get(), 40, -1);
    panel->SetHeight(60);
    auto* inner = make(Create<TCheckBox>(form.get()), panel, 5, 0);
    auto* edit = make(Create<TEdit>(form.get()), form.get(), 110, 1);
    auto* box = make(Create<TCheckBox>(form.get()), form.get(), 140, 0);
    auto* hidden = make(Create<TEdit>(form.get()), form.get(), 170, 2);
    hidden->Hide();
    form->SetHeight(300);
    form->Show();

    box->SetFocus();
    std::vector<TWinControl*> visited;
    // Each Tab press is pumped, then the focused control among the five is recorded, so a skipped
    // or doubled step shows up in visited.
    for (int i = 0; i < 4; ++i) {
        ws().userPressKey(VK_TAB);
        Pump();
        for (TWinControl* c : std::initializer_list<TWinControl*>{list, inner, edit, box, hidden}) {
            if (c->Focused()) {
                visited.push_back(c);
            }
        }
    }
    EXPECT_EQ(visited, (std::vector<TWinControl*>{edit, list, inner, box}));

    // Another window takes the foreground; coming back, the form's last
    // focused control has the focus again.
    edit->SetFocus();
    EXPECT_EQ(form->ActiveControl(), edit);
    // Showing another form takes the focus away. Bringing the first form back to the foreground
    // restores its ActiveControl.
    auto other = MakeComponent<TForm>();
    other->Show();
    EXPECT_FALSE(edit->Focused());
    ws().setForegroundWindow(form->Handle());
    Pump();
    EXPECT_TRUE(edit->Focused());

    // A control that goes stops being the active one.
    edit->SetParent(nullptr);
    EXPECT_EQ(form->ActiveControl(), nullptr);
}

// Maximized, borderless and stay-on-top gives a captionless popup covering the whole 1024 by 768
// screen, with the client area equal to it and at least one OnResize.
TEST_F(FormTest, RunModeShapeFillsTheScreenWithoutFrameOnTop) {
    auto form = MakeComponent<TForm>();
    int resizes = 0;
    form->OnResize = [&](TObject*) { ++resizes; };
    form->SetWindowState(wsMaximized);
    form->SetBorderStyle(bsNone);
    form->SetFormStyle(fsStayOnTop);
    form->Show();
    const auto h = form->Handle();
    EXPECT_EQ(form->BoundsRect(), (platform::Rect{0, 0, 1024, 768}));
    EXPECT_EQ(form->ClientWidth(), 1024);
    EXPECT_EQ(form->ClientHeight(), 768);
    EXPECT_EQ(form->WindowState(), wsMaximized);
    EXPECT_GE(resizes, 1);
    EXPECT_EQ(ws().style(h) & (WS_POPUP | WS_CAPTION), WS_POPUP);
    EXPECT_TRUE(ws().exStyle(h) & WS_EX_TOPMOST);

    // Restoring gives back the width the form had before maximizing, 320 here.
    form->SetWindowState(wsNormal);
    EXPECT_EQ(form->WindowState(), wsNormal);
    EXPECT_EQ(form->Width(), 320);  // back to its own size
}

// A client size set before showing is kept exactly once the dialog frame is added. poScreenCenter
// places the outer rectangle at half the leftover screen on each axis.
TEST_F(FormTest, DialogShapeTakesItsClientSizeAndIsCentredWhenShown) {
    auto form = MakeComponent<TForm>();
    form->SetBorderStyle(bsDialog);
    form->SetClientWidth(489);
    form->SetClientHeight(417);
    form->SetPosition(poScreenCenter);
    form->Show();
    const auto h = form->Handle();
    EXPECT_EQ(form->ClientWidth(), 489);
    EXPECT_EQ(form->ClientHeight(), 417);
    EXPECT_EQ(ws().clientRect(h), (platform::Rect{0, 0, 489, 417}));
    EXPECT_EQ(form->Left(), (1024 - form->Width()) / 2);
    EXPECT_EQ(form->Top(), (768 - form->Height()) / 2);
    EXPECT_TRUE(ws().style(h) & WS_CAPTION);
    EXPECT_FALSE(ws().style(h) & (WS_THICKFRAME | WS_MAXIMIZEBOX));
    EXPECT_TRUE(ws().exStyle(h) & WS_EX_DLGMODALFRAME);

    // Restyling an existing window keeps the outer size: the client grows.
    form->SetBorderStyle(bsNone);
    EXPECT_EQ(form->ClientWidth(), form->Width());
    EXPECT_EQ(ws().style(h) & (WS_POPUP | WS_CAPTION), WS_POPUP);
    form->SetFormStyle(fsStayOnTop);
    EXPECT_TRUE(ws().exStyle(h) & WS_EX_TOPMOST);
    form->SetFormStyle(fsNormal);
    EXPECT_FALSE(ws().exStyle(h) & WS_EX_TOPMOST);
}

// OnResize counts only size changes. SetBounds before any window counts as the first and a real
// width change as the second, while a move or setting the same width adds none.
TEST_F(FormTest, OnResizeRunsOnEverySizeChangeOnly) {
    auto form = MakeComponent<TForm>();
    int resizes = 0;
    form->OnResize = [&](TObject*) { ++resizes; };
    form->SetBounds(0, 0, 400, 300);  // no window yet
    EXPECT_EQ(resizes, 1);
    form->Show();
    form->SetWidth(500);
    EXPECT_EQ(resizes, 2);
    form->SetLeft(30);  // a move
    form->SetWidth(500);
    EXPECT_EQ(resizes, 2);
    // A size change made on the window by the platform also reaches OnResize and updates Width and
    // Height.
    ws().setWindowPos(form->Handle(), 0, 30, 0, 640, 480, SWP_NOZORDER);  // sized by the platform
    EXPECT_EQ(resizes, 3);
    EXPECT_EQ(form->Width(), 640);
    EXPECT_EQ(form->Height(), 480);
}

// The caption reaches the window text, non-ASCII characters included, and the window can be found
// by it. The colour shows only after Pump lets the paint run, with clGreen reading as 0x008000.
TEST_F(FormTest, CaptionAndColourReachTheWindow) {
    auto form = MakeComponent<TForm>();
    form->SetCaption("Lumora 3.3 配置");
    form->SetColor(clGreen);
    form->Show();
    EXPECT_EQ(ws().text(form->Handle()), "Lumora 3.3 配置");
    EXPECT_EQ(ws().findWindow("Lumora 3.3 配置"), form->Handle());
    Pump();
    EXPECT_EQ(ws().pixel(form->Handle(), 5, 5), 0x008000u);
    form->SetCaption("x");
    EXPECT_EQ(ws().text(form->Handle()), "x");
}

// A second Show on a visible form raises no second OnShow, and SetVisible(true) does the same as
// Show.
TEST_F(FormTest, HiddenFormRunsOnHideAndShownOnShow) {
    auto form = MakeComponent<TForm>();
    std::string events;
    form->OnShow = [&](TObject*) { events += "show "; };
    form->OnHide = [&](TObject*) { events += "hide "; };
    form->Show();
    form->Show();
    form->Hide();
    form->SetVisible(true);
    EXPECT_EQ(events, "show hide show ");
}

}  // namespace
}  // namespace components_test
