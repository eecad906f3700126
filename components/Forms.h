#pragma once

// Forms, the application object and the screen.
//
// A form subclass reads its design in its constructor: it makes its
// components (Create<T>(this)) in declared order and assigns their stored
// properties, while csLoading is set on the form and on each component
// made with it as owner. AfterConstruction (run by Create<T>,
// MakeComponent<T> and TApplication::CreateForm) then calls Loaded on the
// form and on every component in creation order, and last raises
// OnCreate. An error escaping OnCreate goes to the standard error report
// and the form is created all the same.
//
// The application object (one per program; its constructor makes it the
// global Application) owns the forms made by CreateForm; the first becomes
// the main form. Closing the main form ends the program: Close asks
// OnCloseQuery, then OnClose, then posts the quit message. The application
// has a hidden top-level window of its own, captioned with Title, which
// also carries the timers.
//
// The message loop (Run, ProcessMessages) takes a message, offers it to
// OnMessage (which may mark it handled: then it is dropped), then
// translates and dispatches it. An error escaping any handler ends up in
// HandleException: an error box titled with the application's title whose
// text is the error's message ending in a full stop; then the program goes
// on.

#include <cstdint>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "components/Controls.h"

enum TWindowState { wsNormal, wsMinimized, wsMaximized };
enum TFormStyle { fsNormal, fsStayOnTop };
enum TPosition { poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter, poDesktopCenter };
enum TCloseAction { caNone, caHide, caFree, caMinimize };

using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = std::function<void(TObject* Sender, bool& CanClose)>;

class TForm : public TWinControl {
public:
    explicit TForm(TComponent* AOwner);
    ~TForm() override;
    void AfterConstruction() override;
    void BeforeDestruction() override;

    // bsSizeable by default; bsNone, bsDialog, bsSingle, bsToolWindow,
    // bsSizeToolWin. A change restyles the existing window.
    TFormBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TFormBorderStyle Value);
    TFormStyle FormStyle() const { return FFormStyle; }
    void SetFormStyle(TFormStyle Value);
    // poScreenCenter (or poDesktopCenter) centres the form on the screen
    // each time it is shown; the others leave it where it is.
    TPosition Position() const { return FPosition; }
    void SetPosition(TPosition Value);
    TWindowState WindowState() const { return FWindowState; }
    void SetWindowState(TWindowState Value);
    // The form sees typed characters and keys before the focused control.
    bool KeyPreview() const { return FKeyPreview; }
    void SetKeyPreview(bool Value) { FKeyPreview = Value; }
    bool Scaled() const { return FScaled; }
    void SetScaled(bool Value) { FScaled = Value; }

    // The control that has (or last had) the focus on this form; it gets
    // the focus back when the form's window is focused.
    TWinControl* ActiveControl() const { return FActiveControl; }
    void SetActiveControl(TWinControl* Control);
    // Moves the focus to the next (or previous) control that takes the
    // focus by Tab (TabStop), in TabOrder within each parent, wrapping.
    void SelectNext(TWinControl* Current, bool GoForward);

    void SetVisible(bool Value) override;
    void Show();
    // OnCloseQuery, OnClose, then by the close action: the main form ends
    // the program, others hide, minimize or are released.
    void Close();
    virtual bool CloseQuery();
    // Destroys the form once the messages queued before have been handled.
    void Release();

    void Paint() override;

    TNotifyEvent OnCreate;
    TNotifyEvent OnDestroy;
    TNotifyEvent OnShow;
    TNotifyEvent OnHide;
    TNotifyEvent OnPaint;
    TCloseEvent OnClose;
    TCloseQueryEvent OnCloseQuery;

protected:
    void CreateParams(TCreateParams& Params) override;
    bool IsTopLevel() const override { return true; }
    void WndProc(TMessage& Message) override;
    void WindowDestroyed() override;
    virtual void DoCreate();
    virtual void DoDestroy();
    virtual void DoShow();
    virtual void DoHide();
    virtual void DoClose(TCloseAction& Action);

