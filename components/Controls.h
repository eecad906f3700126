#pragma once

// Controls: TControl (anything with a place on a parent), TGraphicControl
// (windowless, painted by its parent and clicked through it) and
// TWinControl (a native window of the platform, made on first use).
//
// Index:
//   types and events
//   TControl        geometry, visibility, alignment, caption, colour, font,
//                   hints, z-order, painting requests, mouse
//   TGraphicControl canvas on the parent's window, Paint
//   TWinControl     the window: lazy handle, window procedure, children,
//                   re-aligning, keys (form preview first), focus, painting
//   TCustomControl  a windowed control that the library paints (Paint)
//
// Window messages: every window made here runs its messages through
// MainWndProc, which hands them to the virtual WndProc and catches any
// error a handler raises, passing it to the application's standard error
// report, so that the program goes on. Standard controls tell their parent
// what the user did (WM_COMMAND with BN_CLICKED, LBN_SELCHANGE, EN_CHANGE);
// the parent hands the notification to the child's CNCommand.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "components/Classes.h"
#include "components/Graphics.h"
#include "platform/WindowSystem.h"

using TWindowHandle = platform::WindowHandle;
using TMessage = platform::WindowMessage;  // what a window procedure gets
using TMsg = platform::Message;            // a queued message

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };
enum TMouseButton { mbLeft, mbRight, mbMiddle };
// Border styles of forms; other controls use bsNone and bsSingle.
enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
using TBorderStyle = TFormBorderStyle;

using TKeyPressEvent = std::function<void(TObject* Sender, char16_t& Key)>;
using TKeyEvent = std::function<void(TObject* Sender, std::uint16_t& Key)>;
using TMouseEvent = std::function<void(TObject* Sender, TMouseButton Button, int X, int Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, int X, int Y)>;

class TWinControl;
class TForm;

// The window system of the installed backend.
platform::WindowSystem& WindowSystem();

class TControl : public TComponent {
public:
    explicit TControl(TComponent* AOwner);
    ~TControl() override;
    void BeforeDestruction() override;

    TWinControl* Parent() const { return FParent; }
    virtual void SetParent(TWinControl* AParent);

    // Position in the parent's client area (a form: on the screen) and
    // outer size.
    int Left() const { return FLeft; }
    int Top() const { return FTop; }
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    void SetLeft(int Value) { SetBounds(Value, FTop, FWidth, FHeight); }
    void SetTop(int Value) { SetBounds(FLeft, Value, FWidth, FHeight); }
    void SetWidth(int Value) { SetBounds(FLeft, FTop, Value, FHeight); }
    void SetHeight(int Value) { SetBounds(FLeft, FTop, FWidth, Value); }
    virtual void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
    TRect BoundsRect() const { return Bounds(FLeft, FTop, FWidth, FHeight); }
    void SetBoundsRect(const TRect& R) { SetBounds(R.left, R.top, R.width(), R.height()); }

    // The client area, origin (0, 0).
    virtual TRect ClientRect();
    int ClientWidth() { return ClientRect().width(); }
    int ClientHeight() { return ClientRect().height(); }
    void SetClientWidth(int Value);
    void SetClientHeight(int Value);
    // Screen position of the client area's origin.
    virtual TPoint ClientOrigin();
    TPoint ClientToScreen(TPoint P);
    TPoint ScreenToClient(TPoint P);

    bool Visible() const { return FVisible; }
    virtual void SetVisible(bool Value);
    void Show();
    void Hide();
    // Visible, and so are all its parents.
    virtual bool Showing() const;
    bool Enabled() const { return FEnabled; }
    virtual void SetEnabled(bool Value);

    // Aligned controls take their place from the parent's client area:
    // top and bottom strips, then left and right, then the rest.
    TAlign Align() const { return FAlign; }
    void SetAlign(TAlign Value);

    // Caption and Text are one and the same string.
    const std::string& Caption() const { return FText; }
    void SetCaption(const std::string& Value) { SetText(Value); }
    virtual std::string Text() const { return FText; }
    virtual void SetText(const std::string& Value);

    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    bool ParentColor() const { return FParentColor; }
    void SetParentColor(bool Value);
    TFont* Font() { return FFont.get(); }
    const TFont* Font() const { return FFont.get(); }
    void SetFont(const TFont& Value) { FFont->Assign(Value); }
    bool ParentFont() const { return FParentFont; }
    void SetParentFont(bool Value);

