// The modal box: MessageBoxW with one OK button and no icon, owned by the given window. The
// caption and text also go to standard error as UTF-8, when the process has one.
#include "platform/message_box.h"

#include "platform/win32/utf8_output.h"
#include "platform/win32/win32_handles.h"

namespace {
void WriteToStandardError(const wchar_t* caption, const wchar_t* text) {
    const HANDLE errors = GetStdHandle(STD_ERROR_HANDLE);
    if (errors != nullptr && errors != INVALID_HANDLE_VALUE) {
        WriteUtf8(errors, caption);
        WriteUtf8(errors, L": ");
        WriteUtf8(errors, text);
        WriteUtf8(errors, L"\n");
    }
}
} // namespace

int ShowMessageBox(WindowHandle owner, const wchar_t* text, const wchar_t* caption) {
    text = text != nullptr ? text : L"";
    caption = caption != nullptr ? caption : L"";
    WriteToStandardError(caption, text);
    const int result = MessageBoxW(HwndOf(owner), text, caption, MB_OK);
    return result != 0 ? result : MessageBoxResultOk;
}