private:
    friend class TWinControl;
    void ApplyPosition();
    void ApplyBorderStyle();
    void ControlRemoving(TControl* Control);
    void CollectTabStops(TWinControl* Parent, std::vector<TWinControl*>& List);

    TWinControl* FActiveControl = nullptr;

    TFormBorderStyle FBorderStyle = bsSizeable;
    TFormStyle FFormStyle = fsNormal;
    TPosition FPosition = poDesigned;
    TWindowState FWindowState = wsNormal;
    bool FKeyPreview = false;
    bool FScaled = true;
};

using TMessageEvent = std::function<void(TMsg& Msg, bool& Handled)>;
using TExceptionEvent = std::function<void(TObject* Sender, const Exception& E)>;

class TTimer;

class TApplication : public TComponent {
public:
    explicit TApplication(TComponent* AOwner = nullptr);
    ~TApplication() override;

    void Initialize() {}

    // The caption of the application window; by default the program
    // file's name without its extension.
    std::string Title() const;
    void SetTitle(const std::string& Value);
    // The application's own (hidden) window.
    TWindowHandle Handle();
    bool HandleAllocated() const { return FHandle != 0; }
    std::string ExeName() const;

    TForm* MainForm() const { return FMainForm; }
    bool ShowMainForm() const { return FShowMainForm; }
    void SetShowMainForm(bool Value) { FShowMainForm = Value; }
    // Set once the loop has taken the quit message.
    bool Terminated() const { return FTerminated; }

    // Makes a form owned by the application into Reference (assigned
    // before the form's Loaded and OnCreate run); the first becomes the
    // main form.
    template <class T>
    void CreateForm(T*& Reference);

    // Shows the main form (when ShowMainForm), then runs the message loop
    // until the quit message.
    void Run();
    // Handles every message waiting in the queue, then returns.
    void ProcessMessages();
    // Waits for one message and handles it.
    void HandleMessage();
    // Posts the quit message.
    void Terminate();

    // The standard error report. HandleException must be called inside a
    // catch block: it reports the error being handled (OnException when
    // assigned, else ShowException); EAbort is silent.
    void HandleException(TObject* Sender);
    void ShowException(const std::exception& E);
    int MessageBox(const std::string& Text, const std::string& Caption, std::uint32_t Flags);

    TMessageEvent OnMessage;
    TExceptionEvent OnException;

    void Notification(TComponent* AComponent, TOperation Operation) override;

    // Used by TTimer and TForm::Release.
    std::uintptr_t RegisterTimer(TTimer* Timer);
    void UnregisterTimer(std::uintptr_t Id);
    void ReleaseForm(TForm* Form);

private:
    void CreateHandle();
    void ProcessMessage(TMsg& Msg);
    void WndProc(TMessage& Message);

    std::string FTitle;
    bool FTitleSet = false;
    TWindowHandle FHandle = 0;
    TForm* FMainForm = nullptr;
    bool FShowMainForm = true;
    bool FTerminated = false;
    std::map<std::uintptr_t, TTimer*> FTimers;
    std::uintptr_t FNextTimerId = 1;
    std::vector<TForm*> FReleased;
};

// The application of this program (set by TApplication's constructor).
extern TApplication* Application;

// Passes the error being handled to the application's report (or drops it
// when there is no application); for catch blocks around event handlers.
void HandleHandlerException(TObject* Sender);

class TScreen : public TComponent {
public:
    explicit TScreen(TComponent* AOwner) : TComponent(AOwner) {}
    int Width() const;
    int Height() const;
};

extern TScreen* Screen;

template <class T>
void TApplication::CreateForm(T*& Reference) {
    static_assert(std::is_base_of_v<TForm, T>, "CreateForm makes forms");
    T* form = std::make_unique<T>(this).release();
    InsertComponent(TComponentPtr<TComponent>(form));
    Reference = form;
    try {
        form->AfterConstruction();
    } catch (...) {
        Reference = nullptr;
        DestroyComponent(form);
        throw;
    }
    if (!FMainForm) {
        form->HandleNeeded();
        FMainForm = form;
    }
}