    // Hints are kept for the controls that show them; ShowHint follows the
    // parent's while ParentShowHint is set.
    const std::string& Hint() const { return FHint; }
    void SetHint(const std::string& Value) { FHint = Value; }
    bool ShowHint() const;
    void SetShowHint(bool Value);
    bool ParentShowHint() const { return FParentShowHint; }
    void SetParentShowHint(bool Value) { FParentShowHint = Value; }

    // Z-order among the parent's controls (windowless ones are always
    // painted under the windowed ones).
    void BringToFront();
    void SendToBack();

    // Painting requests: Invalidate marks for painting, Update paints what
    // is marked now, Repaint does both.
    virtual void Invalidate();
    virtual void Update();
    void Repaint();
    void Refresh() { Repaint(); }

    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TNotifyEvent OnResize;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TMouseMoveEvent OnMouseMove;

    // Raises OnClick.
    virtual void Click();

    // Mouse input in this control's client coordinates: from its own window,
    // or passed on by the parent for a windowless control.
    virtual void MouseDown(TMouseButton Button, int X, int Y);
    virtual void MouseUp(TMouseButton Button, int X, int Y);
    virtual void MouseMove(int X, int Y);
    virtual void MouseEnter() {}
    virtual void MouseLeave() {}
    bool MouseInControl() const { return FMouseInControl; }

    void Loaded() override;
    void SetName(const std::string& Value) override;

protected:
    // Size changes raise this: re-align the children, then OnResize.
    virtual void Resize();
    virtual void TextChanged() { Invalidate(); }
    virtual void ColorChanged() { Invalidate(); }
    virtual void FontChanged() { Invalidate(); }
    virtual void EnabledChanged() { Invalidate(); }
    virtual void VisibleChanged();
    // After the stored bounds changed (old values given).
    void BoundsChanged(const TRect& Old);
    void RequestAlign();
    // Takes a text the native control already shows.
    void SetTextSilently(const std::string& Value) { FText = Value; }
    // From the parent, when its colour or font changed.
    void ParentColorChanged();
    void ParentFontChanged();

    // Control style: whether mouse clicks raise Click(); whether the
    // caption follows the name while they are equal.
    bool FClickEvents = true;
    bool FSetCaptionFromName = false;
    // Stored bounds, written directly by TWinControl when its window moved.
    int FLeft = 0;
    int FTop = 0;
    int FWidth = 0;
    int FHeight = 0;
    bool FVisible = true;
    bool FMouseInControl = false;
    bool FClicked = false;

private:
    friend class TWinControl;
    TWinControl* FParent = nullptr;
    bool FEnabled = true;
    TAlign FAlign = alNone;
    std::string FText;
    TColor FColor = clBtnFace;
    bool FParentColor = false;
    std::unique_ptr<TFont> FFont;
    bool FParentFont = true;
    bool FApplyingParentFont = false;
    std::string FHint;
    bool FShowHint = false;
    bool FParentShowHint = true;
};

// The form a control sits on: the last TForm among it and its parents.
TForm* GetParentForm(TControl* Control);

// A windowless control, painted on its parent's window.
class TGraphicControl : public TControl {
public:
    explicit TGraphicControl(TComponent* AOwner);
    ~TGraphicControl() override;
    // The canvas in this control's coordinates, clipped to it.
    TCanvas* Canvas();

    // Draws the control; called while the parent paints.
    virtual void Paint() {}

    // Used by the parent while it paints.
    void PaintOn(platform::Canvas& Target);

private:
    std::unique_ptr<TCanvas> FCanvas;
};

class TWinControl : public TControl {
public:
    explicit TWinControl(TComponent* AOwner);
    ~TWinControl() override;
    void BeforeDestruction() override;

    // The native window, made on first use (with its parent's first, and
    // with the windows of its windowed children).
    TWindowHandle Handle();
    bool HandleAllocated() const { return FHandle != 0; }
    void HandleNeeded() { Handle(); }
    void DestroyHandle();

    // Child controls, in z-order (first = bottom).
    int ControlCount() const { return int(FControls.size()); }
    TControl* Controls(int Index) const;
    bool ContainsControl(TControl* Control) const;
    // The topmost visible windowless child under a client point.
    TControl* ControlAtPos(TPoint P) const;

