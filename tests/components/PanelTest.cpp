/*
 * Tests panel layout and painting on the headless backend: alignment of children inside the
 * bevels, realignment on every size change, bevel and caption drawing, z-order, and properties a
 * child takes from its parent until set. TRunScreen builds a nested layout whose aligned children
 * move only once the form has a size. The other tests build panels in place and compare BoundsRect
 * with the window state the fake records.
 */
#include <gtest/gtest.h>

#include "Fixture.h"

namespace components_test {
namespace {

using namespace platform::win;

// The run screen's shape: a black panel filling the form, holding a stage
// that fills what a 24-pixel strip at the bottom leaves.
class TRunScreen : public TForm {
public:
    // Nothing has a size yet, so the stage's aligned rectangle is all zeros, as DesignBounds
    // records.
    explicit TRunScreen(TComponent* AOwner) : TForm(AOwner) {
        Panel3 = Create<TPanel>(this);
        Panel3->SetParent(this);
        Panel3->SetBevelOuter(bvNone);
        Panel3->SetColor(clBlack);
        Stage = Create<TCustomControl>(this);
        Stage->SetParent(Panel3);
        Stage->SetColor(clBlue);
        Strip = Create<TPanel>(this);
        Strip->SetParent(Panel3);
        Strip->SetBevelOuter(bvNone);
        Strip->SetHeight(24);
        Strip->SetAlign(alBottom);
        // Aligned in the design: nothing moves until the design is loaded.
        Panel3->SetAlign(alClient);
        Stage->SetAlign(alClient);
        DesignBounds = Stage->BoundsRect();
    }
    TPanel* Panel3 = nullptr;
    TCustomControl* Stage = nullptr;
    TPanel* Strip = nullptr;
    platform::Rect DesignBounds;
};

using PanelTest = ComponentsTest;

// Maximized, the form is 1024 by 768: the 24-pixel strip takes 744 to 768 at the bottom and the
// stage takes the rest. At 800 by 600 the strip moves to start at 576.
TEST_F(PanelTest, AlignedChildrenFollowEverySizeChange) {
    auto form = MakeComponent<TRunScreen>();
    EXPECT_EQ(form->DesignBounds, (platform::Rect{0, 0, 0, 0}));
    form->SetBorderStyle(bsNone);
    form->SetWindowState(wsMaximized);
    form->Show();
    EXPECT_EQ(form->Panel3->BoundsRect(), (platform::Rect{0, 0, 1024, 768}));
    EXPECT_EQ(form->Strip->BoundsRect(), (platform::Rect{0, 744, 1024, 768}));
    EXPECT_EQ(form->Stage->BoundsRect(), (platform::Rect{0, 0, 1024, 744}));
    EXPECT_EQ(ws().windowRect(form->Stage->Handle()), (platform::Rect{0, 0, 1024, 744}));

    form->SetWindowState(wsNormal);
    form->SetBounds(0, 0, 800, 600);
    EXPECT_EQ(form->Strip->BoundsRect(), (platform::Rect{0, 576, 800, 600}));
    EXPECT_EQ(form->Stage->BoundsRect(), (platform::Rect{0, 0, 800, 576}));

    // A hidden strip takes no room.
    form->Strip->Hide();
    // Hiding the strip gives the stage the full 600. A height of 30 then puts the strip at 570.
    EXPECT_EQ(form->Stage->BoundsRect(), (platform::Rect{0, 0, 800, 600}));
    form->Strip->Show();
    form->Strip->SetHeight(30);
    EXPECT_EQ(form->Strip->BoundsRect(), (platform::Rect{0, 570, 800, 600}));
    EXPECT_EQ(form->Stage->Height(), 570);
}

// The raised outer bevel, lowered inner bevel and border width of 1 leave a 3-pixel frame, so
// children share (3, 3, 197, 97). Top takes 10, bottom takes 20 from 77, and left 30 and right 40
// share the rows left between, 13 to 77. Client gets what remains, and alNone keeps its own
// bounds.
TEST_F(PanelTest, AlignmentSharesWhatTheBevelsLeave) {
    auto form = MakeComponent<TForm>();
    auto* panel = Create<TPanel>(form.get());
    panel->SetParent(form.get());
    panel->SetBounds(0, 0, 200, 100);
    panel->SetBevelOuter(bvRaised);
    panel->SetBevelInner(bvLowered);
    panel->SetBorderWidth(1);  // 3 pixels in all
    struct Child {
        TAlign align;
        int width, height;
        platform::Rect expected;
    };
    const Child children[] = {
        {alTop, 0, 10, {3, 3, 197, 13}},
        {alBottom, 0, 20, {3, 77, 197, 97}},
        {alLeft, 30, 0, {3, 13, 33, 77}},
        {alRight, 40, 0, {157, 13, 197, 77}},
        {alClient, 0, 0, {33, 13, 157, 77}},
        {alNone, 7, 8, {50, 60, 57, 68}},
    };
    std::vector<TControl*> made;
    for (const auto& c : children) {
        auto* control = Create<TPanel>(form.get());
        control->SetBounds(50, 60, c.width, c.height);
        control->SetAlign(c.align);
        control->SetParent(panel);
        made.push_back(control);
    }
    for (std::size_t i = 0; i < made.size(); ++i) {
        EXPECT_EQ(made[i]->BoundsRect(), children[i].expected) << "child " << i;
    }
    // Two top strips stack in the order of their positions.
    auto* second = Create<TPanel>(form.get());
    second->SetBounds(0, 50, 0, 5);
    second->SetAlign(alTop);
    second->SetParent(panel);
    EXPECT_EQ(made[0]->BoundsRect(), (platform::Rect{3, 3, 197, 13}));
    EXPECT_EQ(second->BoundsRect(), (platform::Rect{3, 13, 197, 18}));
    EXPECT_EQ(made[4]->BoundsRect(), (platform::Rect{33, 18, 157, 77}));
}

// The default raised bevel is white at the top-left and 0xA0A0A0 at the bottom-right. The caption
// is centred both ways inside the one-pixel bevel, 1 to 99 across and 1 to 49 down, in the font's
// colour.
TEST_F(PanelTest, PaintsBevelsColourAndCentredCaption) {
    auto form = MakeComponent<TForm>();
    auto* panel = Create<TPanel>(form.get());
    panel->SetParent(form.get());
    panel->SetBounds(0, 0, 100, 50);
    panel->SetColor(clBlack);
    panel->Font()->SetColor(clRed);
    panel->Font()->SetHeight(12);
    panel->SetCaption("请进行配置!");
    form->Show();
    Pump();
    const auto h = panel->Handle();
    EXPECT_EQ(ws().pixel(h, 0, 0), 0xFFFFFFu);    // raised: light top-left
    EXPECT_EQ(ws().pixel(h, 99, 49), 0xA0A0A0u);  // and dark bottom-right
    EXPECT_EQ(ws().pixel(h, 2, 2), 0x000000u);
    const auto text = ws().findText("请进行配置!");
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(text->window, h);
    EXPECT_EQ(text->align, platform::TextAlign::Center);
    EXPECT_EQ(text->valign, platform::TextVAlign::Center);
    EXPECT_EQ(text->rect, (platform::Rect{1, 1, 99, 49}));
    EXPECT_EQ(text->font.color, platform::rgb(255, 0, 0));

    // Repaint draws at once, without waiting for the queue.
    panel->SetColor(clWhite);
    panel->Repaint();
    EXPECT_EQ(ws().pixel(h, 2, 2), 0xFFFFFFu);
}

// Controls lists children back to front, so the front control is last, while the window system
// lists children front first.
TEST_F(PanelTest, ZOrderFollowsBringToFrontAndSendToBack) {
    auto form = MakeComponent<TForm>();
    auto* a = Create<TPanel>(form.get());
    auto* b = Create<TPanel>(form.get());
    a->SetParent(form.get());
    b->SetParent(form.get());
    form->Show();
    a->BringToFront();
    EXPECT_EQ(form->Controls(1), a);
    EXPECT_EQ(ws().children(form->Handle()).front(), a->Handle());  // front first
    a->SendToBack();
    EXPECT_EQ(form->Controls(0), a);
    EXPECT_EQ(ws().children(form->Handle()).back(), a->Handle());
}

// Naming the panel sets its caption to the name. Once the caption has been set to something else,
// a later rename leaves it.
TEST_F(PanelTest, CaptionFollowsTheNameOnlyOutsideTheDesign) {
    auto form = MakeComponent<TForm>();
    auto* panel = Create<TPanel>(form.get());
    panel->SetName("Panel7");
    EXPECT_EQ(panel->Caption(), "Panel7");
    panel->SetCaption("");
    panel->SetName("Panel8");
    EXPECT_EQ(panel->Caption(), "");
}

// Until the box sets ShowHint itself, it follows the panel's value. Once set false, it stays false
// even though the panel's is true.
TEST_F(PanelTest, ShowHintFollowsTheParentUntilSet) {
    auto form = MakeComponent<TForm>();
    auto* panel = Create<TPanel>(form.get());
    panel->SetParent(form.get());
    auto* box = Create<TCheckBox>(form.get());
    box->SetParent(panel);
    box->SetHint("可以按Alt+F4退出屏保");
    EXPECT_FALSE(box->ShowHint());
    panel->SetShowHint(true);
    EXPECT_TRUE(box->ShowHint());
    box->SetShowHint(false);
    EXPECT_FALSE(box->ShowHint());
    EXPECT_EQ(box->Hint(), "可以按Alt+F4退出屏保");
}

// Font and colour come from the parent until the child sets its own. 13822162 is 0xD2E8D2, which
// the window reports as 210, 232, 210. Once the box sets its own font height it no longer follows
// the form, while the panel still does, down to its window's font.
TEST_F(PanelTest, FontAndColourComeFromTheParentUntilSet) {
    auto form = MakeComponent<TForm>();
    form->Font()->SetHeight(48);
    auto* panel = Create<TPanel>(form.get());
    panel->SetParent(form.get());
    auto* box = Create<TCheckBox>(form.get());
    box->SetParent(panel);
    EXPECT_EQ(box->Font()->Height(), 48);
    panel->SetColor(clMoneyGreen);
    EXPECT_EQ(box->Color(), clMoneyGreen);
    box->SetColor(TColor(13822162));
    panel->SetColor(clWhite);
    EXPECT_EQ(box->Color(), TColor(13822162));
    form->Show();
    const auto colors = ws().colors(box->Handle());
    ASSERT_TRUE(colors.has_value());
    EXPECT_EQ(colors->second, platform::rgb(210, 232, 210));
    box->Font()->SetHeight(12);
    form->Font()->SetHeight(20);
    EXPECT_EQ(box->Font()->Height(), 12);
    EXPECT_EQ(panel->Font()->Height(), 20);
    EXPECT_EQ(ws().font(panel->Handle()).height, 20);
}

}  // namespace
}  // namespace components_test
