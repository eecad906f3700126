/*
 * Implements the control tree on top of the installed backend's window system. TControl keeps
 * bounds, visibility, caption, colour and font for anything placed on a TWinControl parent.
 * TGraphicControl has no window: its parent paints it and hit-tests mouse input for it.
 * TWinControl owns a lazily made native window, its children's list in z-order, the alignment
 * layout and the window procedure. SetParent links and unlinks only through InsertControl and
 * RemoveControl, so FParent and the parent's FControls always change together, and colour and font
 * changes flow from a parent down to children that still follow it.
 */
#include "components/Controls.h"

#include "components/Forms.h"
#include "platform/Backend.h"

using namespace platform::win;

// Looks the window system up again on each call, so every native call in this file goes to the
// backend that is current at that moment.
platform::WindowSystem& WindowSystem() { return platform::current().windows(); }

namespace {

// Increments a counter for the life of a scope.
class CounterScope {
public:
    // The destructor lowers the counter even when the guarded code throws, so FInSetBounds and
    // FAligning never stay raised; copying is deleted so one scope cannot lower it twice.
    explicit CounterScope(int& counter) : FCounter(counter) { ++FCounter; }
    ~CounterScope() { --FCounter; }
    CounterScope(const CounterScope&) = delete;
    CounterScope& operator=(const CounterScope&) = delete;

private:
    // Refers to the caller's counter, which must outlive the scope.
    int& FCounter;
};

// Packed mouse coordinates are signed 16-bit halves; the int16_t cast sign-extends them, so a low
// word of 0xFFFF gives -1 (left of or above the client area) rather than 65535.
int signedLow(std::intptr_t v) { return std::int16_t(platform::loWord(std::uintptr_t(v))); }
int signedHigh(std::intptr_t v) { return std::int16_t(platform::hiWord(std::uintptr_t(v))); }

}  // namespace

// === TControl =================================================================

TControl::TControl(TComponent* AOwner) : TComponent(AOwner), FFont(std::make_unique<TFont>()) {
    // A font change that is not a copy from the parent means the control's own font was set, so it
    // stops following the parent; FApplyingParentFont, set by ParentFontChanged, tells the two
    // cases apart. FontChanged runs either way.
    FFont->OnChange = [this](TObject*) {
        if (!FApplyingParentFont) {
            FParentFont = false;
        }
        FontChanged();
    };
}

// Unlinks from the parent if BeforeDestruction did not already, so the parent's FControls never
// keeps a pointer to a destroyed control.
TControl::~TControl() {
    if (FParent) {
        FParent->RemoveControl(this);
    }
}

void TControl::BeforeDestruction() {
    TComponent::BeforeDestruction();
    // Unlinking here, while the whole object still exists, lets RemoveControl use virtual calls
    // and dynamic_cast on it.
    SetParent(nullptr);
}

void TControl::SetParent(TWinControl* AParent) {
    if (AParent == FParent) {
        return;
    }
    if (AParent == this) {
        throw EInvalidOperation("A control cannot have itself as its parent");
    }
    // Removing from the old parent before inserting into the new one keeps the control in at most
    // one FControls list.
    if (FParent) {
        FParent->RemoveControl(this);
    }
    if (AParent) {
        AParent->InsertControl(this);
    }
}

// Negative sizes are clamped to 0, so SetBounds(10, 10, -5, 20) stores width 0. The parent is
// invalidated before the fields change and again in BoundsChanged, so both the old and the new
// place repaint.
void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    AWidth = std::max(AWidth, 0);
    AHeight = std::max(AHeight, 0);
    if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight) {
        return;
    }
    const TRect old = BoundsRect();
    Invalidate();
    FLeft = ALeft;
    FTop = ATop;
    FWidth = AWidth;
    FHeight = AHeight;
    BoundsChanged(old);
}

void TControl::BoundsChanged(const TRect& Old) {
    // Only a size change outside loading raises Resize; a pure move skips it.
    if ((Old.width() != FWidth || Old.height() != FHeight) && !ComponentState().Contains(csLoading)) {
        Resize();
    }
    // An aligned control asks the parent to realign unless the parent is aligning now (FAligning >
    // 0), which keeps AlignControls' own SetBounds calls from re-entering it.
    if (FParent && FAlign != alNone && FParent->FAligning == 0) {
        FParent->Realign();
    }
    Invalidate();
}

// A windowless control's client area is its whole outer size; TWinControl asks its window instead.
TRect TControl::ClientRect() { return TRect{0, 0, FWidth, FHeight}; }

// Keeps the border difference: with Width 120 and ClientWidth 100, SetClientWidth(200) sets Width
// to 120 - 100 + 200 = 220.
void TControl::SetClientWidth(int Value) { SetWidth(FWidth - ClientWidth() + Value); }

void TControl::SetClientHeight(int Value) { SetHeight(FHeight - ClientHeight() + Value); }

// Adds offsets up the parent chain until a windowed parent answers from its window; a control with
// no parent counts its own Left and Top as screen position.
TPoint TControl::ClientOrigin() {
    if (!FParent) {
        return TPoint{FLeft, FTop};
    }
    const TPoint p = FParent->ClientOrigin();
    return TPoint{p.x + FLeft, p.y + FTop};
}

