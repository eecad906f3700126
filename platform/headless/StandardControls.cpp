/*
 * Gives check boxes, list boxes, edits and up-downs their default message handling and their
 * painting on the headless backend. handle picks a routine by the window's kind. Each routine
 * changes the WindowState it was given and reports to the parent through notifyParent, or, for the
 * up-down, by sending WM_VSCROLL. After setFocus, the routines look the window up again with
 * ws.ours instead of reusing their reference, and stop when it is gone. paint draws each kind into
 * the canvas from beginPaint, in the control's own text colour when hasColors is set and in the
 * font's colour otherwise.
 */
#include "platform/headless/StandardControls.h"

#include <algorithm>

#include "platform/headless/HeadlessWindows.h"
#include "platform/headless/Utf8.h"
#include "platform/headless/WindowState.h"

namespace platform {

using namespace win;

namespace {

// Notification and virtual-key codes used below, with their Windows values.
constexpr std::uint16_t EN_SETFOCUS = 0x0100;
constexpr std::uint16_t LBN_SETFOCUS = 4;
constexpr std::uint16_t LBN_KILLFOCUS = 5;
constexpr std::uint32_t VK_PRIOR = 0x21;
constexpr std::uint32_t VK_NEXT = 0x22;
constexpr std::uint32_t VK_END = 0x23;
constexpr std::uint32_t VK_HOME = 0x24;
constexpr std::uint32_t VK_DELETE = 0x2E;

// Fixed paint colours: white for the check box's square and for selected list text, the selection
// fill, and grey for the box frame and the up-down's divider.
constexpr Color kWindowWhite = rgb(255, 255, 255);
constexpr Color kHighlight = rgb(0, 120, 215);
constexpr Color kFrameGrey = rgb(100, 100, 100);

}  // namespace

// Dispatches on w.kind. Every routine returns 0, so the result never carries a value back to the
// caller.
std::intptr_t StandardControls::handle(HeadlessWindows& ws, WindowState& w, const WindowMessage& m) {
    switch (w.kind) {
        case WindowKind::CheckBox: return checkBox(ws, w, m);
        case WindowKind::ListBox: return listBox(ws, w, m);
        case WindowKind::Edit: return edit(ws, w, m);
        case WindowKind::UpDown: return upDown(ws, w, m);
        default: return 0;
    }
}

// A click counts only when the button goes up inside the client area after a press started here.
// pressed carries that press from down to up, and losing focus clears it so no BN_CLICKED follows.
std::intptr_t StandardControls::checkBox(HeadlessWindows& ws, WindowState& w, const WindowMessage& m) {
    const WindowHandle handle = w.handle;
    switch (m.message) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            ws.setFocus(handle);
            // The state is fetched again after setFocus, and pressed is set only if the window
            // still exists.
            if (WindowState* again = ws.ours(handle)) {
                again->pressed = true;
            }
            return 0;
        case WM_LBUTTONUP:
            if (w.pressed) {
                w.pressed = false;
                // lParam holds signed client coordinates. A release at (-3, 5) after dragging off
                // the left edge falls outside the rectangle, so nothing is sent.
                if (ws.clientRect(handle).contains({signedLow(m.lParam), signedHigh(m.lParam)})) {
                    ws.notifyParent(handle, BN_CLICKED);
                }
            }
            return 0;
        case WM_KEYDOWN:
            // Space works like the mouse button: keydown arms pressed, and keyup while still armed
            // sends the click. Repeated keydowns only arm it again.
            if (m.wParam == VK_SPACE) {
                w.pressed = true;
            }
            return 0;
        case WM_KEYUP:
            if (m.wParam == VK_SPACE && w.pressed) {
                w.pressed = false;
                ws.notifyParent(handle, BN_CLICKED);
            }
            return 0;
        case WM_KILLFOCUS: w.pressed = false; return 0;
        default: return 0;
    }
}

