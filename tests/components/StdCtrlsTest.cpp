/*
 * Checks the standard controls (check box, edit, list box, label) on a form made by the fixture,
 * comparing each control's own properties with the state of its native window in the fake window
 * system. A recurring rule is which changes run event handlers: after construction, changes from
 * code fire OnClick on a check box and OnChange on an edit, while a list box's OnClick fires only
 * for selection by the user. Native windows exist only after form->Show(), and state set before
 * then must appear on the window once it is made. User input takes effect after Pump().
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Fixture.h"

namespace components_test {
namespace {

using namespace platform::win;

class StdCtrlsTest : public ComponentsTest {
protected:
    StdCtrlsTest() {
        form = MakeComponent<TForm>();
        form->SetBounds(100, 100, 400, 300);
    }
    // Creates a control with the form as owner and parent, placed at the given position in the
    // form's client area.
    template <class T>
    T* Make(int left, int top, int width, int height) {
        auto* control = Create<T>(form.get());
        control->SetParent(form.get());
        control->SetBounds(left, top, width, height);
        return control;
    }
    TComponentPtr<TForm> form;
};

// --- check box ----------------------------------------------------------------

TEST_F(StdCtrlsTest, CheckBoxClicksOnEveryChangeOfStateAndOnlyThen) {
    auto* box = Make<TCheckBox>(10, 10, 120, 17);
    box->SetCaption("自动跳过停顿");
    int clicks = 0;
    box->OnClick = [&](TObject* Sender) {
        EXPECT_EQ(Sender, box);
        ++clicks;
    };
    struct Step {
        bool value;
        int clicks;
    };
    // From code: a change runs OnClick, the same state runs nothing.
    for (const Step& s : {Step{true, 1}, Step{true, 1}, Step{false, 2}, Step{false, 2}, Step{true, 3}}) {
        // Setting the state it already has (true, then true again) leaves the count unchanged.
        box->SetChecked(s.value);
        EXPECT_EQ(clicks, s.clicks);
    }
    form->Show();
    // The state and caption set before the window existed are applied when Show creates it.
    EXPECT_TRUE(ws().checked(box->Handle()));
    EXPECT_EQ(ws().text(box->Handle()), "自动跳过停顿");

    // From the user: a click toggles the state, the native mark follows.
    ws().userClick(box->Handle());
    Pump();
    EXPECT_FALSE(box->Checked());
    EXPECT_FALSE(ws().checked(box->Handle()));
    // A user toggle counts as the fourth click.
    EXPECT_EQ(clicks, 4);

    // A disabled box takes no clicks; code still changes it and clicks.
    box->SetEnabled(false);
    EXPECT_FALSE(ws().isEnabled(box->Handle()));
    ws().userClick(box->Handle());
    Pump();
    // The disabled native window ignored the click, so the state is still false.
    EXPECT_FALSE(box->Checked());
    box->SetChecked(true);
    EXPECT_EQ(clicks, 5);
}

// A form that wires a handler and then sets a checked state inside its own constructor, standing
// for state stored with the form.
class THandlersInDesign : public TForm {
public:
    explicit THandlersInDesign(TComponent* AOwner) : TForm(AOwner) {
        Box = Create<TCheckBox>(this);
        Box->SetParent(this);
        Box->OnClick = [this](TObject*) { ++Clicks; };
        Box->SetChecked(true);  // a stored state
    }
    TCheckBox* Box = nullptr;
    int Clicks = 0;
};

TEST_F(StdCtrlsTest, CheckBoxStateStoredInTheDesignRunsNoHandler) {
    auto design = MakeComponent<THandlersInDesign>();
    // The handler was already assigned when SetChecked(true) ran, yet it did not fire during
    // construction.
    EXPECT_TRUE(design->Box->Checked());
    EXPECT_EQ(design->Clicks, 0);
    design->Box->SetChecked(false);
    // Once the form is constructed, the same kind of call fires the handler.
    EXPECT_EQ(design->Clicks, 1);
}

// --- edit ---------------------------------------------------------------------

TEST_F(StdCtrlsTest, EditKeepsTheTextTheUserTypesAndReportsChanges) {
    auto* edit = Make<TEdit>(10, 40, 320, 20);
    std::vector<std::string> changes;
    edit->OnChange = [&](TObject*) { changes.push_back(edit->Text()); };
    // Without a window the change still fires OnChange, once.
    edit->SetText("D:\\a.swf");  // no window yet
    EXPECT_EQ(changes, std::vector<std::string>{"D:\\a.swf"});
    form->Show();
    EXPECT_EQ(ws().text(edit->Handle()), "D:\\a.swf");
    edit->SetFocus();
    ws().userPressKey(VK_BACK);
    ws().userType("x");
    Pump();
    // Backspace removed the final "f", then "x" was typed; each of the two edits fired OnChange.
    EXPECT_EQ(edit->Text(), "D:\\a.swx");
    EXPECT_EQ(changes.back(), "D:\\a.swx");
    edit->SetText("C:\\b.swf");  // from code, with a window: once
    // Setting the text from code while a window exists adds exactly one entry.
    EXPECT_EQ(changes, (std::vector<std::string>{"D:\\a.swf", "D:\\a.sw", "D:\\a.swx", "C:\\b.swf"}));

    edit->SetReadOnly(true);
    EXPECT_TRUE(ws().readOnly(edit->Handle()));
    ws().userType("zz");
    Pump();
    // A read-only window rejects typed text.
    EXPECT_EQ(edit->Text(), "C:\\b.swf");
}

// --- list box -----------------------------------------------------------------

TEST_F(StdCtrlsTest, SortedListKeepsCaseInsensitiveOrderInLibraryAndWindow) {
    auto* list = Make<TListBox>(18, 100, 130, 164);
    list->SetSorted(true);
    // Mixed-case names, including a pair that differs only in case and two that differ by "_"
    // against "a".
    for (const char* name : {"ocean.swf", "Birds.swf", "a_b.swf", "aab.swf", "Ocean2.swf", "birds.SWF"}) {
        list->Items()->Add(name);
    }
    // Case is folded before comparing, so "_" (0x5F) sorts before "a" (0x61), and "." before "2"
    // puts ocean.swf ahead of Ocean2.swf; Birds.swf and birds.SWF compare equal and keep the order
    // in which they were added.
    const std::vector<std::string> expected{"a_b.swf", "aab.swf", "Birds.swf", "birds.SWF", "ocean.swf",
                                            "Ocean2.swf"};
    auto items = [&] {
        std::vector<std::string> v;
        for (int i = 0; i < list->Items()->Count(); ++i) {
            v.push_back(list->Items()->Strings(i));
        }
        return v;
    };
    EXPECT_EQ(items(), expected);
    form->Show();
    std::vector<std::string> shown;
    for (int i = 0; i < ws().listCount(list->Handle()); ++i) {
        shown.push_back(ws().listText(list->Handle(), i));
    }
    // The native list shows the same order after Show.
    EXPECT_EQ(shown, expected);

    // Exact search without regard to case.
    EXPECT_EQ(list->Items()->IndexOf("OCEAN.SWF"), 4);
    EXPECT_EQ(list->Items()->IndexOf("ocean"), -1);
    EXPECT_EQ(list->FindExact("BIRDS.swf"), 2);
    EXPECT_EQ(list->FindExact("BIRDS.swf", 2), 3);  // after a start, wrapping round
    EXPECT_EQ(list->FindExact("BIRDS.swf", 3), 2);
    // A sorted list refuses insertion at a chosen position.
    EXPECT_THROW(list->Items()->Insert(0, "x"), EListError);

    // An unsorted list keeps the order given, sorting it later sorts it.
    auto* plain = Make<TListBox>(200, 100, 100, 100);
    plain->Items()->Add("b");
    plain->Items()->Add("A");
    plain->SetItemIndex(0);
    plain->SetSorted(true);
    EXPECT_EQ(plain->Items()->Strings(0), "A");
    EXPECT_EQ(plain->ItemIndex(), 1);  // the selection stays with its item
}

TEST_F(StdCtrlsTest, ListSelectionByCodeRunsNoHandlerByTheUserDoes) {
    auto* list = Make<TListBox>(18, 10, 130, 164);
    // The item height and border style are set before the window exists and must reach it on Show.
    list->SetItemHeight(12);
    list->SetBorderStyle(bsNone);
    int clicks = 0;
    list->OnClick = [&](TObject*) { ++clicks; };
    for (const char* name : {"a.swf", "b.swf", "c.swf", "d.swf"}) {
        list->Items()->Add(name);
    }
    form->Show();
    const auto h = list->Handle();
    EXPECT_EQ(ws().itemHeight(h), 12);
    // bsNone leaves out the client-edge extended style.
    EXPECT_FALSE(ws().exStyle(h) & WS_EX_CLIENTEDGE);

    list->SetItemIndex(1);
    EXPECT_EQ(ws().listSelection(h), 1);
    // Selecting from code updates the native selection but runs no OnClick.
    EXPECT_EQ(clicks, 0);

    ws().userSelectListItem(h, 2);
    Pump();
    EXPECT_EQ(list->ItemIndex(), 2);
    EXPECT_EQ(clicks, 1);

    ws().userPressKey(VK_DOWN);
    Pump();
    // The Down key moves the selection from 2 to 3 and counts as a user click.
    EXPECT_EQ(list->ItemIndex(), 3);
    EXPECT_EQ(clicks, 2);

    // Items coming and going keep the selection on its item.
    list->Items()->Insert(0, "0.swf");
    // Inserting before the selection shifts it from 3 to 4, in the window too.
    EXPECT_EQ(list->ItemIndex(), 4);
    EXPECT_EQ(ws().listSelection(h), 4);
    list->Items()->Delete(1);
    // Deleting an earlier item shifts the selection back to 3; deleting the selected item then
    // leaves nothing selected.
    EXPECT_EQ(list->ItemIndex(), 3);
    list->Items()->Delete(3);
    EXPECT_EQ(list->ItemIndex(), -1);
    list->SetItemIndex(7);  // out of range: nothing selected
    EXPECT_EQ(list->ItemIndex(), -1);
    list->SetItemIndex(0);
    list->Clear();
    EXPECT_EQ(list->ItemIndex(), -1);
    EXPECT_EQ(ws().listCount(h), 0);
    // None of the changes from code after the Down key ran OnClick.
    EXPECT_EQ(clicks, 2);
}

// --- label --------------------------------------------------------------------

TEST_F(StdCtrlsTest, LabelIsPaintedAndClickedThroughItsParent) {
    // A white form under a red opaque label and a transparent one; the pixel checks below tell the
    // two apart.
    form->SetColor(clWhite);
    auto* label = Make<TLabel>(21, 50, 100, 12);
    label->SetCaption("欢迎");
    label->Font()->SetColor(clNavy);
    label->SetColor(clRed);
    auto* transparent = Make<TLabel>(21, 80, 100, 12);
    transparent->SetCaption("x");
    transparent->SetTransparent(true);
    int clicks = 0;
    label->OnClick = [&](TObject* Sender) {
        EXPECT_EQ(Sender, label);
        ++clicks;
    };
    form->Show();
    Pump();
    const auto h = form->Handle();
    EXPECT_EQ(ws().pixel(h, 120, 55), 0xFF0000u);  // filled with its colour, right of the text
    EXPECT_EQ(ws().pixel(h, 120, 85), 0xFFFFFFu);  // the parent shows through
    const auto text = ws().findText("欢迎");
    ASSERT_TRUE(text.has_value());
    // The text is drawn on the form's window, inside the label's bounds: position 21,50 with size
    // 100x12 gives right 121 and bottom 62.
    EXPECT_EQ(text->window, h);
    EXPECT_EQ(text->rect, (platform::Rect{21, 50, 121, 62}));
    EXPECT_EQ(text->font.color, platform::rgb(0, 0, 128));

    const auto origin = ws().clientToScreen(h, {0, 0});
    // Client point (30,55) lies inside the first label (y 50..62), while (30,75) lies in the gap
    // above the second (y 80..92), so only the first click counts.
    ws().userClick(platform::Point{origin.x + 30, origin.y + 55});
    Pump();
    EXPECT_EQ(clicks, 1);
    ws().userClick(platform::Point{origin.x + 30, origin.y + 75});
    Pump();
    EXPECT_EQ(clicks, 1);

    // Pressing on it and letting go elsewhere is no click.
    clock().advance(1000);
    ws().userMouseDown(platform::Point{origin.x + 30, origin.y + 55});
    ws().userMouseUp(platform::Point{origin.x + 300, origin.y + 200});
    Pump();
    // Pressing inside the label and releasing outside it runs no OnClick.
    EXPECT_EQ(clicks, 1);
}

TEST_F(StdCtrlsTest, LabelAutoSizeMeasuresItsText) {
    auto* label = Make<TLabel>(10, 10, 5, 5);
    form->Show();
    label->Font()->SetHeight(12);
    label->SetCaption("分钟后");
    label->SetAutoSize(true);
    // With font height 12, the three characters measure 36 wide and 12 high.
    EXPECT_EQ(label->Width(), 36);
    EXPECT_EQ(label->Height(), 12);
}

}  // namespace
}  // namespace components_test