// With the client origin at screen (300, 200), client point (5, 7) becomes (305, 207);
// ScreenToClient subtracts the same offset.
TPoint TControl::ClientToScreen(TPoint P) {
    const TPoint o = ClientOrigin();
    return TPoint{P.x + o.x, P.y + o.y};
}

TPoint TControl::ScreenToClient(TPoint P) {
    const TPoint o = ClientOrigin();
    return TPoint{P.x - o.x, P.y - o.y};
}

void TControl::SetVisible(bool Value) {
    if (Value == FVisible) {
        return;
    }
    FVisible = Value;
    VisibleChanged();
}

// The control's area belongs to the parent's painting, so the parent repaints; an aligned control
// also changes its siblings' layout.
void TControl::VisibleChanged() {
    if (FParent) {
        FParent->Invalidate();
        if (FAlign != alNone) {
            FParent->Realign();
        }
    }
}

void TControl::Show() { SetVisible(true); }

void TControl::Hide() { SetVisible(false); }

// A control without a parent never counts as showing; TWinControl replaces this with its window's
// own visibility.
bool TControl::Showing() const { return FVisible && FParent && FParent->Showing(); }

void TControl::SetEnabled(bool Value) {
    if (Value == FEnabled) {
        return;
    }
    FEnabled = Value;
    EnabledChanged();
}

void TControl::SetAlign(TAlign Value) {
    if (Value == FAlign) {
        return;
    }
    FAlign = Value;
    RequestAlign();
}

void TControl::RequestAlign() {
    if (FParent) {
        FParent->Realign();
    }
}

void TControl::SetText(const std::string& Value) {
    if (Value == FText) {
        return;
    }
    FText = Value;
    TextChanged();
}

void TControl::SetName(const std::string& Value) {
    // Decided before the rename, while Name() still holds the old name: a control named and
    // captioned 'Button1' renamed to 'OK' gets caption 'OK', but one whose caption differs keeps
    // it.
    const bool follow = FSetCaptionFromName && !ComponentState().Contains(csLoading) && Name() == FText;
    TComponent::SetName(Value);
    if (follow) {
        SetText(Value);
    }
}

void TControl::SetColor(TColor Value) {
    // Setting a colour explicitly stops following the parent even when the value is unchanged.
    FParentColor = false;
    if (Value == FColor) {
        return;
    }
    FColor = Value;
    ColorChanged();
}

// Turning following on copies the parent's colour at once; turning it off keeps the current
// colour.
void TControl::SetParentColor(bool Value) {
    FParentColor = Value;
    if (Value) {
        ParentColorChanged();
    }
}

void TControl::ParentColorChanged() {
    // Copies only on a difference, so an unchanged colour does not run ColorChanged nor, for a
    // windowed child, pass on to its own children.
    if (FParentColor && FParent && FParent->FColor != FColor) {
        FColor = FParent->FColor;
        ColorChanged();
    }
}

void TControl::SetParentFont(bool Value) {
    FParentFont = Value;
    if (Value) {
        ParentFontChanged();
    }
}

void TControl::ParentFontChanged() {
    if (FParentFont && FParent) {
        // The flag stays set during Assign so the font's OnChange keeps FParentFont; it is reset
        // on both the normal and the throwing path.
        FApplyingParentFont = true;
        try {
            FFont->Assign(*FParent->FFont);
        } catch (...) {
            FApplyingParentFont = false;
            throw;
        }
        FApplyingParentFont = false;
    }
}

bool TControl::ShowHint() const {
    // Follows the parent chain while each control has FParentShowHint set; a control without a
    // parent uses its own FShowHint.
    if (FParentShowHint && FParent) {
        return FParent->ShowHint();
    }
    return FShowHint;
}

void TControl::SetShowHint(bool Value) {
    FShowHint = Value;
    // Giving a value explicitly stops following the parent.
    FParentShowHint = false;
}