std::intptr_t StandardControls::listBox(HeadlessWindows& ws, WindowState& w, const WindowMessage& m) {
    const WindowHandle handle = w.handle;
    switch (m.message) {
        case WM_LBUTTONDOWN: {
            ws.setFocus(handle);
            WindowState* again = ws.ours(handle);
            if (!again) {
                return 0;
            }
            const std::int32_t y = signedHigh(m.lParam);
            // Finds the row under the cursor: with top 4, itemHeight 16 and y 40, index is 4 +
            // 40/16 = 6. A negative y gives -1, and the range test below rejects it, as it rejects
            // a click below the last item.
            const int index = y < 0 ? -1 : again->top + y / again->itemHeight;
            if (index >= 0 && index < int(again->items.size())) {
                ws.listSelect(*again, index);
                // pressed lets the following button-up send LBN_SELCHANGE once. A click outside
                // the items leaves it clear, so the release sends nothing.
                again->pressed = true;
            }
            return 0;
        }
        case WM_LBUTTONUP:
            if (w.pressed) {
                w.pressed = false;
                ws.notifyParent(handle, LBN_SELCHANGE);
            }
            return 0;
        case WM_LBUTTONDBLCLK:
            ws.setFocus(handle);
            // A double click sends only LBN_DBLCLK and does not change the selection.
            ws.notifyParent(handle, LBN_DBLCLK);
            return 0;
        case WM_KEYDOWN: {
            const int count = int(w.items.size());
            if (count == 0) {
                return 0;
            }
            // Counts the rows visible at once, at least one. Page keys move rows - 1: client
            // height 100 and itemHeight 16 give 6 rows, so Page Down from item 2 goes to 7.
            const int rows = std::max(1, ws.clientRect(handle).height() / w.itemHeight);
            int index = w.selection;
            switch (std::uint32_t(m.wParam)) {
                // With nothing selected (-1), Up and Page Up land on the first item, and Down
                // reaches 0 through the plain + 1.
                case VK_UP: index = index < 0 ? 0 : index - 1; break;
                case VK_DOWN: index = index + 1; break;
                case VK_HOME: index = 0; break;
                case VK_END: index = count - 1; break;
                case VK_PRIOR: index = index < 0 ? 0 : index - (rows - 1); break;
                case VK_NEXT: index = (index < 0 ? 0 : index) + (rows - 1); break;
                default: return 0;
            }
            // Clamping keeps every move inside the list. Down or End on the last item changes
            // nothing and sends no notification.
            index = std::clamp(index, 0, count - 1);
            if (index != w.selection) {
                ws.listSelect(w, index);
                ws.notifyParent(handle, LBN_SELCHANGE);
            }
            return 0;
        }
        case WM_CHAR: {
            const int count = int(w.items.size());
            const char32_t typed = char32_t(m.wParam);
            auto fold = [](char32_t c) { return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c; };
            // Searches forward from the item after the selection, wrapping round, for an item
            // whose first code point matches the typed one, ignoring ASCII case. With 5 items and
            // selection 3 the order is 4, 0, 1, 2, 3, so the current item is tried last. An empty
            // list runs no pass.
            for (int step = 1; step <= count; ++step) {
                const int index = ((w.selection < 0 ? -1 : w.selection) + step) % count;
                const std::u32string item = utf8::decode(w.items[std::size_t(index)]);
                if (!item.empty() && fold(item[0]) == fold(typed)) {
                    // When the current item is the only match, the selection stays and nothing is
                    // sent.
                    if (index != w.selection) {
                        ws.listSelect(w, index);
                        ws.notifyParent(handle, LBN_SELCHANGE);
                    }
                    break;
                }
            }
            return 0;
        }
        case WM_SETFOCUS: ws.notifyParent(handle, LBN_SETFOCUS); return 0;
        case WM_KILLFOCUS: ws.notifyParent(handle, LBN_KILLFOCUS); return 0;
        default: return 0;
    }
}

std::intptr_t StandardControls::edit(HeadlessWindows& ws, WindowState& w, const WindowMessage& m) {
    const WindowHandle handle = w.handle;
    // Edits a UTF-16 copy of the text, so the caret counts UTF-16 units. A caret past the end is
    // first pulled back to the end.
    std::u16string text = utf8::toUtf16(w.text);
    w.caret = std::min(w.caret, text.size());
    // Looks the window up again and does nothing if it is gone. Otherwise it stores the edited
    // copy and the given caret, marks the window for repaint with erase, and sends EN_CHANGE.
    auto commit = [&](std::size_t caret) {
        WindowState* again = ws.ours(handle);
        if (!again) {
            return;
        }
        again->text = utf8::fromUtf16(text);
        again->caret = caret;
        again->invalid = again->erase = true;
        ws.notifyParent(handle, EN_CHANGE);
    };
    switch (m.message) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            ws.setFocus(handle);
            if (WindowState* again = ws.ours(handle)) {
                // A click puts the caret after the last unit, not at the clicked point. The length
                // is measured from the state fetched after setFocus.
                again->caret = utf8::toUtf16(again->text).size();
            }
            return 0;
        case WM_SETFOCUS: ws.notifyParent(handle, EN_SETFOCUS); return 0;
        case WM_KILLFOCUS: ws.notifyParent(handle, EN_KILLFOCUS); return 0;
        case WM_KEYDOWN:
            switch (std::uint32_t(m.wParam)) {
                // Caret keys keep the caret within 0..text.size() and change no text, so no
                // EN_CHANGE is sent.
                case VK_LEFT: w.caret = w.caret > 0 ? w.caret - 1 : 0; break;
                case VK_RIGHT: w.caret = std::min(w.caret + 1, text.size()); break;
                case VK_HOME: w.caret = 0; break;
                case VK_END: w.caret = text.size(); break;
                case VK_DELETE:
                    // Delete removes the one unit after the caret. At the end, or in a read-only
                    // edit, it does nothing.
                    if (!w.readOnly && w.caret < text.size()) {
                        text.erase(w.caret, 1);
                        commit(w.caret);
                    }
                    break;
                default: break;
            }
            return 0;
        case WM_CHAR: {
            const auto c = char16_t(m.wParam);
            if (w.readOnly) {
                return 0;
            }
            // Backspace (0x08) removes the unit before the caret, and the caret moves onto that
            // position.
            if (c == 0x08) {
                if (w.caret > 0) {
                    const std::size_t at = w.caret - 1;
                    text.erase(at, 1);
                    commit(at);
                }
                return 0;
            }
            // Other control characters and DEL insert nothing.
            if (c < 0x20 || c == 0x7F) {
                return 0;
            }
            // A high surrogate is held in pendingHigh until its low half arrives. U+1F600 comes as
            // 0xD83D then 0xDE00, and both units are inserted together.
            if (c >= 0xD800 && c < 0xDC00) {
                w.pendingHigh = c;  // the first half of a pair: wait for the second
                return 0;
            }
            std::u16string insert(1, c);
            if (c >= 0xDC00 && c < 0xE000) {
                // A low half with no high half held is dropped.
                if (!w.pendingHigh) {
                    return 0;
                }
                insert.insert(insert.begin(), w.pendingHigh);
            }
            // Any insertion clears the held half, so a high half followed by an ordinary character
            // is lost.
            w.pendingHigh = 0;
            // textLimit 0 or less means no limit. Otherwise the whole insertion is refused when it
            // would pass the limit: with limit 5 and 4 units, a pair is refused but a single unit
            // fits.
            if (w.textLimit > 0 && text.size() + insert.size() > std::size_t(w.textLimit)) {
                return 0;
            }
            text.insert(w.caret, insert);
            commit(w.caret + insert.size());
            return 0;
        }
        default: return 0;
    }
}

