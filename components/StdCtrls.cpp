/*
 * Implements the check box, edit field, list box and label. The windowed controls keep their state
 * in fields (checked state, text, items, selection). They push that state into the native window
 * whenever one exists and replay it in InitializeWnd when the window is made. Native notifications
 * come back through CNCommand and update the fields. The list box exposes its items through a
 * TStrings adapter that forwards to InsertItem, DeleteItem and Clear. The label has no window: it
 * paints its caption on the canvas and resizes itself to the text when AutoSize is on.
 */
#include "components/StdCtrls.h"

#include "platform/Backend.h"

using namespace platform::win;

// === TCheckBox ================================================================

TCheckBox::TCheckBox(TComponent* AOwner) : TWinControl(AOwner) {
    FWidth = 97;
    FHeight = 17;
    FSetCaptionFromName = true;
    FClickEvents = false;  // clicks arrive as BN_CLICKED
    SetTabStop(true);
    SetParentColor(true);
}

void TCheckBox::CreateParams(TCreateParams& Params) {
    TWinControl::CreateParams(Params);
    Params.Kind = platform::WindowKind::CheckBox;
    Params.Style = (Params.Style & ~WS_CLIPCHILDREN) | BS_CHECKBOX;
}

void TCheckBox::InitializeWnd() {
    TWinControl::InitializeWnd();
    // The stored state is applied when the window is made, since SetChecked only touches a window
    // that already exists.
    WindowSystem().setChecked(Handle(), FChecked);
}

void TCheckBox::SetChecked(bool Value) {
    if (Value == FChecked) {
        return;
    }
    FChecked = Value;
    if (HandleAllocated()) {
        WindowSystem().setChecked(Handle(), Value);
    }
    // Click fires on every real change, from code as well as from a user's click, except while the
    // component loads; an unchanged value returns early with no event.
    if (!ComponentState().Contains(csLoading)) {
        Click();
    }
}

void TCheckBox::CNCommand(std::uint16_t NotifyCode) {
    if (NotifyCode == BN_CLICKED) {
        // A user's click toggles the stored state, which also updates the native box and fires
        // Click through SetChecked.
        SetChecked(!FChecked);
    }
}

// === TCustomEdit ==============================================================

TCustomEdit::TCustomEdit(TComponent* AOwner) : TWinControl(AOwner) {
    FWidth = 121;
    FHeight = 21;
    SetTabStop(true);
    SetColor(clWindow);
}

void TCustomEdit::CreateParams(TCreateParams& Params) {
    TWinControl::CreateParams(Params);
    Params.Kind = platform::WindowKind::Edit;
    Params.Style = (Params.Style & ~WS_CLIPCHILDREN) | ES_AUTOHSCROLL;
    if (FReadOnly) {
        Params.Style |= ES_READONLY;
    }
    if (FBorderStyle == bsSingle) {
        Params.ExStyle |= WS_EX_CLIENTEDGE;
    }
}

void TCustomEdit::InitializeWnd() {
    TWinControl::InitializeWnd();
    auto& ws = WindowSystem();
    ws.setReadOnly(Handle(), FReadOnly);
    ws.setTextLimit(Handle(), FMaxLength);
}

void TCustomEdit::SetReadOnly(bool Value) {
    FReadOnly = Value;
    if (HandleAllocated()) {
        WindowSystem().setReadOnly(Handle(), Value);
    }
}

void TCustomEdit::SetMaxLength(int Value) {
    FMaxLength = std::max(Value, 0);
    if (HandleAllocated()) {
        WindowSystem().setTextLimit(Handle(), FMaxLength);
    }
}

void TCustomEdit::TextChanged() {
    // A native edit reports the new text as EN_CHANGE; when it does not
    // (no window yet, or a platform that stays silent), report it here.
    FChangeSeen = false;
    if (HandleAllocated()) {
        // While FPushingText is set, an EN_CHANGE raised synchronously by setText is counted in
        // CNCommand. The Reset guard clears the flag even if setText throws. Either way, Change is
        // not called a second time below.
        FPushingText = true;
        struct Reset {
            bool& flag;
            ~Reset() { flag = false; }
        } reset{FPushingText};
        WindowSystem().setText(Handle(), Caption());
    }
    if (!FChangeSeen) {
        Change();
    }
}

void TCustomEdit::CNCommand(std::uint16_t NotifyCode) {
    if (NotifyCode != EN_CHANGE) {
        return;
    }
    if (FPushingText) {
        FChangeSeen = true;
        Change();
        return;
    }
    // Typed by the user: the native text is the new state. (A late report
    // of a text set by code changes nothing and is not passed on.)
    const std::string text = WindowSystem().text(Handle());
    if (text != Caption()) {
        SetTextSilently(text);
        Change();
    }
}

