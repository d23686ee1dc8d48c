// Start-up stages that fail inside the entry: the device on a display whose GL cannot make a
// 4.5 core context, and the stages nothing outside the process can make fail (the input
// devices' registration, the starting graphics' buffers). Each shows its boxes, the last one
// its own stage's, and the entry returns 0. Every case runs the entry in a process of its own.
// The physics stage is not among them: it has no failure to report.
#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/entry.h"
#include "e2e/test_paths.h"
#include "gpu/test_display.h"
#include "unit/fakes/fakes.h"
#include "unit/fakes/input_fakes.h"

namespace {
// Buffer storage that is never made: mapping the buffer then fails, as it does when the
// driver has no memory left for it.
void GLAPIENTRY NoBufferStorage(GLuint, GLsizeiptr, const void*, GLbitfield) {}

struct StageCase {
    const char* what;
    void (*prepare)();
    std::vector<std::wstring> boxes;
};

const StageCase Cases[] = {
    // Mesa then offers nothing above OpenGL 3.3.
    {"device without OpenGL 4.5",
     [] { setenv("MESA_GL_VERSION_OVERRIDE", "3.3", 1); },
     {L"Unable to create swapchain.\nError code: The requested functionality is not supported "
      L"by the device or the driver. (0x887A0004)",
      L"DirectX11 initialization failed! Program will now terminate."}},
    // The input stage logs its error and shows only the stage's box.
    {"input devices refused",
     [] {
         FakeRawInput.registrationFails = true;
         FakeRawInput.registrationError = EACCES;
     },
     {L"HID objects registration failed! Program will now terminate."}},
    {"starting graphics without buffer storage",
     [] { epoxy_glNamedBufferStorage = NoBufferStorage; },
     {L"Unable to create vertex buffer.\nError code: The parameter is incorrect. (0x80070057)",
      L"Graphics initialization failed! Program will now terminate."}},
};

// In the child: runs the entry from the source tree (its Shaders and default config.ini) and
// ends with 0 when it returned 0 after showing exactly the case's boxes; the boxes it showed
// go to standard error.
[[noreturn]] void RunEntry(const StageCase& c) {
    PinTestFonts();
    if (chdir(SourceDirectory().c_str()) != 0) {
        std::_Exit(2);
    }
    c.prepare();
    const int code = WinMain(nullptr, nullptr, "", ShowCommandNormal);
    std::vector<std::wstring> shown;
    for (const ShownMessageBox& box : FakeMessageBox.shown) {
        std::fprintf(stderr, "box \"%ls\": %ls\n", box.caption.c_str(), box.text.c_str());
        shown.push_back(box.caption == L"Error" ? box.text : L"(not an error box)");
    }
    std::fprintf(stderr, "entry returned %d\n", code);
    std::_Exit(code == 0 && shown == c.boxes ? 0 : 1);
}

TEST(StartStageFailures, EachStageShowsItsOwnBoxesAndTheEntryReturnsZero) {
    ASSERT_TRUE(StartTestDisplay(1600, 900));
    for (const StageCase& c : Cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EXIT(RunEntry(c), ::testing::ExitedWithCode(0), "");
    }
    StopTestDisplay();
}
} // namespace
