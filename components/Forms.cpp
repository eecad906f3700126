/*
 * Implements forms, the application object and the screen. TApplication owns a hidden top-level
 * window that receives timer ticks, close requests and the posted CM_RELEASE message. It also runs
 * the message loop, which passes each message through OnMessage before dispatching it. Forms map
 * their border and form styles to window style bits, raise OnCreate, OnShow, OnHide and OnClose
 * around their life and visibility changes, and route closing through CloseQuery and the close
 * action. A released form is queued on the application and destroyed later from its window
 * procedure.
 */
#include "components/Forms.h"

#include "components/ExtCtrls.h"
#include "platform/Backend.h"

using namespace platform::win;

// The first TApplication constructed sets this global pointer and clears it when destroyed;
// dialogs, timers and forms all consult it.
TApplication* Application = nullptr;

namespace {

// Screen points at this static instance, and its sizes are read live from the window system.
TScreen g_screen(nullptr);

// Posted to the application window: destroy the released forms.
constexpr std::uint32_t CM_RELEASE = WM_APP + 0x0100;

// This mask holds every style bit that any border style can set. ApplyBorderStyle uses it to clear
// the old frame before OR-ing in the new one, while keeping unrelated bits such as WS_CHILD or
// WS_DISABLED.
constexpr std::uint32_t kFrameStyleBits =
    WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
constexpr std::uint32_t kFrameExStyleBits = WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE | WS_EX_TOOLWINDOW;

std::uint32_t frameStyle(TFormBorderStyle style) {
    switch (style) {
    case bsNone: return WS_POPUP;
    case bsSingle: return WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
    case bsSizeable: return WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
    case bsDialog: return WS_POPUP | WS_CAPTION | WS_SYSMENU;
    case bsToolWindow: return WS_CAPTION | WS_SYSMENU;
    case bsSizeToolWin: return WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
    }
    // Reached only for a value outside the enum.
    return 0;
}

std::uint32_t frameExStyle(TFormBorderStyle style) {
    switch (style) {
    case bsDialog: return WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE;
    case bsToolWindow:
    case bsSizeToolWin: return WS_EX_TOOLWINDOW;
    default: return 0;
    }
}

// Calls Loaded on the components of Owner that are still loading, each
// before its own components.
void finishLoading(TComponent* Owner) {
    // Recursion is depth-first, and only components still flagged csLoading are visited.
    for (int i = 0; i < Owner->ComponentCount(); ++i) {
        TComponent* c = Owner->Components(i);
        if (c->ComponentState().Contains(csLoading)) {
            c->Loaded();
            finishLoading(c);
        }
    }
}

}  // namespace

TScreen* Screen = &g_screen;

// Must be called from inside a catch block, because both branches rethrow the active exception,
// either here or in HandleException. With no active exception, the bare throw would terminate the
// program.
void HandleHandlerException(TObject* Sender) {
    if (Application) {
        Application->HandleException(Sender);
        return;
    }
    try {
        throw;
    } catch (...) {
        // No application to report to: the error ends the handler only.
    }
}

// === TForm ====================================================================

TForm::TForm(TComponent* AOwner) : TWinControl(AOwner) {
    // The form starts hidden and in the loading state; AfterConstruction finishes loading once the
    // constructors of derived forms have run.
    SetLoading(true);
    FVisible = false;
    FSetCaptionFromName = true;
    FWidth = 320;
    FHeight = 240;
    SetParentFont(false);
}

// Owned components are destroyed before the TWinControl base is torn down.
TForm::~TForm() { DestroyComponents(); }

// Runs Loaded on the form and then on its still-loading components before OnCreate, so the handler
// sees every component already loaded.
void TForm::AfterConstruction() {
    if (ComponentState().Contains(csLoading)) {
        Loaded();
        finishLoading(this);
    }
    DoCreate();
}

