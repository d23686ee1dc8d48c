// Stands in for platform/sdl_gl/message_box.cpp.
#include "support/recording_message_box.h"

#include "platform/message_box.h"

namespace {
// A function-local static, built on first use and shared by every function below for the rest of
// the run.
std::vector<RecordedBox>& Boxes() {
    static std::vector<RecordedBox> boxes;
    return boxes;
}
} // namespace

const std::vector<RecordedBox>& RecordedBoxes() {
    return Boxes();
}

void ClearRecordedBoxes() {
    Boxes().clear();
}

// A null caption or text is recorded as an empty string, and every call reports OK as if the user
// had pressed it.
int ShowMessageBox(WindowHandle, const wchar_t* text, const wchar_t* caption) {
    Boxes().push_back(
        RecordedBox{caption != nullptr ? caption : L"", text != nullptr ? text : L""});
    return MessageBoxResultOk;
}
