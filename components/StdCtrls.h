#pragma once

// Standard controls: check box, edit, list box (native windows that mirror
// the state the library keeps) and the windowless label.
//
// The library keeps each control's state (the check mark, the text, the
// items and the selection) and pushes it to the native control; what the
// user does comes back as the parent's WM_COMMAND notification.

#include <string>
#include <vector>

#include "components/Controls.h"

// A check box. OnClick runs whenever the checked state changes, by the
// user or by code; setting the state it already has runs nothing. While
// the design is being read (csLoading) a change runs no handler.
class TCheckBox : public TWinControl {
public:
    explicit TCheckBox(TComponent* AOwner);

    bool Checked() const { return FChecked; }
    void SetChecked(bool Value);

protected:
    void CreateParams(TCreateParams& Params) override;
    void InitializeWnd() override;
    void CNCommand(std::uint16_t NotifyCode) override;

private:
    bool FChecked = false;
};

// A one-line edit field. Text follows what the user types; OnChange runs
// on every change of the text, by the user or by code.
class TCustomEdit : public TWinControl {
public:
    explicit TCustomEdit(TComponent* AOwner);

    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value);
    // At most this many characters can be typed; 0: no limit.
    int MaxLength() const { return FMaxLength; }
    void SetMaxLength(int Value);
    TBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle Value) { FBorderStyle = Value; }
    void Clear() { SetText(std::string()); }

    TNotifyEvent OnChange;

protected:
    virtual void Change();
    void CreateParams(TCreateParams& Params) override;
    void InitializeWnd() override;
    void CNCommand(std::uint16_t NotifyCode) override;
    void TextChanged() override;

private:
    bool FReadOnly = false;
    int FMaxLength = 0;
    TBorderStyle FBorderStyle = bsSingle;
    bool FPushingText = false;
    bool FChangeSeen = false;
};

class TEdit : public TCustomEdit {
public:
    explicit TEdit(TComponent* AOwner) : TCustomEdit(AOwner) {}
};

// A list of strings with one selected item.
//
// Sorted lists keep their items in the order of CompareText: ASCII letters
// compared without case (A-Z folded to a-z), every other byte by its value
// (so UTF-8 text by code point); a new item goes after the equal ones.
// IndexOf and FindExact search exactly but without case, in the same
// collation. A selection made by code (ItemIndex) runs no handler; a
// selection by the user (mouse or arrow keys) runs OnClick.
class TListBox : public TWinControl {
public:
    explicit TListBox(TComponent* AOwner);
    ~TListBox() override;

    TStrings* Items();
    int Count() const { return int(FItems.size()); }
    void Clear();
    // -1: nothing selected; an index out of range selects nothing.
    int ItemIndex() const { return FItemIndex; }
    void SetItemIndex(int Value);
    bool Sorted() const { return FSorted; }
    void SetSorted(bool Value);
    int ItemHeight() const { return FItemHeight; }
    void SetItemHeight(int Value);
    TBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle Value) { FBorderStyle = Value; }
    // The first item after StartAfter (wrapping round) equal to S without
    // regard to case; -1 when there is none.
    int FindExact(const std::string& S, int StartAfter = -1) const;

protected:
    void CreateParams(TCreateParams& Params) override;
    void InitializeWnd() override;
    void CNCommand(std::uint16_t NotifyCode) override;

private:
    class TListBoxStrings;
    friend class TListBoxStrings;
    int InsertItem(int Index, const std::string& S);  // -1: at the sorted place
    void DeleteItem(int Index);
    void PushSelection();

    std::vector<std::string> FItems;
    std::unique_ptr<TListBoxStrings> FStrings;
    int FItemIndex = -1;
    bool FSorted = false;
    int FItemHeight = 13;
    TBorderStyle FBorderStyle = bsSingle;
};

enum TTextLayout { tlTop, tlCenter, tlBottom };

// A windowless caption. Transparent labels let the parent show behind the
// text; others fill with their colour. AutoSize (off by default) sizes the
// label to its text when the parent's window can measure it.
class TLabel : public TGraphicControl {
public:
    explicit TLabel(TComponent* AOwner);

    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool Value);
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool Value);
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    TTextLayout Layout() const { return FLayout; }
    void SetLayout(TTextLayout Value);

    void Paint() override;
    void Loaded() override;

protected:
    void TextChanged() override;
    void FontChanged() override;

private:
    void AdjustBounds();
    bool FTransparent = false;
    bool FAutoSize = false;
    TAlignment FAlignment = taLeftJustify;
    TTextLayout FLayout = tlTop;
};
