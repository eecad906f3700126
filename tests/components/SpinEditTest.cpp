/*
 * Drives a TSpinEdit, set up like a minutes field on a shown form, through the fake window system:
 * values set from code, characters typed by the user, loss of focus, the up-down button and the
 * arrow keys. Typing and key presses reach the control only after Pump(), and beeps are counted
 * from the platform call log, so tests compare the count before and after an action. A check box
 * on the same form serves only as somewhere to move the focus.
 */
#include <gtest/gtest.h>

#include <string>

#include "Fixture.h"

namespace components_test {
namespace {

using namespace platform::win;

// The minutes field of the configuration panel: 5..1440, at most four
// characters, next to a check box that can take the focus.
class SpinEditTest : public ComponentsTest {
protected:
    // The range 5..1440, the length limit of 4 and the start value 30 are what every test here
    // takes as given.
    SpinEditTest() {
        form = MakeComponent<TForm>();
        spin = Create<TSpinEdit>(form.get());
        spin->SetParent(form.get());
        spin->SetBounds(242, 95, 44, 21);
        spin->SetMinValue(5);
        spin->SetMaxValue(1440);
        spin->SetMaxLength(4);
        spin->SetValue(30);
        other = Create<TCheckBox>(form.get());
        other->SetParent(form.get());
        other->SetBounds(18, 95, 115, 17);
        form->Show();
    }
    // Focuses the edit first so the typed text lands in it; Pump() then lets the control handle
    // the messages.
    void TypeInto(const std::string& text) {
        spin->SetFocus();
        ws().userType(text);
        Pump();
    }
    // Moving the focus to the check box is what triggers the clamping checked in
    // TypedValueIsClampedWhenTheFieldLosesTheFocus.
    void LeaveField() {
        other->SetFocus();
        Pump();
    }
    // A running total of messageBeep calls in the log; tests use differences of it.
    std::size_t Beeps() { return log().count(platform::Call::messageBeep); }

    TComponentPtr<TForm> form;
    TSpinEdit* spin = nullptr;
    TCheckBox* other = nullptr;
};

TEST_F(SpinEditTest, ValueSetFromCodeIsBroughtIntoRangeAtOnce) {
    struct Case {
        int set;
        int value;
    };
    // Values below the minimum (3, 0, -7) become 5, the value above the maximum (2000) becomes
    // 1440, values in range are kept, and the window text always follows the clamped value.
    for (const auto& c : {Case{3, 5}, Case{0, 5}, Case{2000, 1440}, Case{30, 30}, Case{1440, 1440}, Case{-7, 5}}) {
        spin->SetValue(c.set);
        EXPECT_EQ(spin->Value(), c.value) << c.set;
        EXPECT_EQ(ws().text(spin->Handle()), std::to_string(c.value));
    }
    // Equal bounds clamp nothing.
    spin->SetMaxValue(5);
    spin->SetValue(9000);
    EXPECT_EQ(spin->Value(), 9000);
}

TEST_F(SpinEditTest, TypingTakesDigitsSignsAndTheSeparatorOnly) {
    spin->SetText("");
    struct Case {
        const char* typed;
        const char* text;
        std::size_t beeps;
    };
    // Each refused character beeps once and is left out: "x9" keeps the 9 with one beep, and the
    // single wide character gives one beep, not one per byte.
    const Case cases[] = {
        {"12", "12", 0}, {"a", "", 1}, {"+-.", "+-.", 0}, {" ", "", 1}, {"x9", "9", 1}, {"中", "", 1},
    };
    for (const auto& c : cases) {
        spin->SetText("");
        const std::size_t before = Beeps();
        TypeInto(c.typed);
        EXPECT_EQ(spin->Text(), c.text) << c.typed;
        EXPECT_EQ(Beeps() - before, c.beeps) << c.typed;
    }
    // Enter beeps and is dropped; Backspace edits.
    spin->SetText("12");
    const std::size_t before = Beeps();
    spin->SetFocus();
    ws().userPressKey(VK_RETURN);
    ws().userPressKey(VK_BACK);
    Pump();
    EXPECT_EQ(spin->Text(), "1");
    // Only Enter beeped; Backspace removed the last character of "12".
    EXPECT_EQ(Beeps() - before, 1u);
    // At most four characters.
    spin->SetText("");
    TypeInto("123456");
    EXPECT_EQ(spin->Text(), "1234");
}

TEST_F(SpinEditTest, TypedValueIsClampedWhenTheFieldLosesTheFocus) {
    spin->SetText("");
    TypeInto("2");
    EXPECT_EQ(spin->Value(), 2);  // read as typed while it has the focus
    LeaveField();
    // 2 is below 5, so leaving the field raises it to the minimum and rewrites the text.
    EXPECT_EQ(spin->Value(), 5);
    EXPECT_EQ(spin->Text(), "5");

    spin->SetText("");
    TypeInto("9999");
    LeaveField();
    EXPECT_EQ(spin->Text(), "1440");

    spin->SetText("");
    TypeInto("77");
    LeaveField();
    // A value within range is left as typed.
    EXPECT_EQ(spin->Text(), "77");

    // Text that is no integer reads as the minimum and is left alone.
    spin->SetText("");
    TypeInto("-");
    EXPECT_EQ(spin->Value(), 5);
    LeaveField();
    // Value() reported the minimum for "-", but the text itself is not replaced.
    EXPECT_EQ(spin->Text(), "-");
}

TEST_F(SpinEditTest, ArrowsAndUpDownKeysStepWithinTheRange) {
    // The up-down button is a separate native window, a child of the edit.
    ASSERT_NE(spin->ButtonHandle(), 0u);
    EXPECT_EQ(ws().parent(spin->ButtonHandle()), spin->Handle());
    EXPECT_EQ(ws().kind(spin->ButtonHandle()), platform::WindowKind::UpDown);
    const auto r = ws().windowRect(spin->ButtonHandle());
    // Points two pixels inside the top and bottom edges of the button, centred across it: the
    // upper one steps up, the lower one steps down.
    const platform::Point upper{r.left + r.width() / 2, r.top + 2};
    const platform::Point lower{r.left + r.width() / 2, r.bottom - 2};

    ws().userClick(upper);
    Pump();
    EXPECT_EQ(spin->Value(), 31);
    clock().advance(1000);
    ws().userClick(lower);
    Pump();
    clock().advance(1000);
    ws().userClick(lower);
    Pump();
    // One step up and two down from 30: 31, 30, 29.
    EXPECT_EQ(spin->Value(), 29);

    spin->SetFocus();
    ws().userPressKey(VK_UP);
    Pump();
    // The Up key steps like the button, from 29 to 30.
    EXPECT_EQ(spin->Value(), 30);

    spin->SetValue(1440);
    ws().userPressKey(VK_UP);
    Pump();
    // At the maximum, Up stays at 1440; at the minimum, Down stays at 5.
    EXPECT_EQ(spin->Value(), 1440);
    spin->SetValue(5);
    ws().userPressKey(VK_DOWN);
    Pump();
    EXPECT_EQ(spin->Value(), 5);

    spin->SetText("");
    ws().userPressKey(VK_UP);  // from no number: the minimum, one up
    Pump();
    EXPECT_EQ(spin->Value(), 6);
}

}  // namespace
}  // namespace components_test
