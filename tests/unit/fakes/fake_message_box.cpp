/*
 * Records each box's owner, text and caption, and answers as if OK were pressed.
 */
#include "platform/message_box.h"
#include "unit/fakes/fakes.h"

FakeMessageBoxRecord FakeMessageBox;

int ShowMessageBox(WindowHandle owner, const wchar_t* text, const wchar_t* caption) {
    FakeMessageBox.shown.push_back({owner, text, caption});
    return MessageBoxResultOk;
}