std::intptr_t StandardControls::upDown(HeadlessWindows& ws, WindowState& w, const WindowMessage& m) {
    if (m.message == WM_LBUTTONDOWN || m.message == WM_LBUTTONDBLCLK) {
        // A press in the upper half sends SB_LINEUP and one in the lower half SB_LINEDOWN. With
        // height 20, y 9 counts as up and y 10 as down. The up-down's handle travels as lParam.
        const std::uint16_t code = signedHigh(m.lParam) < ws.clientRect(w.handle).height() / 2 ? SB_LINEUP : SB_LINEDOWN;
        // Nothing is sent when the parent is missing or is not one of ours.
        if (w.parent && ws.ours(w.parent)) {
            ws.send(w.parent, WM_VSCROLL, makeWParam(code, 0), std::intptr_t(w.handle));
        }
    }
    return 0;
}

void StandardControls::paint(HeadlessWindows& ws, WindowState& control) {
    const WindowHandle handle = control.handle;
    std::unique_ptr<Canvas> canvas = ws.beginPaint(handle);
    // The state is fetched again after beginPaint, and nothing is drawn if the window is gone by
    // then.
    WindowState* w = ws.ours(handle);
    if (!w) {
        return;
    }
    const Rect client = ws.clientRect(handle);
    const Color text = w->hasColors ? w->textColor : w->font.color;
    switch (w->kind) {
        case WindowKind::CheckBox: {
            // Draws a 13-pixel square centred vertically: a grey frame, a white inside one pixel
            // in, and, when checked, a 7-pixel mark in the text colour. With client height 21 the
            // square's top is 4, and the label starts at x 17.
            const std::int32_t top = (client.height() - 13) / 2;
            canvas->fillRect({0, top, 13, top + 13}, kFrameGrey);
            canvas->fillRect({1, top + 1, 12, top + 12}, kWindowWhite);
            if (w->mark) {
                canvas->fillRect({3, top + 3, 10, top + 10}, text);
            }
            Font font = w->font;
            font.color = text;
            canvas->drawText({17, 0, client.width(), client.height()}, w->text, font, TextAlign::Left,
                             TextVAlign::Center);
            break;
        }
        case WindowKind::Edit: {
            Font font = w->font;
            font.color = text;
            canvas->drawText({2, 0, client.width(), client.height()}, w->text, font, TextAlign::Left,
                             TextVAlign::Center);
            break;
        }
        case WindowKind::ListBox: {
            const std::vector<std::string> items = w->items;
            const int selection = w->selection;
            // Draws rows from item top downward and stops at the first row that starts at or below
            // the client's bottom, so a partly visible last row is still drawn. The selected row
            // is filled with the highlight and its text drawn in white.
            for (int i = w->top, row = 0; i < int(items.size()); ++i, ++row) {
                const Rect r{0, row * w->itemHeight, client.width(), (row + 1) * w->itemHeight};
                if (r.top >= client.height()) {
                    break;
                }
                Font font = w->font;
                font.color = text;
                if (i == selection) {
                    canvas->fillRect(r, kHighlight);
                    font.color = kWindowWhite;
                }
                canvas->drawText({r.left + 2, r.top, r.right, r.bottom}, items[std::size_t(i)], font,
                                 TextAlign::Left, TextVAlign::Center);
            }
            break;
        }
        case WindowKind::UpDown:
            // The up-down draws only a line across its middle, the border between the two halves
            // that upDown tells apart.
            canvas->line({0, client.height() / 2}, {client.width(), client.height() / 2}, kFrameGrey);
            break;
        default: break;
    }
}

}  // namespace platform