void TControl::BringToFront() {
    if (FParent) {
        // The end of the parent's list is the top: ControlAtPos scans from the end and
        // PaintHandler paints in list order. A windowed control's native window is raised too,
        // since windows keep their own z-order.
        auto& list = FParent->FControls;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        list.push_back(this);
    }
    if (auto* win = dynamic_cast<TWinControl*>(this); win && win->HandleAllocated()) {
        WindowSystem().setWindowPos(win->FHandle, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    Invalidate();
}

void TControl::SendToBack() {
    if (FParent) {
        // Mirror of BringToFront: the front of the list is the bottom.
        auto& list = FParent->FControls;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        list.insert(list.begin(), this);
    }
    if (auto* win = dynamic_cast<TWinControl*>(this); win && win->HandleAllocated()) {
        WindowSystem().setWindowPos(win->FHandle, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    Invalidate();
}

void TControl::Invalidate() {
    // A windowless control has no surface of its own, so it marks the whole parent; a hidden one
    // asks for nothing.
    if (FParent && FVisible) {
        FParent->Invalidate();
    }
}

void TControl::Update() {
    if (FParent) {
        FParent->Update();
    }
}

void TControl::Repaint() {
    Invalidate();
    Update();
}

void TControl::Click() {
    if (OnClick) {
        OnClick(this);
    }
}

void TControl::MouseDown(TMouseButton Button, int X, int Y) {
    if (OnMouseDown) {
        OnMouseDown(this, Button, X, Y);
    }
}

void TControl::MouseUp(TMouseButton Button, int X, int Y) {
    if (OnMouseUp) {
        OnMouseUp(this, Button, X, Y);
    }
}

void TControl::MouseMove(int X, int Y) {
    if (OnMouseMove) {
        OnMouseMove(this, X, Y);
    }
}

void TControl::Resize() {
    if (OnResize) {
        OnResize(this);
    }
}

void TControl::Loaded() { TComponent::Loaded(); }

// Keeps walking after a match, so with forms nested in forms the outermost one is returned;
// nullptr when no form is found.
TForm* GetParentForm(TControl* Control) {
    TForm* form = nullptr;
    for (TControl* c = Control; c; c = c->Parent()) {
        if (auto* f = dynamic_cast<TForm*>(c)) {
            form = f;
        }
    }
    return form;
}

// === TGraphicControl ==========================================================

TGraphicControl::TGraphicControl(TComponent* AOwner) : TControl(AOwner), FCanvas(std::make_unique<TCanvas>()) {
    // Windowless controls follow the parent's colour by default, so they match the background
    // painted behind them.
    SetParentColor(true);
    FCanvas->Acquire = [this]() -> std::unique_ptr<platform::Canvas> {
        // Without a parent or a parent window there is no surface, and nullptr is returned.
        if (!Parent() || !Parent()->HandleAllocated()) {
            return nullptr;
        }
        return WindowSystem().windowCanvas(Parent()->Handle());
    };
}

TGraphicControl::~TGraphicControl() = default;

TCanvas* TGraphicControl::Canvas() {
    // Outside PaintOn the canvas is not attached, so origin and clip are taken from the current
    // bounds on each call; during painting PaintOn's origin stands.
    if (!FCanvas->Attached()) {
        FCanvas->SetOrigin(TPoint{FLeft, FTop}, TRect{0, 0, FWidth, FHeight});
    }
    return FCanvas.get();
}

void TGraphicControl::PaintOn(platform::Canvas& Target) {
    // Shifts the parent's target by this control's position, so Paint draws in its own
    // coordinates: a control at Left 40, Top 10 drawing at (2, 3) lands at (42, 13) on the parent.
    FCanvas->Attach(&Target, TPoint{FLeft, FTop}, TRect{0, 0, FWidth, FHeight});
    FCanvas->Font()->Assign(*Font());
    FCanvas->Brush()->SetColor(Color());
    struct Detacher {
        TCanvas* c;
        ~Detacher() { c->Detach(); }
    } detach{FCanvas.get()};
    Paint();
}

// === TWinControl ==============================================================

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {}

TWinControl::~TWinControl() {
    // Without the deleter's tear-down (a control on the stack), do it here.
    DestroyComponents();
    // Children still listed are unlinked directly rather than through RemoveControl, so no form
    // callback or realigning runs during destruction; their windows go before this one.
    for (TControl* child : FControls) {
        if (auto* win = dynamic_cast<TWinControl*>(child)) {
            win->DestroyHandle();
        }
        child->FParent = nullptr;
    }
    FControls.clear();
    DestroyHandle();
}

void TWinControl::BeforeDestruction() {
    TControl::BeforeDestruction();
    // Children owned by others stay, without parent.
    const auto children = FControls;
    for (TControl* child : children) {
        child->SetParent(nullptr);
    }
    DestroyHandle();
}

TControl* TWinControl::Controls(int Index) const {
    // An index of -1 or ControlCount() throws EListError naming the index.
    if (Index < 0 || std::size_t(Index) >= FControls.size()) {
        throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
    }
    return FControls[std::size_t(Index)];
}

bool TWinControl::ContainsControl(TControl* Control) const {
    // True for the control itself and for a descendant at any depth.
    for (TControl* c = Control; c; c = c->Parent()) {
        if (c == this) {
            return true;
        }
    }
    return false;
}

TControl* TWinControl::ControlAtPos(TPoint P) const {
    // Only windowless children are hit, since a windowed child gets mouse messages in its own
    // window; hidden and disabled ones are passed over. P and the children's bounds are both in
    // this control's client coordinates.
    for (auto it = FControls.rbegin(); it != FControls.rend(); ++it) {
        TControl* c = *it;
        if (dynamic_cast<TWinControl*>(c) || !c->FVisible || !c->FEnabled) {
            continue;
        }
        if (c->BoundsRect().contains(P)) {
            return c;
        }
    }
    return nullptr;
}

void TWinControl::InsertControl(TControl* Control) {
    FControls.push_back(Control);
    // FParent is set first, so the font and colour come from this parent and CreateParams sees
    // this parent's window.
    Control->FParent = this;
    Control->ParentFontChanged();
    Control->ParentColorChanged();
    if (auto* win = dynamic_cast<TWinControl*>(Control)) {
        // A windowed control gets a new window under its new parent (made
        // now when the parent has its window, else on first use).
        win->DestroyHandle();
        if (HandleAllocated()) {
            win->CreateHandle();
        }
    }
    // Only a visible aligned child changes the layout.
    if (Control->FAlign != alNone && Control->FVisible) {
        Realign();
    }
    Control->Invalidate();
}

void TWinControl::RemoveControl(TControl* Control) {
    // A control not in the list is ignored, so repeated removal does nothing.
    const auto it = std::find(FControls.begin(), FControls.end(), Control);
    if (it == FControls.end()) {
        return;
    }
    // The form is told and the area invalidated while the control is still linked, since
    // Invalidate goes through FParent.
    if (TForm* form = GetParentForm(this)) {
        form->ControlRemoving(Control);
    }
    Control->Invalidate();
    FControls.erase(it);
    // Clearing the mouse pointers keeps MouseMessage from reaching a removed control.
    if (FMouseDownControl == Control) {
        FMouseDownControl = nullptr;
    }
    if (FHoverControl == Control) {
        FHoverControl = nullptr;
    }
    Control->FParent = nullptr;
    if (auto* win = dynamic_cast<TWinControl*>(Control)) {
        win->DestroyHandle();
    }
    if (Control->FAlign != alNone && Control->FVisible && !ComponentState().Contains(csDestroying)) {
        Realign();
    }
}

TWinControl* TWinControl::FindChildWindow(TWindowHandle Window) const {
    // Searches direct windowed children only.
    for (TControl* c : FControls) {
        if (auto* win = dynamic_cast<TWinControl*>(c); win && win->FHandle == Window) {
            return win;
        }
    }
    return nullptr;
}

// --- the window ---------------------------------------------------------------

TWindowHandle TWinControl::Handle() {
    // Creation may throw EInvalidOperation (no parent window, or the platform failed), so any
    // caller of Handle can.
    if (!FHandle) {
        CreateHandle();
    }
    return FHandle;
}

void TWinControl::CreateParams(TCreateParams& Params) {
    Params.Kind = platform::WindowKind::Container;
    Params.Style = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    if (FVisible) {
        Params.Style |= WS_VISIBLE;
    }
    if (!Enabled()) {
        Params.Style |= WS_DISABLED;
    }
    if (FTabStop) {
        Params.Style |= WS_TABSTOP;
    }
    if (FParent) {
        // Read as it stands; CreateHandle makes the parent's window before calling this.
        Params.ParentWindow = FParent->FHandle;
    }
}

void TWinControl::CreateHandle() {
    // FCreatingHandle stops re-entry while the platform builds the window.
    if (FHandle || FCreatingHandle) {
        return;
    }
    if (FParent) {
        // Making the parent's window also makes this one through the loop over children further
        // down, hence the second FHandle check.
        FParent->HandleNeeded();
        if (FHandle) {
            return;  // made together with the parent's
        }
    } else if (!IsTopLevel()) {
        throw EInvalidOperation("Control '" + Name() + "' has no parent window");
    }
    TCreateParams params;
    CreateParams(params);
    platform::CreateParams native;
    native.kind = params.Kind;
    native.parent = params.ParentWindow;
    native.style = params.Style;
    native.exStyle = params.ExStyle;
    native.bounds = BoundsRect();
    native.text = Caption();
    // Messages sent while createWindow runs reach MainWndProc before FHandle is stored;
    // MainWndProc takes the handle from the message then.
    native.handler = [this](platform::WindowMessage& m) { MainWndProc(m); };
    // Frame and Container windows are painted by the library through WM_PAINT; other kinds are
    // native controls that get their colours pushed instead.
    FLibraryPainted = params.Kind == platform::WindowKind::Frame || params.Kind == platform::WindowKind::Container;
    {
        FCreatingHandle = true;
        struct Reset {
            bool& flag;
            ~Reset() { flag = false; }
        } reset{FCreatingHandle};
        const TWindowHandle handle = WindowSystem().createWindow(native);
        if (!handle) {
            // A message during creation may already have set FHandle from MainWndProc, so it is
            // cleared before throwing.
            FHandle = 0;
            throw EInvalidOperation("Error creating window for '" + Name() + "'");
        }
        FHandle = handle;
    }
    // Font and colours first, then windows for children still lacking one, then the bounds the
    // window really got, which may differ from those asked for.
    InitializeWnd();
    for (TControl* c : FControls) {
        if (auto* win = dynamic_cast<TWinControl*>(c); win && !win->FHandle) {
            win->CreateHandle();
        }
    }
    ReadBoundsFromWindow();
}

void TWinControl::InitializeWnd() {
    auto& ws = WindowSystem();
    ws.setFont(FHandle, Font()->Native());
    // Library-painted windows fill with Color in PaintHandler instead.
    if (!LibraryPainted()) {
        PushColors();
    }
}

void TWinControl::DestroyHandle() {
    if (!FHandle) {
        return;
    }
    // Children's windows go first, then DestroyingWnd runs while FHandle is still valid.
    for (TControl* c : FControls) {
        if (auto* win = dynamic_cast<TWinControl*>(c)) {
            win->DestroyHandle();
        }
    }
    DestroyingWnd();
    // FHandle is cleared and FDestroyingHandle set before destroyWindow, so the WM_DESTROY it
    // causes is not taken as outside destruction and WindowDestroyed is not called.
    FDestroyingHandle = true;
    const TWindowHandle handle = FHandle;
    FHandle = 0;
    FMouseDownControl = nullptr;
    FHoverControl = nullptr;
    // Skipped when no backend is installed or the window is already gone.
    if (platform::installed() && WindowSystem().isWindow(handle)) {
        WindowSystem().destroyWindow(handle);
    }
    FDestroyingHandle = false;
}

bool TWinControl::LibraryPainted() const { return FLibraryPainted; }

void TWinControl::PushColors() {
    // Without a window there is nothing to push; InitializeWnd pushes again once it exists.
    if (FHandle) {
        WindowSystem().setColors(FHandle, ColorToRGB(Font()->Color()), ColorToRGB(Color()));
    }
}

void TWinControl::ReadBoundsFromWindow() {
    if (!FHandle) {
        return;
    }
    auto& ws = WindowSystem();
    if (ws.style(FHandle) & WS_MINIMIZE) {
        return;  // a minimized window keeps its restored bounds
    }
    TRect r = ws.windowRect(FHandle);
    const TWindowHandle parent = ws.parent(FHandle);
    // A child's window rectangle is shifted by its parent's client origin: a rect (310, 220)-(410,
    // 245) under a parent whose client origin is at (300, 200) gives Left 10, Top 20, Width 100,
    // Height 25.
    if (parent && (ws.style(FHandle) & WS_CHILD)) {
        const TPoint origin = ws.clientToScreen(parent, TPoint{0, 0});
        r = TRect{r.left - origin.x, r.top - origin.y, r.right - origin.x, r.bottom - origin.y};
    }
    const TRect old = BoundsRect();
    if (r == old) {
        return;
    }
    FLeft = r.left;
    FTop = r.top;
    FWidth = r.width();
    FHeight = r.height();
    // Inside SetBounds the caller compares and raises BoundsChanged itself, so it is not raised
    // twice.
    if (FInSetBounds == 0) {
        BoundsChanged(old);
    }
}

void TWinControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    AWidth = std::max(AWidth, 0);
    AHeight = std::max(AHeight, 0);
    if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight) {
        return;
    }
    // Stores the wanted bounds, moves the window, then reads back what the window really got;
    // BoundsChanged compares that result with the old bounds.
    const TRect old = BoundsRect();
    FLeft = ALeft;
    FTop = ATop;
    FWidth = AWidth;
    FHeight = AHeight;
    if (FHandle) {
        // Keeps ReadBoundsFromWindow, here and from WM_WINDOWPOSCHANGED during setWindowPos, from
        // raising BoundsChanged too early.
        CounterScope scope(FInSetBounds);
        WindowSystem().setWindowPos(FHandle, 0, ALeft, ATop, AWidth, AHeight, SWP_NOZORDER | SWP_NOACTIVATE);
        ReadBoundsFromWindow();
    }
    if (BoundsRect() != old) {
        BoundsChanged(old);
    }
}

TRect TWinControl::ClientRect() {
    // Calling ClientRect on a top-level control therefore creates its window.
    if (!FHandle && IsTopLevel()) {
        HandleNeeded();  // only the platform knows the frame of a top-level window
    }
    if (FHandle) {
        return WindowSystem().clientRect(FHandle);
    }
    return TRect{0, 0, FWidth, FHeight};
}

// Without a window, offsets are added up as for a windowless control.
TPoint TWinControl::ClientOrigin() {
    if (FHandle) {
        return WindowSystem().clientToScreen(FHandle, TPoint{0, 0});
    }
    return TControl::ClientOrigin();
}

void TWinControl::SetVisible(bool Value) { TControl::SetVisible(Value); }

void TWinControl::VisibleChanged() {
    if (FHandle) {
        // SW_SHOWNOACTIVATE shows the window without taking activation from the active one.
        WindowSystem().showWindow(FHandle, FVisible ? SW_SHOWNOACTIVATE : SW_HIDE);
    }
    TControl::VisibleChanged();
}

void TWinControl::SetEnabled(bool Value) {
    if (Value == Enabled()) {
        return;
    }
    TControl::SetEnabled(Value);
    if (FHandle) {
        WindowSystem().enableWindow(FHandle, Value);
    }
}

// Asks the window and ignores FVisible and the parents; a control without a window is never
// showing.
bool TWinControl::Showing() const { return FHandle && WindowSystem().isVisible(FHandle); }

void TWinControl::Invalidate() {
    // Marks only this window; windowless children repaint with it in PaintHandler. Without a
    // window nothing happens.
    if (FHandle) {
        WindowSystem().invalidate(FHandle);
    }
}

void TWinControl::Update() {
    if (FHandle) {
        WindowSystem().update(FHandle);
    }
}

void TWinControl::TextChanged() {
    if (FHandle) {
        WindowSystem().setText(FHandle, Caption());
    }
    Invalidate();
}

void TWinControl::ColorChanged() {
    if (!LibraryPainted()) {
        PushColors();
    }
    Invalidate();
    // Following children take the colour; a windowed child repeats this for its own children, so
    // the change reaches every following descendant.
    for (TControl* c : FControls) {
        c->ParentColorChanged();
    }
}

void TWinControl::FontChanged() {
    if (FHandle) {
        WindowSystem().setFont(FHandle, Font()->Native());
        // Native-drawn windows get their colours again, since the font carries the text colour.
        if (!LibraryPainted()) {
            PushColors();
        }
    }
    Invalidate();
    for (TControl* c : FControls) {
        c->ParentFontChanged();
    }
}

void TWinControl::Resize() {
    // Children are placed before OnResize runs, so a handler sees them in their new places.
    Realign();
    TControl::Resize();
}

void TWinControl::Loaded() {
    TControl::Loaded();
    // AlignControls only marks the layout pending while loading, so it is done here once loading
    // ends.
    Realign();
}

// --- alignment ----------------------------------------------------------------

void TWinControl::Realign() { AlignControls(); }

void TWinControl::EnableAlign() {
    // Calls nest: after two DisableAlign calls only the second EnableAlign realigns, and only if a
    // layout was asked for meanwhile; at 0 it does nothing.
    if (FAlignDisabled > 0 && --FAlignDisabled == 0 && FAlignPending) {
        Realign();
    }
}

void TWinControl::AlignControls() {
    // Client 0,0-300,200 with a 30-high top bar and a 20-high bottom bar: the top bar gets
    // 0,0,300,30, the bottom bar 0,180,300,20, and an alClient control 0,30,300,150.
    if (FAlignDisabled > 0 || ComponentState().Contains(csLoading) || ComponentState().Contains(csDestroying)) {
        FAlignPending = true;
        return;
    }
    FAlignPending = false;
    const bool any = std::any_of(FControls.begin(), FControls.end(),
                                 [](TControl* c) { return c->FVisible && c->FAlign != alNone; });
    // With no visible aligned child nothing is touched, not even ClientRect, so a form's window is
    // not made here.
    if (!any) {
        return;
    }
    TRect r = ClientRect();
    AdjustClientRect(r);
    // Tells the children's BoundsChanged not to call Realign again for the SetBounds calls below.
    CounterScope scope(FAligning);

    auto place = [&](TAlign align) {
        std::vector<TControl*> list;
        for (TControl* c : FControls) {
            if (c->FVisible && c->FAlign == align) {
                list.push_back(c);
            }
        }
        // Strips stack in the order of their positions: top strips from the
        // top down, bottom strips from the bottom up, and so on.
        std::stable_sort(list.begin(), list.end(), [align](TControl* a, TControl* b) {
            switch (align) {
            case alTop: return a->FTop < b->FTop;
            case alBottom: return a->FTop + a->FHeight > b->FTop + b->FHeight;
            case alLeft: return a->FLeft < b->FLeft;
            case alRight: return a->FLeft + a->FWidth > b->FLeft + b->FWidth;
            default: return false;
            }
        });
        for (TControl* c : list) {
            // When strips take more than the space, later controls get zero width or height rather
            // than a negative one.
            const int w = std::max(r.width(), 0);
            const int h = std::max(r.height(), 0);
            switch (align) {
            case alTop:
                c->SetBounds(r.left, r.top, w, c->FHeight);
                r.top += c->FHeight;
                break;
            case alBottom:
                c->SetBounds(r.left, r.bottom - c->FHeight, w, c->FHeight);
                r.bottom -= c->FHeight;
                break;
            case alLeft:
                c->SetBounds(r.left, r.top, c->FWidth, h);
                r.left += c->FWidth;
                break;
            case alRight:
                c->SetBounds(r.right - c->FWidth, r.top, c->FWidth, h);
                r.right -= c->FWidth;
                break;
            // Every client-aligned control gets the same remaining rectangle; r is not reduced.
            case alClient:
                c->SetBounds(r.left, r.top, w, h);
                break;
            default:
                break;
            }
        }
    };
    place(alTop);
    place(alBottom);
    place(alLeft);
    place(alRight);
    place(alClient);
}

// --- focus --------------------------------------------------------------------

bool TWinControl::CanFocus() const {
    // Every control up the chain must be visible and enabled; the window need not exist yet, since
    // SetFocus creates it through Handle.
    for (const TControl* c = this; c; c = c->Parent()) {
        if (!c->Visible() || !c->Enabled()) {
            return false;
        }
    }
    return true;
}

void TWinControl::SetFocus() {
    if (!CanFocus()) {
        throw EInvalidOperation("Cannot focus a disabled or invisible window");
    }
    WindowSystem().setFocus(Handle());
}

// Without a window the control is never focused.
bool TWinControl::Focused() const { return FHandle && WindowSystem().focus() == FHandle; }

void TWinControl::DoEnter() {
    if (OnEnter) {
        OnEnter(this);
    }
}

void TWinControl::DoExit() {
    if (OnExit) {
        OnExit(this);
    }
}

// --- keys -----------------------------------------------------------------------

bool TWinControl::DoKeyPress(char16_t& Key) {
    TForm* form = GetParentForm(this);
    // A form receiving its own keys skips the preview so a key is not run through it twice. When
    // the form sets the key to 0 this control's handler never runs; otherwise it gets the key as
    // the form left it.
    if (form && form != this && form->KeyPreview() && form->DoKeyPress(Key)) {
        return true;
    }
    KeyPress(Key);
    return Key == 0;
}

bool TWinControl::DoKeyDown(std::uint16_t& Key) {
    TForm* form = GetParentForm(this);
    if (form && form != this && form->KeyPreview() && form->DoKeyDown(Key)) {
        return true;
    }
    KeyDown(Key);
    return Key == 0;
}

bool TWinControl::DoKeyUp(std::uint16_t& Key) {
    TForm* form = GetParentForm(this);
    if (form && form != this && form->KeyPreview() && form->DoKeyUp(Key)) {
        return true;
    }
    KeyUp(Key);
    return Key == 0;
}

void TWinControl::KeyPress(char16_t& Key) {
    if (OnKeyPress) {
        OnKeyPress(this, Key);
    }
}

void TWinControl::KeyDown(std::uint16_t& Key) {
    if (OnKeyDown) {
        OnKeyDown(this, Key);
    }
}

void TWinControl::KeyUp(std::uint16_t& Key) {
    if (OnKeyUp) {
        OnKeyUp(this, Key);
    }
}

// --- painting -------------------------------------------------------------------

TCanvas* TWinControl::Canvas() {
    if (!FCanvas) {
        FCanvas = std::make_unique<TCanvas>();
        FCanvas->Acquire = [this]() -> std::unique_ptr<platform::Canvas> {
            return WindowSystem().windowCanvas(Handle());
        };
    }
    return FCanvas.get();
}

void TWinControl::PaintHandler() {
    // beginPaint gives no target when there is nothing to paint.
    auto target = WindowSystem().beginPaint(FHandle);
    if (!target) {
        return;
    }
    TCanvas* canvas = Canvas();
    const TRect client = ClientRect();
    canvas->Attach(target.get(), TPoint{0, 0}, client);
    {
        struct Detacher {
            TCanvas* c;
            ~Detacher() { c->Detach(); }
        } detach{canvas};
        canvas->Font()->Assign(*Font());
        canvas->Brush()->SetStyle(bsSolid);
        // The background is filled with Color unless it is clNone, then Paint draws on top.
        if (Color() != clNone) {
            canvas->Brush()->SetColor(Color());
            canvas->FillRect(client);
        }
        Paint();
    }
    // After the canvas is detached, visible windowless children with a non-zero size paint in list
    // order, so later ones appear on top.
    for (TControl* c : FControls) {
        auto* graphic = dynamic_cast<TGraphicControl*>(c);
        if (graphic && graphic->Visible() && graphic->Width() > 0 && graphic->Height() > 0) {
            graphic->PaintOn(*target);
        }
    }
}

// --- messages -------------------------------------------------------------------

void TWinControl::MainWndProc(TMessage& Message) {
    // The first message during createWindow supplies the handle, so handlers can use FHandle at
    // once.
    if (FCreatingHandle && !FHandle) {
        FHandle = Message.window;
    }
    try {
        WndProc(Message);
    } catch (...) {
        HandleHandlerException(this);
    }
}

void TWinControl::DefaultHandler(TMessage& Message) { Message.result = WindowSystem().callDefault(Message); }

// Runs WndProc directly, not through the platform or MainWndProc, so a handler's exception reaches
// the caller; returns m.result as the handlers left it.
std::intptr_t TWinControl::Perform(std::uint32_t Msg, std::uintptr_t WParam, std::intptr_t LParam) {
    TMessage m;
    m.window = FHandle;
    m.message = Msg;
    m.wParam = WParam;
    m.lParam = LParam;
    WndProc(m);
    return m.result;
}

void TWinControl::MouseMessage(TMessage& Message) {
    // Points arrive in this window's client coordinates; local() moves them into the target's: a
    // click at (50, 40) on a windowless child at Left 30, Top 20 reaches it as (20, 20).
    const TPoint p{signedLow(Message.lParam), signedHigh(Message.lParam)};
    TControl* under = ControlAtPos(p);
    auto local = [&](TControl* c) {
        return c == this ? p : TPoint{p.x - c->FLeft, p.y - c->FTop};
    };
    if (Message.message == WM_MOUSEMOVE) {
        // Enter and leave come from comparing the control under the pointer with the last one;
        // moving onto the window itself gives under == nullptr, so the child leaves.
        if (under != FHoverControl) {
            if (FHoverControl) {
                FHoverControl->FMouseInControl = false;
                FHoverControl->MouseLeave();
            }
            FHoverControl = under;
            if (under) {
                under->FMouseInControl = true;
                under->MouseEnter();
            }
        }
        // While the left button is down the pressed control keeps getting moves, even outside its
        // bounds, so its coordinates can be negative or past its size.
        TControl* target = FMouseDownControl ? FMouseDownControl : (under ? under : this);
        const TPoint q = local(target);
        target->MouseMove(q.x, q.y);
        return;
    }
    TMouseButton button = mbLeft;
    bool down = false;
    switch (Message.message) {
    // A double click counts as a press: OnDblClick runs, then MouseDown.
    case WM_LBUTTONDOWN: case WM_LBUTTONDBLCLK: down = true; break;
    case WM_RBUTTONDOWN: button = mbRight; down = true; break;
    case WM_MBUTTONDOWN: button = mbMiddle; down = true; break;
    case WM_LBUTTONUP: break;
    case WM_RBUTTONUP: button = mbRight; break;
    case WM_MBUTTONUP: button = mbMiddle; break;
    default: return;
    }
    if (down) {
        TControl* target = under ? under : this;
        if (button == mbLeft) {
            FMouseDownControl = target;
            // A click is armed only for an enabled control with click events on; the release
            // decides whether it fires.
            target->FClicked = target->FClickEvents && target->Enabled();
        }
        const TPoint q = local(target);
        if (Message.message == WM_LBUTTONDBLCLK && target->OnDblClick) {
            target->OnDblClick(target);
        }
        target->MouseDown(button, q.x, q.y);
        return;
    }
    // The left release goes to the pressed control, not the one now under the pointer; a 75x25
    // control released at local (80, 10) gets MouseUp but no Click.
    TControl* target = (button == mbLeft && FMouseDownControl) ? FMouseDownControl : (under ? under : this);
    if (button == mbLeft) {
        FMouseDownControl = nullptr;
    }
    const TPoint q = local(target);
    const bool click = button == mbLeft && target->FClicked && q.x >= 0 && q.y >= 0 && q.x < target->FWidth &&
                       q.y < target->FHeight;
    target->FClicked = false;
    target->MouseUp(button, q.x, q.y);
    // Last, since a click handler may take the control away.
    if (click) {
        target->Click();
    }
}

void TWinControl::WndProc(TMessage& Message) {
    switch (Message.message) {
    case WM_PAINT:
        // Native controls fall through to the platform's own painting.
        if (LibraryPainted()) {
            PaintHandler();
            Message.result = 0;
            return;
        }
        break;
    case WM_ERASEBKGND:
        if (LibraryPainted()) {
            Message.result = 1;  // painted whole in WM_PAINT
            return;
        }
        break;
    case WM_SIZE:
    case WM_MOVE:
    case WM_WINDOWPOSCHANGED:
        DefaultHandler(Message);
        // The platform moves or sizes the window first; during creation CreateHandle reads the
        // bounds at its end, and messages for other windows are ignored.
        if (!FCreatingHandle && Message.window == FHandle) {
            ReadBoundsFromWindow();
        }
        return;
    case WM_COMMAND:
        // lParam names the child's window and the high word of wParam the code; only a direct
        // child found by handle gets it, else the platform handles it.
        if (Message.lParam) {
            if (TWinControl* child = FindChildWindow(TWindowHandle(Message.lParam))) {
                child->CNCommand(platform::hiWord(Message.wParam));
                Message.result = 0;
                return;
            }
        }
        break;
    case WM_CHAR: {
        auto key = char16_t(Message.wParam);
        if (DoKeyPress(key)) {
            Message.result = 0;
            return;
        }
        // A key changed by a handler is written back, so the platform default sees the changed
        // key.
        Message.wParam = key;
        break;
    }
    case WM_KEYDOWN: {
        auto key = std::uint16_t(Message.wParam);
        if (DoKeyDown(key)) {
            Message.result = 0;
            return;
        }
        if (key == VK_TAB) {
            if (TForm* form = GetParentForm(this)) {
                // The form moves focus on from this control, or from none when the form itself has
                // the key.
                form->SelectNext(form == this ? nullptr : this, true);
                Message.result = 0;
                return;
            }
        }
        Message.wParam = key;
        break;
    }
    case WM_KEYUP: {
        auto key = std::uint16_t(Message.wParam);
        if (DoKeyUp(key)) {
            Message.result = 0;
            return;
        }
        Message.wParam = key;
        break;
    }
    case WM_SETFOCUS:
        DefaultHandler(Message);
        if (TForm* form = GetParentForm(this); form && form != this) {
            // The form records its focused child; the form itself is never recorded.
            form->FActiveControl = this;
        }
        DoEnter();
        return;
    case WM_KILLFOCUS:
        DefaultHandler(Message);
        DoExit();
        return;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
        MouseMessage(Message);
        // After the library handles it, the message still reaches the platform default below.
        break;
    case WM_DESTROY:
        DefaultHandler(Message);
        // Only a destroy not started by DestroyHandle clears the handle and the mouse pointers and
        // calls WindowDestroyed.
        if (!FDestroyingHandle && FHandle && Message.window == FHandle) {
            FHandle = 0;
            FMouseDownControl = nullptr;
            FHoverControl = nullptr;
            WindowDestroyed();
        }
        return;
    default:
        break;
    }
    DefaultHandler(Message);
}

// === TCustomControl ===========================================================

TCustomControl::TCustomControl(TComponent* AOwner) : TWinControl(AOwner) {}