void TForm::BeforeDestruction() {
    // OnDestroy is skipped when destruction is already under way. Its errors are reported rather
    // than propagated, so destruction continues.
    if (!ComponentState().Contains(csDestroying)) {
        try {
            DoDestroy();
        } catch (...) {
            HandleHandlerException(this);
        }
    }
    TWinControl::BeforeDestruction();
}

// DoCreate reports handler errors and swallows them. DoShow, DoHide and DoClose do not, so their
// exceptions reach the caller.
void TForm::DoCreate() {
    if (OnCreate) {
        try {
            OnCreate(this);
        } catch (...) {
            HandleHandlerException(this);
        }
    }
}

void TForm::DoDestroy() {
    if (OnDestroy) {
        OnDestroy(this);
    }
}

void TForm::DoShow() {
    if (OnShow) {
        OnShow(this);
    }
}

void TForm::DoHide() {
    if (OnHide) {
        OnHide(this);
    }
}

void TForm::DoClose(TCloseAction& Action) {
    if (OnClose) {
        OnClose(this, Action);
    }
}

void TForm::Paint() {
    if (OnPaint) {
        OnPaint(this);
    }
}

// A form gets a frame window. When embedded in a parent it becomes a child window: WS_POPUP is
// dropped and WS_CHILD added, while the caption bits chosen by the border style are kept.
void TForm::CreateParams(TCreateParams& Params) {
    Params.Kind = platform::WindowKind::Frame;
    Params.Style = frameStyle(FBorderStyle) | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
    Params.ExStyle = frameExStyle(FBorderStyle);
    if (FFormStyle == fsStayOnTop) {
        Params.ExStyle |= WS_EX_TOPMOST;
    }
    if (!Enabled()) {
        Params.Style |= WS_DISABLED;
    }
    if (Parent()) {
        Params.Style = (Params.Style & ~WS_POPUP) | WS_CHILD;
        Params.ParentWindow = Parent()->Handle();
    }
}