void TCustomEdit::Change() {
    if (OnChange) {
        OnChange(this);
    }
}

// === TListBox =================================================================

class TListBox::TListBoxStrings : public TStrings {
public:
    explicit TListBoxStrings(TListBox& owner) : FOwner(owner) {}
    int Count() const override { return int(FOwner.FItems.size()); }
    std::string Strings(int Index) const override {
        CheckIndex(Index, Count());
        return FOwner.FItems[std::size_t(Index)];
    }
    void Insert(int Index, const std::string& S) override {
        // An explicit position could break the order, so it is refused on a sorted list.
        if (FOwner.FSorted) {
            throw EListError("Operation not allowed on sorted list");
        }
        // Index may equal Count, which means inserting at the end.
        CheckIndex(Index, Count() + 1);
        FOwner.InsertItem(Index, S);
    }
    // On a sorted list Add passes -1 so InsertItem finds the position; otherwise it appends at the
    // end.
    int Add(const std::string& S) override { return FOwner.InsertItem(FOwner.FSorted ? -1 : Count(), S); }
    void Delete(int Index) override {
        CheckIndex(Index, Count());
        FOwner.DeleteItem(Index);
    }
    void Clear() override { FOwner.Clear(); }

private:
    TListBox& FOwner;
};

TListBox::TListBox(TComponent* AOwner) : TWinControl(AOwner), FStrings(std::make_unique<TListBoxStrings>(*this)) {
    FWidth = 121;
    FHeight = 97;
    FClickEvents = false;  // selections arrive as LBN_SELCHANGE
    SetTabStop(true);
    SetColor(clWindow);
}

TListBox::~TListBox() = default;

TStrings* TListBox::Items() { return FStrings.get(); }

void TListBox::CreateParams(TCreateParams& Params) {
    TWinControl::CreateParams(Params);
    Params.Kind = platform::WindowKind::ListBox;
    Params.Style = (Params.Style & ~WS_CLIPCHILDREN) | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL;
    if (FBorderStyle == bsSingle) {
        Params.ExStyle |= WS_EX_CLIENTEDGE;
    }
}

void TListBox::InitializeWnd() {
    TWinControl::InitializeWnd();
    auto& ws = WindowSystem();
    const TWindowHandle h = Handle();
    ws.listSetItemHeight(h, FItemHeight);
    ws.listClear(h);
    for (std::size_t i = 0; i < FItems.size(); ++i) {
        ws.listInsert(h, int(i), FItems[i]);
    }
    ws.listSetSelection(h, FItemIndex);
}

void TListBox::PushSelection() {
    if (HandleAllocated()) {
        WindowSystem().listSetSelection(Handle(), FItemIndex);
    }
}

int TListBox::InsertItem(int Index, const std::string& S) {
    if (Index < 0) {
        Index = SortedInsertPosition(FItems, S);
    }
    FItems.insert(FItems.begin() + Index, S);
    // The selection follows its item: with item 2 selected, inserting at 1 moves it to 3.
    if (FItemIndex >= Index) {
        ++FItemIndex;
    }
    if (HandleAllocated()) {
        WindowSystem().listInsert(Handle(), Index, S);
        // After each change the native selection is set again from FItemIndex.
        PushSelection();
    }
    return Index;
}

void TListBox::DeleteItem(int Index) {
    FItems.erase(FItems.begin() + Index);
    // Deleting the selected item clears the selection; deleting one above it shifts the selection
    // up by one.
    if (FItemIndex == Index) {
        FItemIndex = -1;
    } else if (FItemIndex > Index) {
        --FItemIndex;
    }
    if (HandleAllocated()) {
        WindowSystem().listDelete(Handle(), Index);
        PushSelection();
    }
}

void TListBox::Clear() {
    FItems.clear();
    FItemIndex = -1;
    if (HandleAllocated()) {
        WindowSystem().listClear(Handle());
        PushSelection();
    }
}

void TListBox::SetItemIndex(int Value) {
    // Any index outside 0..Count-1 other than -1 becomes -1, meaning no selection.
    if (Value < -1 || Value >= Count()) {
        Value = -1;
    }
    FItemIndex = Value;
    PushSelection();
}

