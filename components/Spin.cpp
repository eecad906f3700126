/*
 * Holds an integer as the edit field's own text. Value parses that text, and SetValue clamps
 * through CheckValue and writes the result back. The arrows, the Up and Down keys and the loss of
 * focus all go through these two. Once the edit has its window, an up-down child is made on its
 * right edge. That child's WM_VSCROLL notifications reach WndProc and become UpClick or DownClick,
 * and WM_SIZE keeps it aligned.
 */
#include "components/Spin.h"

#include "platform/Backend.h"

using namespace platform::win;

TSpinEdit::TSpinEdit(TComponent* AOwner) : TCustomEdit(AOwner) {
    FHeight = 22;
    SetTextSilently("0");
}

int TSpinEdit::CheckValue(int Value) const {
    // Equal limits (both 0 by default) mean no range, so the value passes unchanged.
    if (FMaxValue != FMinValue) {
        if (Value < FMinValue) {
            return FMinValue;
        }
        if (Value > FMaxValue) {
            return FMaxValue;
        }
    }
    return Value;
}

int TSpinEdit::Value() const {
    int value = 0;
    return TryStrToInt(Text(), value) ? value : FMinValue;
}

void TSpinEdit::SetValue(int Value) { SetText(IntToStr(CheckValue(Value))); }

void TSpinEdit::UpClick() {
    if (ReadOnly()) {
        WindowSystem().messageBeep();
        return;
    }
    // The sum is taken in 64 bits so that INT32_MAX plus the increment cannot wrap; e.g. 5 + 1
    // with range 0..5 gives 6, then CheckValue makes it 5.
    SetValue(int(std::min<std::int64_t>(std::int64_t(Value()) + FIncrement, INT32_MAX)));
}

void TSpinEdit::DownClick() {
    if (ReadOnly()) {
        WindowSystem().messageBeep();
        return;
    }
    SetValue(int(std::max<std::int64_t>(std::int64_t(Value()) - FIncrement, INT32_MIN)));
}

void TSpinEdit::InitializeWnd() {
    TCustomEdit::InitializeWnd();
    platform::CreateParams params;
    params.kind = platform::WindowKind::UpDown;
    params.parent = Handle();
    params.style = WS_CHILD | WS_VISIBLE;
    const TRect client = WindowSystem().clientRect(Handle());
    // The up-down covers the right kSpinButtonWidth pixels of the client area at full height.
    params.bounds = TRect{client.right - kSpinButtonWidth, 0, client.right, client.bottom};
    params.handler = [](platform::WindowMessage& m) { m.result = WindowSystem().callDefault(m); };
    FButton = WindowSystem().createWindow(params);
}

void TSpinEdit::DestroyingWnd() {
    if (FButton && WindowSystem().isWindow(FButton)) {
        WindowSystem().destroyWindow(FButton);
    }
    FButton = 0;
}

void TSpinEdit::WndProc(TMessage& Message) {
    if (Message.message == WM_VSCROLL) {
        switch (platform::loWord(Message.wParam)) {
        case SB_LINEUP: UpClick(); break;
        case SB_LINEDOWN: DownClick(); break;
        default: break;
        }
        Message.result = 0;
        return;
    }
    // Only the field's own resize moves the button, and only after the edit has handled the
    // message, so the new client rectangle is read.
    if (Message.message == WM_SIZE && FButton && Message.window == Handle()) {
        TCustomEdit::WndProc(Message);
        const TRect client = WindowSystem().clientRect(Handle());
        WindowSystem().setWindowPos(FButton, 0, client.right - kSpinButtonWidth, 0, kSpinButtonWidth,
                                    client.height(), SWP_NOZORDER | SWP_NOACTIVATE);
        return;
    }
    TCustomEdit::WndProc(Message);
}

void TSpinEdit::KeyPress(char16_t& Key) {
    const bool valid = (Key >= u'0' && Key <= u'9') || Key == u'+' || Key == u'-' || Key == u'.' ||
                       (Key < 32 && Key != u'\r');
    if (!valid) {
        // Setting Key to 0 drops the character before the base edit sees it.
        Key = 0;
        WindowSystem().messageBeep();
        return;
    }
    TCustomEdit::KeyPress(Key);
}

void TSpinEdit::KeyDown(std::uint16_t& Key) {
    if (Key == VK_UP) {
        UpClick();
    } else if (Key == VK_DOWN) {
        DownClick();
    }
    TCustomEdit::KeyDown(Key);
}

void TSpinEdit::DoExit() {
    TCustomEdit::DoExit();
    const int value = Value();
    const int checked = CheckValue(value);
    if (checked != value) {
        SetValue(checked);
    }
}
