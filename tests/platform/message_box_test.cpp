/*
 * Shows the error box on a started Xvfb server from another thread, finds it by its title, presses
 * Return in it and expects MessageBoxResultOk with the window gone. Without a display, the box
 * runs in a death-test child twice: once with PATH set to an empty folder and once with PATH set
 * to a folder holding a failing zenity. Each time the child must exit with code 0 and write the
 * text to standard error, and no called file may appear.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <unistd.h>

#include "e2e/e2e_harness.h"
#include "platform/message_box.h"

namespace {
const wchar_t* const Text = L"Unable to create swapchain.\nError code: Unknown error 0x1 (0x1)";

TEST(MessageBox, ShowsAnErrorBoxThatReturnClosesAsOk) {
    XvfbServer server;
    ASSERT_TRUE(StartXvfb(server));
    setenv("DISPLAY", DisplayName(server).c_str(), 1);
    auto pressed =
        std::async(std::launch::async, [] { return ShowMessageBox(nullptr, Text, L"Error"); });
    const Window box = WaitForWindow(server.display, "Error", 10000);
    ASSERT_NE(box, 0u) << "no box titled Error appeared";
    EXPECT_EQ(pressed.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout)
        << "the box must wait until it is closed";
    PressReturnIn(server.display, box);
    ASSERT_EQ(pressed.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(pressed.get(), MessageBoxResultOk);
    EXPECT_FALSE(WindowExists(server.display, "Error"));
    unsetenv("DISPLAY");
    StopXvfb(server);
}

// Without a display the text reaches standard error, whether zenity (to which SDL hands boxes
// it cannot show) is installed or not, and no helper program is started. Each case runs in a
// fresh process, so no SDL state of another test leaks in.
TEST(MessageBox, WithoutADisplayTheTextGoesToStandardErrorWithOrWithoutZenity) {
    // The threadsafe style runs the test binary anew for each child instead of forking the current
    // process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string zenity = MakeFailingZenityFolder();
    char pattern[] = "/tmp/velmora-empty-XXXXXX";
    const std::string empty = mkdtemp(pattern);
    // PATH is saved, as empty when it is unset, and restored after the loop, together with
    // removing the empty folder.
    const std::string savedPath = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    for (const std::string& path : {empty, zenity}) {
        SCOPED_TRACE(path == zenity ? "zenity on PATH" : "no zenity");
        setenv("PATH", path.c_str(), 1);
        // The child exits with 0 only on MessageBoxResultOk, and its standard error must hold the
        // title, a colon, the text and a newline.
        EXPECT_EXIT(
            {
                const int result = ShowMessageBox(nullptr, Text, L"Error");
                std::_Exit(result == MessageBoxResultOk ? 0 : 1);
            },
            ::testing::ExitedWithCode(0),
            ::testing::HasSubstr(
                "Error: Unable to create swapchain.\nError code: Unknown error 0x1 (0x1)\n"));
        EXPECT_FALSE(std::filesystem::exists(path + "/called")) << "a helper program was started";
    }
    setenv("PATH", savedPath.c_str(), 1);
    rmdir(empty.c_str());
}
} // namespace
