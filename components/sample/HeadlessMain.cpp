// The sample program on the headless backend: it runs for a few virtual
// seconds, clicks its way through the form like a user and prints what
// the form shows at each step, then closes it with its button.

#include <cstdio>
#include <string>

#include "components/sample/SampleForm.h"
#include "platform/headless/HeadlessBackend.h"

namespace {

void PrintForm(platform::HeadlessBackend& backend, const char* moment) {
    auto& ws = backend.windows();
    // The backend clock counts milliseconds, shown here as seconds with one decimal.
    std::printf("-- %s (%.1f s)\n", moment, double(backend.clock().now()) / 1000.0);
    // The window caption, the check mark and the list are read from the headless backend's window
    // state, so they show what was pushed to the native side.
    std::printf("window \"%s\" %dx%d, %s\n", ws.text(SampleForm->Handle()).c_str(), SampleForm->Width(),
                SampleForm->Height(), ws.isVisible(SampleForm->Handle()) ? "shown" : "hidden");
    std::printf("check box \"%s\": %s\n", SampleForm->CheckBox1->Caption().c_str(),
                ws.checked(SampleForm->CheckBox1->Handle()) ? "checked" : "unchecked");
    std::string items;
    const auto list = SampleForm->ListBox1->Handle();
    // The item the backend reports as selected is printed in brackets.
    for (int i = 0; i < ws.listCount(list); ++i) {
        items += (i == ws.listSelection(list) ? "[" : " ") + ws.listText(list, i) +
                 (i == ws.listSelection(list) ? "]" : " ");
    }
    std::printf("list:%s\n", items.c_str());
    // Labels are windowless, so their captions come from the objects themselves.
    for (TLabel* label : {SampleForm->Label1, SampleForm->Label2}) {
        std::printf("%s: %s\n", label->Name().c_str(), label->Caption().c_str());
    }
    std::printf("timer ticks: %d\n", SampleForm->Ticks());
}

}  // namespace

int main() {
    platform::HeadlessBackend backend;
    platform::ScopedBackend use(backend);
    auto& ws = backend.windows();

    TApplication App;
    Application->SetTitle("Lumora sample");
    Application->CreateForm(SampleForm);
    SampleForm->Show();
    auto pump = [] { Application->ProcessMessages(); };
    pump();
    PrintForm(backend, "shown");

    // Runs 3000 ms of virtual time, pumping the message queue, so the one-second timer can fire.
    ws.runFor(3000, pump);
    PrintForm(backend, "after three seconds");

    // The list is sorted, so index 2 is "clock.swf", after "Aurora.swf" and "Birds.swf". A user
    // selection runs OnClick, which updates Label2.
    ws.userSelectListItem(SampleForm->ListBox1->Handle(), 2);
    // The box starts checked, so this click clears it, and the label shows dashes in place of the
    // time.
    ws.userClick(SampleForm->CheckBox1->Handle());
    ws.runFor(2000, pump);
    PrintForm(backend, "after picking an item and clearing the box");

    const auto button = SampleForm->SpeedButton1;
    // The click lands at the button's centre, converted to screen coordinates.
    const auto at = button->ClientToScreen({button->Width() / 2, button->Height() / 2});
    ws.userClick(at);
    pump();
    // Closing the form is expected to end the program; the exit code reports whether it did.
    std::printf("-- closed: program %s\n", Application->Terminated() ? "ended" : "still running");
    SampleForm = nullptr;
    return Application->Terminated() ? 0 : 1;
}
