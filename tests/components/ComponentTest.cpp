/*
 * Tests of component ownership and loading. They cover the order in which CreateForm reads the
 * design, calls Loaded on the form and on each component, and then runs OnCreate; the order of
 * destruction and its removal notifications; free notification across owners; names unique without
 * regard to case; the need for an owner and the inherited design state; and sorted string lists.
 * The probes write a trace into g_events, the fixture clears it before each test, and each test
 * compares it with the expected sequence.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Fixture.h"

namespace components_test {
namespace {

std::vector<std::string> g_events;

// Records its life: the design state it saw while loading, Loaded, and its
// destruction; and what the owner's other components told it.
class TProbe : public TComponent {
public:
    explicit TProbe(TComponent* AOwner) : TComponent(AOwner) {}
    ~TProbe() override { g_events.push_back("destroy " + Name()); }
    // One letter per component of the owner: L when that component still has csLoading. So "loaded
    // B -LL" means that A had finished, and B and C were still loading when B's Loaded ran.
    void Loaded() override {
        std::string others;
        for (int i = 0; i < Owner()->ComponentCount(); ++i) {
            others += Owner()->Components(i)->ComponentState().Contains(csLoading) ? 'L' : '-';
        }
        g_events.push_back("loaded " + Name() + " " + others);
        TComponent::Loaded();
    }
    // Only opRemove is recorded, as "<receiver> told <removed component> goes".
    void Notification(TComponent* AComponent, TOperation Operation) override {
        if (Operation == opRemove) {
            g_events.push_back(Name() + " told " + AComponent->Name() + " goes");
        }
    }
};

class TProbeForm;
// The reference that CreateForm fills. OnCreate checks that it is already set by the time OnCreate
// runs.
TProbeForm* g_probeForm = nullptr;

class TProbeForm : public TForm {
public:
    explicit TProbeForm(TComponent* AOwner) : TForm(AOwner) {
        // The design, in declared order.
        g_events.push_back(std::string("design form loading=") +
                           (ComponentState().Contains(csLoading) ? "1" : "0"));
        for (const char* name : {"A", "B", "C"}) {
            auto* probe = Create<TProbe>(this);
            probe->SetName(name);
            // Components made while the form reads its design are in the loading state. Any entry
            // written here would break the expected trace.
            if (!probe->ComponentState().Contains(csLoading)) {
                g_events.push_back(std::string("not loading ") + name);
            }
        }
        OnCreate = [this](TObject* Sender) {
            g_events.push_back(std::string("create reference=") + (g_probeForm == this ? "set" : "unset") +
                               " sender=" + (Sender == this ? "form" : "other") +
                               " loading=" + (ComponentState().Contains(csLoading) ? "1" : "0"));
        };
    }
    void Loaded() override {
        g_events.push_back("loaded form");
        TForm::Loaded();
    }
};

class ComponentTest : public ComponentsTest {
protected:
    ComponentTest() { g_events.clear(); }
};

// The trace shows the required order. The constructor runs with csLoading set. The form's Loaded
// comes next, then each component's Loaded in creation order, each clearing only its own flag.
// OnCreate runs last, with the reference set, the form as Sender and loading cleared.
// FindComponent("c") finds "C" because names match without regard to case.
TEST_F(ComponentTest, FormReadsDesignThenLoadsEveryComponentInOrderThenCreates) {
    Application->CreateForm(g_probeForm);
    ASSERT_NE(g_probeForm, nullptr);
    EXPECT_EQ(g_events, (std::vector<std::string>{
                            "design form loading=1",
                            "loaded form",
                            "loaded A LLL",  // the later components are still loading
                            "loaded B -LL",
                            "loaded C --L",
                            "create reference=set sender=form loading=0",
                        }));
    EXPECT_EQ(Application->MainForm(), g_probeForm);
    EXPECT_EQ(g_probeForm->ComponentCount(), 3);
    EXPECT_EQ(g_probeForm->Components(1)->Name(), "B");
    EXPECT_EQ(g_probeForm->FindComponent("c"), g_probeForm->Components(2));
    EXPECT_EQ(g_probeForm->Components(2)->ComponentIndex(), 2);
    g_probeForm = nullptr;
}

// DestroyComponent tells the remaining siblings A and C that B goes, and only then destroys B.
// When the owner leaves scope, the component made last (C) goes first and A hears of it, then A
// goes.
TEST_F(ComponentTest, OwnerDestroysItsComponentsLastMadeFirstAndTellsTheRest) {
    {
        auto owner = MakeComponent<TComponent>();
        for (const char* name : {"A", "B", "C"}) {
            Create<TProbe>(owner.get())->SetName(name);
        }
        owner->DestroyComponent(owner->Components(1));
        EXPECT_EQ(owner->ComponentCount(), 2);
        EXPECT_EQ(owner->Components(1)->Name(), "C");
        EXPECT_EQ(g_events, (std::vector<std::string>{"A told B goes", "C told B goes", "destroy B"}));
        g_events.clear();
    }
    EXPECT_EQ(g_events, (std::vector<std::string>{"A told C goes", "destroy C", "destroy A"}));
}

TEST_F(ComponentTest, FreeNotificationReachesAComponentOfAnotherOwner) {
    auto first = MakeComponent<TComponent>();
    auto second = MakeComponent<TComponent>();
    auto* watcher = Create<TProbe>(first.get());
    watcher->SetName("W");
    auto* watched = Create<TProbe>(second.get());
    watched->SetName("X");
    // W and X have different owners, so only this link tells W that X goes when X's owner is
    // reset.
    watcher->FreeNotification(watched);
    second.reset();
    EXPECT_EQ(g_events, (std::vector<std::string>{"W told X goes", "destroy X"}));
}

// A clash of names throws EComponentError and leaves the new name empty. A component may change
// the case of its own name, and an empty name finds nothing.
TEST_F(ComponentTest, NamesAreUniqueWithoutRegardToCase) {
    auto owner = MakeComponent<TComponent>();
    auto* a = Create<TProbe>(owner.get());
    a->SetName("Panel2");
    auto* b = Create<TProbe>(owner.get());
    EXPECT_THROW(b->SetName("PANEL2"), EComponentError);
    EXPECT_EQ(b->Name(), "");
    a->SetName("panel2");  // renaming itself is fine
    b->SetName("Panel3");
    EXPECT_EQ(owner->FindComponent("PANEL3"), b);
    EXPECT_EQ(owner->FindComponent(""), nullptr);
}

// Creating with a null owner throws. csDesigning follows the owner in both directions even after
// the child is made, while csLoading is absent outside a design.
TEST_F(ComponentTest, CreateNeedsAnOwnerAndDesignStateIsInherited) {
    EXPECT_THROW(Create<TProbe>(nullptr), EComponentError);
    auto owner = MakeComponent<TComponent>();
    owner->SetDesigning(true);
    auto* child = Create<TProbe>(owner.get());
    EXPECT_TRUE(child->ComponentState().Contains(csDesigning));
    owner->SetDesigning(false);
    EXPECT_FALSE(child->ComponentState().Contains(csDesigning));
    EXPECT_FALSE(child->ComponentState().Contains(csLoading));  // made outside a design
}

// An unsorted list keeps the order of adding. SetSorted reorders it without regard to case. Add on
// a sorted list returns the position after an equal entry (B.SWF lands at 3, after b.swf at 2).
// IndexOf ignores case, Insert is refused on a sorted list, and an index outside the list throws
// EListError.
TEST(StringList, SortedListsKeepCaseInsensitiveOrder) {
    TStringList list;
    for (const char* s : {"b.swf", "A.swf", "c.swf", "a.swf"}) {
        list.Add(s);
    }
    EXPECT_EQ(list.Text(), "b.swf\r\nA.swf\r\nc.swf\r\na.swf\r\n");
    list.SetSorted(true);
    EXPECT_EQ(list.Text(), "A.swf\r\na.swf\r\nb.swf\r\nc.swf\r\n");
    EXPECT_EQ(list.Add("B.SWF"), 3);  // after the equal one
    EXPECT_EQ(list.IndexOf("C.SWF"), 4);
    EXPECT_EQ(list.IndexOf("d.swf"), -1);
    EXPECT_THROW(list.Insert(0, "x"), EListError);
    EXPECT_THROW(list.Strings(5), EListError);
    EXPECT_THROW(list.Delete(-1), EListError);
}

}  // namespace
}  // namespace components_test