void TListBox::SetSorted(bool Value) {
    if (Value == FSorted) {
        return;
    }
    FSorted = Value;
    if (!Value || FItems.size() < 2) {
        return;
    }
    // Indices are sorted rather than the strings, so the selected item's new position can be
    // found. stable_sort keeps items that compare equal under CompareText in their old order.
    // Example: "b", "A", "c" with 0 selected gives order 1, 0, 2, items "A", "b", "c" and
    // selection 1.
    std::vector<int> order(FItems.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i] = int(i);
    }
    std::stable_sort(order.begin(), order.end(), [this](int a, int b) {
        return CompareText(FItems[std::size_t(a)], FItems[std::size_t(b)]) < 0;
    });
    std::vector<std::string> sorted;
    int selection = -1;
    for (std::size_t i = 0; i < order.size(); ++i) {
        sorted.push_back(FItems[std::size_t(order[i])]);
        if (order[i] == FItemIndex) {
            selection = int(i);
        }
    }
    FItems = std::move(sorted);
    FItemIndex = selection;
    // The native list is rebuilt from scratch in the new order.
    if (HandleAllocated()) {
        auto& ws = WindowSystem();
        ws.listClear(Handle());
        for (std::size_t i = 0; i < FItems.size(); ++i) {
            ws.listInsert(Handle(), int(i), FItems[i]);
        }
        PushSelection();
    }
}

void TListBox::SetItemHeight(int Value) {
    if (Value <= 0 || Value == FItemHeight) {
        return;
    }
    FItemHeight = Value;
    if (HandleAllocated()) {
        WindowSystem().listSetItemHeight(Handle(), Value);
    }
}

int TListBox::FindExact(const std::string& S, int StartAfter) const {
    const int n = Count();
    if (n == 0) {
        return -1;
    }
    // The search starts after StartAfter and wraps round; an out-of-range StartAfter starts at 0.
    // Example: with 3 items, StartAfter 1 checks 2, 0, 1.
    int start = (StartAfter < -1 || StartAfter >= n) ? 0 : StartAfter + 1;
    for (int k = 0; k < n; ++k) {
        const int i = (start + k) % n;
        if (CompareText(FItems[std::size_t(i)], S) == 0) {
            return i;
        }
    }
    return -1;
}

void TListBox::CNCommand(std::uint16_t NotifyCode) {
    if (NotifyCode == LBN_SELCHANGE) {
        // After a user's change the native selection is the source, and an out-of-range one is
        // stored as -1.
        const int selection = WindowSystem().listSelection(Handle());
        FItemIndex = (selection >= 0 && selection < Count()) ? selection : -1;
        Click();
    } else if (NotifyCode == LBN_DBLCLK && OnDblClick) {
        OnDblClick(this);
    }
}

// === TLabel ===================================================================

TLabel::TLabel(TComponent* AOwner) : TGraphicControl(AOwner) {
    FWidth = 65;
    FHeight = 17;
    FSetCaptionFromName = true;
}

void TLabel::SetTransparent(bool Value) {
    if (Value != FTransparent) {
        FTransparent = Value;
        Invalidate();
    }
}

void TLabel::SetAutoSize(bool Value) {
    if (Value != FAutoSize) {
        FAutoSize = Value;
        AdjustBounds();
    }
}

void TLabel::SetAlignment(TAlignment Value) {
    if (Value != FAlignment) {
        FAlignment = Value;
        Invalidate();
    }
}

void TLabel::SetLayout(TTextLayout Value) {
    if (Value != FLayout) {
        FLayout = Value;
        Invalidate();
    }
}

void TLabel::Loaded() {
    TGraphicControl::Loaded();
    AdjustBounds();
}

void TLabel::TextChanged() {
    AdjustBounds();
    Invalidate();
}

void TLabel::FontChanged() {
    AdjustBounds();
    Invalidate();
}

void TLabel::AdjustBounds() {
    // Measuring needs the canvas, which draws through the parent's window, so nothing is done
    // while loading or before the parent has a window; Loaded repeats the adjustment afterwards.
    if (!FAutoSize || ComponentState().Contains(csLoading) || !Parent() || !Parent()->HandleAllocated()) {
        return;
    }
    TCanvas* canvas = Canvas();
    canvas->Font()->Assign(*Font());
    // An empty caption is measured as one space so that the label keeps the height of a line of
    // text.
    const TPoint extent = canvas->TextExtent(Caption().empty() ? std::string(" ") : Caption());
    SetBounds(Left(), Top(), extent.x, extent.y);
}

void TLabel::Paint() {
    TCanvas* canvas = Canvas();
    const TRect r{0, 0, Width(), Height()};
    // A transparent label leaves the parent's painting behind the text.
    if (!FTransparent) {
        canvas->Brush()->SetColor(Color());
        canvas->FillRect(r);
    }
    // The canvas font is reset from the control's font on each paint, then greyed when the label
    // is disabled.
    canvas->Font()->Assign(*Font());
    if (!Enabled()) {
        canvas->Font()->SetColor(clGrayText);
    }
    // Any layout other than centre and bottom draws at the top.
    const auto valign = FLayout == tlCenter   ? platform::TextVAlign::Center
                        : FLayout == tlBottom ? platform::TextVAlign::Bottom
                                              : platform::TextVAlign::Top;
    canvas->TextRect(r, Caption(), FAlignment, valign);
}