void TForm::ApplyBorderStyle() {
    // Without a window, the new style is picked up by CreateParams when the window is made.
    if (!HandleAllocated()) {
        return;
    }
    auto& ws = WindowSystem();
    const TWindowHandle h = Handle();
    ws.setStyle(h, (ws.style(h) & ~kFrameStyleBits) | frameStyle(FBorderStyle));
    ws.setExStyle(h, (ws.exStyle(h) & ~kFrameExStyleBits) | frameExStyle(FBorderStyle));
    // SWP_FRAMECHANGED makes the system recompute the non-client area. The bounds are then reread,
    // since the new frame can change the window's size, and children are realigned to the new
    // client area.
    ws.setWindowPos(h, 0, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    ReadBoundsFromWindow();
    Realign();
}

void TForm::SetBorderStyle(TFormBorderStyle Value) {
    if (Value == FBorderStyle) {
        return;
    }
    FBorderStyle = Value;
    ApplyBorderStyle();
}

void TForm::SetFormStyle(TFormStyle Value) {
    if (Value == FFormStyle) {
        return;
    }
    FFormStyle = Value;
    // With no window yet, CreateParams applies WS_EX_TOPMOST when the window is made.
    if (HandleAllocated()) {
        WindowSystem().setWindowPos(Handle(), Value == fsStayOnTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                                    SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
}

// Unlike the other setters, this one always reapplies, so assigning the same value recentres a
// visible form.
void TForm::SetPosition(TPosition Value) {
    FPosition = Value;
    if (FVisible) {
        ApplyPosition();
    }
}

void TForm::ApplyPosition() {
    // Both centring positions use the whole screen size. For example, a 320x240 form on a
    // 1920x1080 screen goes to 800,420. Maximized, minimized and embedded forms stay where they
    // are.
    if ((FPosition == poScreenCenter || FPosition == poDesktopCenter) && FWindowState == wsNormal && !Parent()) {
        SetBounds((Screen->Width() - Width()) / 2, (Screen->Height() - Height()) / 2, Width(), Height());
    }
}

void TForm::SetWindowState(TWindowState Value) {
    if (Value == FWindowState) {
        return;
    }
    FWindowState = Value;
    // Hidden or windowless forms only record the state; SetVisible applies it when the form is
    // shown.
    if (HandleAllocated() && FVisible) {
        WindowSystem().showWindow(Handle(), Value == wsMaximized   ? SW_MAXIMIZE
                                            : Value == wsMinimized ? SW_MINIMIZE
                                                                   : SW_RESTORE);
        ReadBoundsFromWindow();
    }
}

void TForm::SetVisible(bool Value) {
    if (Value == FVisible) {
        return;
    }
    // FVisible is set before OnShow, so a handler that calls Hide sees a visible form and really
    // hides it. The check after DoShow then stops the showing.
    FVisible = Value;
    if (Value) {
        // The window must exist before positioning and OnShow, so that handlers can use Handle.
        HandleNeeded();
        ApplyPosition();
        DoShow();
        if (!FVisible) {
            return;  // OnShow hid it again
        }
        auto& ws = WindowSystem();
        ws.showWindow(Handle(), FWindowState == wsMaximized   ? SW_MAXIMIZE
                                : FWindowState == wsMinimized ? SW_SHOWMINIMIZED
                                                              : SW_SHOWNORMAL);
        if (FFormStyle == fsStayOnTop) {
            ws.setWindowPos(Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        }
        // The real bounds are read back, because maximizing or minimizing changes the window's
        // rectangle.
        ReadBoundsFromWindow();
    } else if (HandleAllocated()) {
        DoHide();
        WindowSystem().showWindow(Handle(), SW_HIDE);
    }
}

void TForm::Show() {
    SetVisible(true);
    BringToFront();
}

bool TForm::CloseQuery() {
    bool canClose = true;
    if (OnCloseQuery) {
        OnCloseQuery(this, canClose);
    }
    return canClose;
}

// OnCloseQuery can veto first, then OnClose can change the default caHide, and caNone cancels.
// Closing the main form ends the application whatever the action. Any other form hides, minimizes
// or, for every remaining action, is released.
void TForm::Close() {
    if (!CloseQuery()) {
        return;
    }
    TCloseAction action = caHide;
    DoClose(action);
    if (action == caNone) {
        return;
    }
    if (Application && Application->MainForm() == this) {
        Application->Terminate();
    } else if (action == caHide) {
        Hide();
    } else if (action == caMinimize) {
        SetWindowState(wsMinimized);
    } else {
        Release();
    }
}

// Destruction is deferred through the application's message queue, so a form can release itself
// from its own event handler. Without an application, nothing happens.
void TForm::Release() {
    if (Application) {
        Application->ReleaseForm(this);
    }
}

void TForm::SetActiveControl(TWinControl* Control) {
    // Null clears the active control; any other control must sit on this form.
    if (Control && GetParentForm(Control) != this) {
        throw EInvalidOperation("Invalid control: it is not on this form");
    }
    FActiveControl = Control;
    // Focus moves at once only when the form's window is visible; otherwise WM_SETFOCUS hands it
    // over later.
    if (Control && Control->CanFocus() && HandleAllocated() && WindowSystem().isVisible(Handle())) {
        Control->SetFocus();
    }
}

void TForm::ControlRemoving(TControl* Control) {
    if (!FActiveControl) {
        return;
    }
    auto* win = dynamic_cast<TWinControl*>(Control);
    // Removing a container that holds the active control clears it too, so FActiveControl does not
    // point at a removed control.
    if (Control == FActiveControl || (win && win->ContainsControl(FActiveControl))) {
        FActiveControl = nullptr;
    }
}

void TForm::CollectTabStops(TWinControl* Parent, std::vector<TWinControl*>& List) {
    std::vector<TWinControl*> children;
    for (int i = 0; i < Parent->ControlCount(); ++i) {
        if (auto* win = dynamic_cast<TWinControl*>(Parent->Controls(i))) {
            children.push_back(win);
        }
    }
    // Controls without a tab order follow those with one, in z-order.
    std::stable_sort(children.begin(), children.end(), [](TWinControl* a, TWinControl* b) {
        // Negative tab orders count as INT32_MAX; for example, tab orders 2, -1, 0 sort to 0, 2,
        // -1, and equal keys keep their z-order.
        const int ka = a->TabOrder() < 0 ? INT32_MAX : a->TabOrder();
        const int kb = b->TabOrder() < 0 ? INT32_MAX : b->TabOrder();
        return ka < kb;
    });
    for (TWinControl* child : children) {
        if (child->TabStop()) {
            List.push_back(child);
        }
        // Every child is descended into, even one without TabStop, so controls inside a plain
        // container are reached depth-first, right after their container's place.
        CollectTabStops(child, List);
    }
}

void TForm::SelectNext(TWinControl* Current, bool GoForward) {
    std::vector<TWinControl*> stops;
    CollectTabStops(this, stops);
    // Stops that cannot take focus are dropped before the search, so Current may not be found
    // among them.
    stops.erase(std::remove_if(stops.begin(), stops.end(), [](TWinControl* c) { return !c->CanFocus(); }),
                stops.end());
    if (stops.empty()) {
        return;
    }
    const auto it = std::find(stops.begin(), stops.end(), Current);
    std::size_t next;
    if (it == stops.end()) {
        // An unknown Current starts from one end: the first stop going forward, the last going
        // backward.
        next = GoForward ? 0 : stops.size() - 1;
    } else {
        const std::size_t at = std::size_t(it - stops.begin());
        // Wraps around in both directions. With 4 stops, forward from index 3 goes to 0, and
        // backward from 0 goes to (0 + 4 - 1) % 4 = 3; adding the size first keeps the unsigned
        // value from underflowing.
        next = GoForward ? (at + 1) % stops.size() : (at + stops.size() - 1) % stops.size();
    }
    stops[next]->SetFocus();
}

void TForm::WindowDestroyed() {
    // Our window went with a window of someone else's (the window it was
    // made a child of): a main form without a window ends the program.
    if (Application && Application->MainForm() == this) {
        Application->Terminate();
    }
}

void TForm::WndProc(TMessage& Message) {
    switch (Message.message) {
    case WM_CLOSE:
        // WM_CLOSE goes through Close so the close events and the action apply. The default
        // handler is not called, so the system does not destroy the window on its own.
        Close();
        Message.result = 0;
        return;
    case WM_SETFOCUS:
        TWinControl::WndProc(Message);
        // The form's window got the focus (activation): hand it on.
        if (FActiveControl && FActiveControl != this && FActiveControl->CanFocus()) {
            WindowSystem().setFocus(FActiveControl->Handle());
        }
        return;
    case WM_SIZE:
        // The state follows the window while it shows; before that (and
        // while the window is being made) WindowState is what showing
        // will apply.
        if (!FCreatingHandle && HandleAllocated() && Message.window == Handle() && FVisible &&
            WindowSystem().isVisible(Handle())) {
            // Other WM_SIZE codes (another window maximized or restored) leave the state
            // unchanged.
            switch (Message.wParam) {
            case 0: FWindowState = wsNormal; break;      // SIZE_RESTORED
            case 1: FWindowState = wsMinimized; break;   // SIZE_MINIMIZED
            case 2: FWindowState = wsMaximized; break;   // SIZE_MAXIMIZED
            default: break;
            }
        }
        break;
    default:
        break;
    }
    TWinControl::WndProc(Message);
}

// === TApplication =============================================================

TApplication::TApplication(TComponent* AOwner) : TComponent(AOwner) {
    // Only the first instance becomes the global Application.
    if (!Application) {
        Application = this;
    }
    // Without an installed backend, the window is created later, on the first Handle call.
    if (platform::installed()) {
        CreateHandle();
    }
}

TApplication::~TApplication() {
    // Owned components go first, so timer destructors can still unregister through FTimers; any
    // timers left are then stopped before the window is destroyed.
    DestroyComponents();
    for (auto& [id, timer] : FTimers) {
        (void)timer;
        if (FHandle && platform::installed()) {
            WindowSystem().killTimer(FHandle, id);
        }
    }
    FTimers.clear();
    if (FHandle && platform::installed() && WindowSystem().isWindow(FHandle)) {
        WindowSystem().destroyWindow(FHandle);
    }
    FHandle = 0;
    if (Application == this) {
        Application = nullptr;
    }
}

std::string TApplication::Title() const {
    // Without an explicit title, the executable's base name is used: a module path ending in
    // demo.exe gives demo.
    if (FTitleSet) {
        return FTitle;
    }
    if (!platform::installed()) {
        return {};
    }
    return ChangeFileExt(ExtractFileName(ExeName()), "");
}

void TApplication::SetTitle(const std::string& Value) {
    FTitle = Value;
    FTitleSet = true;
    // Keeps the application window's text in step with the title; before the window exists,
    // CreateHandle takes Title() instead.
    if (FHandle) {
        WindowSystem().setText(FHandle, Value);
    }
}

std::string TApplication::ExeName() const { return platform::current().system().moduleFileName(); }

TWindowHandle TApplication::Handle() {
    if (!FHandle) {
        CreateHandle();
    }
    return FHandle;
}

void TApplication::CreateHandle() {
    auto& ws = WindowSystem();
    const auto screen = ws.screenSize();
    platform::CreateParams params;
    params.kind = platform::WindowKind::Frame;
    params.style = WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX;
    // The window has zero size at the screen's centre, since right equals left and bottom equals
    // top.
    params.bounds = TRect{screen.width / 2, screen.height / 2, screen.width / 2, screen.height / 2};
    params.text = Title();
    // Exceptions from any message handled here are caught and reported, so they do not unwind
    // through the window system's dispatch.
    params.handler = [this](platform::WindowMessage& m) {
        try {
            WndProc(m);
        } catch (...) {
            HandleException(this);
        }
    };
    FHandle = ws.createWindow(params);
    if (!FHandle) {
        throw EInvalidOperation("Error creating the application window");
    }
}

void TApplication::WndProc(TMessage& Message) {
    switch (Message.message) {
    case WM_TIMER: {
        // Ticks for unknown ids, such as a timer already unregistered, fall through to the default
        // handler.
        const auto it = FTimers.find(Message.wParam);
        if (it != FTimers.end()) {
            it->second->Timer();
            Message.result = 0;
            return;
        }
        break;
    }
    case WM_CLOSE:
        // Closing the application window closes the main form, subject to its CloseQuery; with no
        // main form, the request is only swallowed.
        if (FMainForm) {
            FMainForm->Close();
        }
        Message.result = 0;
        return;
    case CM_RELEASE: {
        // The list is moved out first because destroying a form calls Notification, which erases
        // from FReleased while the loop would still be walking it. Forms released during the loop
        // are queued afresh.
        const auto released = std::move(FReleased);
        FReleased.clear();
        for (TForm* form : released) {
            // A form without an owner leaves the list but is not destroyed here.
            if (TComponent* owner = form->Owner()) {
                owner->DestroyComponent(form);
            }
        }
        Message.result = 0;
        return;
    }
    default:
        break;
    }
    Message.result = WindowSystem().callDefault(Message);
}

void TApplication::Notification(TComponent* AComponent, TOperation Operation) {
    if (Operation != opRemove) {
        return;
    }
    // Keeps FMainForm and FReleased free of pointers to components being removed.
    if (AComponent == FMainForm) {
        FMainForm = nullptr;
    }
    FReleased.erase(std::remove(FReleased.begin(), FReleased.end(), AComponent), FReleased.end());
}

void TApplication::ReleaseForm(TForm* Form) {
    // A form released twice is queued once, but each call posts another CM_RELEASE; the later
    // messages find an empty list.
    if (std::find(FReleased.begin(), FReleased.end(), Form) == FReleased.end()) {
        FReleased.push_back(Form);
    }
    WindowSystem().postMessage(Handle(), CM_RELEASE, 0, 0);
}

std::uintptr_t TApplication::RegisterTimer(TTimer* Timer) {
    // Ids come from an increasing counter and are not reused within this application.
    const std::uintptr_t id = FNextTimerId++;
    FTimers[id] = Timer;
    return id;
}

void TApplication::UnregisterTimer(std::uintptr_t Id) {
    // The system timer is killed only for a registered id, and only once a window exists.
    if (FTimers.erase(Id) && FHandle && platform::installed()) {
        WindowSystem().killTimer(FHandle, Id);
    }
}

void TApplication::ProcessMessage(TMsg& Msg) {
    bool handled = false;
    // OnMessage can set handled to consume the message. If it throws, the error is reported and
    // the message is dropped without being dispatched.
    if (OnMessage) {
        try {
            OnMessage(Msg, handled);
        } catch (...) {
            HandleException(this);
            return;
        }
    }
    if (!handled) {
        auto& ws = WindowSystem();
        ws.translateMessage(Msg);
        ws.dispatchMessage(Msg);
    }
}

void TApplication::Run() {
    // A failure while showing the main form is reported, and the loop still runs.
    if (FMainForm && FShowMainForm) {
        try {
            FMainForm->SetVisible(true);
        } catch (...) {
            HandleException(FMainForm);
        }
    }
    auto& ws = WindowSystem();
    while (!FTerminated) {
        TMsg msg;
        // A false return ends the loop and leaves FTerminated set.
        if (!ws.getMessage(msg)) {
            FTerminated = true;
            break;
        }
        ProcessMessage(msg);
    }
}

void TApplication::ProcessMessages() {
    auto& ws = WindowSystem();
    TMsg msg;
    // Drains only the messages already queued, without blocking. A WM_QUIT found here marks
    // termination, so an enclosing Run loop stops too.
    while (!FTerminated && ws.peekMessage(msg)) {
        if (msg.message == WM_QUIT) {
            FTerminated = true;
            break;
        }
        ProcessMessage(msg);
    }
}

void TApplication::HandleMessage() {
    TMsg msg;
    if (!WindowSystem().getMessage(msg)) {
        FTerminated = true;
        return;
    }
    ProcessMessage(msg);
}

// Only posts the quit message; FTerminated is set when a loop retrieves it, so code after
// Terminate still runs.
void TApplication::Terminate() { WindowSystem().postQuitMessage(0); }

// Must be called inside a catch block. EAbort is swallowed silently, std::exception and unknown
// throws are wrapped into Exception for the report, and a failure inside OnException or the error
// box is absorbed.
void TApplication::HandleException(TObject* Sender) {
    auto report = [&](const Exception& E) {
        if (OnException) {
            OnException(Sender, E);
        } else {
            ShowException(E);
        }
    };
    try {
        try {
            throw;
        } catch (const EAbort&) {
        } catch (const Exception& e) {
            report(e);
        } catch (const std::exception& e) {
            report(Exception(e.what()));
        } catch (...) {
            report(Exception("Unknown error"));
        }
    } catch (...) {
        // The report itself failed: nothing more can be told.
    }
}

void TApplication::ShowException(const std::exception& E) {
    std::string text = E.what();
    // Adds a full stop unless the text already ends with one, so "File not found" becomes "File
    // not found."; empty text stays empty.
    if (!text.empty() && text.back() != '.') {
        text += '.';
    }
    MessageBox(text, Title(), MB_OK | MB_ICONERROR);
}

int TApplication::MessageBox(const std::string& Text, const std::string& Caption, std::uint32_t Flags) {
    TWindowHandle owner = 0;
    // The box is owned by the main form when it has a window, else by the application window if it
    // has been created, else by no window (0).
    if (FMainForm && FMainForm->HandleAllocated()) {
        owner = FMainForm->Handle();
    } else if (FHandle) {
        owner = FHandle;
    }
    return platform::current().system().messageBox(owner, Text, Caption, Flags);
}

// === TScreen ==================================================================

int TScreen::Width() const { return WindowSystem().screenSize().width; }

int TScreen::Height() const { return WindowSystem().screenSize().height; }
