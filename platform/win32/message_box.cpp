// The modal box: MessageBoxW with one OK button and no icon, owned by the given window.
#include "platform/message_box.h"

#include <cstdio>
#include <cwchar>

#include "platform/win32/win32_handles.h"

int ShowMessageBox(WindowHandle owner, const wchar_t* text, const wchar_t* caption) {
    const int result = MessageBoxW(HwndOf(owner), text != nullptr ? text : L"",
                                   caption != nullptr ? caption : L"", MB_OK);
    if (result != 0) {
        return result;
    }
    std::fwprintf(stderr, L"%ls: %ls\n", caption != nullptr ? caption : L"",
                  text != nullptr ? text : L"");
    std::fflush(stderr);
    return MessageBoxResultOk;
}