    // Lays the aligned children out again.
    void Realign();
    void DisableAlign() { ++FAlignDisabled; }
    void EnableAlign();
    // The part of the client area the aligned children share.
    virtual void AdjustClientRect(TRect& Rect) {}

    TRect ClientRect() override;
    TPoint ClientOrigin() override;
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    void SetVisible(bool Value) override;
    void SetEnabled(bool Value) override;
    bool Showing() const override;
    void Invalidate() override;
    void Update() override;

    // Focus.
    void SetFocus();
    bool Focused() const;
    virtual bool CanFocus() const;
    int TabOrder() const { return FTabOrder; }
    void SetTabOrder(int Value) { FTabOrder = Value; }
    bool TabStop() const { return FTabStop; }
    void SetTabStop(bool Value) { FTabStop = Value; }

    TKeyPressEvent OnKeyPress;
    TKeyEvent OnKeyDown;
    TKeyEvent OnKeyUp;
    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;

    // The canvas of a window that the library paints (forms, panels and
    // other custom controls).
    TCanvas* Canvas();
    // Draws the control's own face after its background has been filled
    // with Color; windowless children are painted on top afterwards.
    virtual void Paint() {}

    // The window procedure: handles what the library handles and passes
    // the rest to DefaultHandler (the platform's built-in behaviour).
    virtual void WndProc(TMessage& Message);
    void DefaultHandler(TMessage& Message);
    // Sends a message straight to WndProc.
    std::intptr_t Perform(std::uint32_t Msg, std::uintptr_t WParam, std::intptr_t LParam);

    // Keys arriving at this control: the form sees them first when its
    // KeyPreview is on; a key set to 0 is swallowed. Return true when
    // swallowed.
    bool DoKeyPress(char16_t& Key);
    bool DoKeyDown(std::uint16_t& Key);
    bool DoKeyUp(std::uint16_t& Key);

protected:
    friend class TControl;

    struct TCreateParams {
        platform::WindowKind Kind = platform::WindowKind::Container;
        std::uint32_t Style = 0;
        std::uint32_t ExStyle = 0;
        TWindowHandle ParentWindow = 0;
    };
    virtual void CreateParams(TCreateParams& Params);
    // Whether the window has no parent control (forms).
    virtual bool IsTopLevel() const { return false; }
    // Pushes the library's state into a fresh window (caption, font,
    // colours, enabled; subclasses add theirs).
    virtual void InitializeWnd();
    // The window of this control was destroyed by someone else.
    virtual void WindowDestroyed() {}
    // Called just before the library destroys this control's window.
    virtual void DestroyingWnd() {}

    virtual void KeyPress(char16_t& Key);
    virtual void KeyDown(std::uint16_t& Key);
    virtual void KeyUp(std::uint16_t& Key);
    virtual void DoEnter();
    virtual void DoExit();
    // A notification from this control's own native control (carried to
    // the parent as WM_COMMAND).
    virtual void CNCommand(std::uint16_t NotifyCode) {}

    void TextChanged() override;
    void ColorChanged() override;
    void FontChanged() override;
    void VisibleChanged() override;
    void Resize() override;
    void Loaded() override;

    // Whether the library paints this window (forms, containers).
    bool LibraryPainted() const;
    // The colours of a standard control's text and background.
    void PushColors();
    // Re-reads the window's rectangle after the platform moved or sized it.
    void ReadBoundsFromWindow();
    bool FCreatingHandle = false;

private:
    friend class TGraphicControl;
    void CreateHandle();
    void MainWndProc(TMessage& Message);
    void PaintHandler();
    void AlignControls();
    void InsertControl(TControl* Control);
    void RemoveControl(TControl* Control);
    TWinControl* FindChildWindow(TWindowHandle Window) const;
    void MouseMessage(TMessage& Message);

    TWindowHandle FHandle = 0;
    bool FLibraryPainted = false;
    bool FDestroyingHandle = false;
    int FInSetBounds = 0;
    std::vector<TControl*> FControls;
    int FAlignDisabled = 0;
    int FAligning = 0;
    bool FAlignPending = false;
    int FTabOrder = -1;
    bool FTabStop = false;
    std::unique_ptr<TCanvas> FCanvas;
    TControl* FMouseDownControl = nullptr;
    TControl* FHoverControl = nullptr;
};

// A windowed control that the library paints: override Paint().
class TCustomControl : public TWinControl {
public:
    explicit TCustomControl(TComponent* AOwner);
};
