#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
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

TEST(MessageBox, WithoutADisplayTheTextGoesToStandardError) {
    unsetenv("DISPLAY");
    char path[] = "/tmp/velmora-stderr-XXXXXX";
    const int file = mkstemp(path);
    ASSERT_GE(file, 0);
    const int savedError = dup(STDERR_FILENO);
    dup2(file, STDERR_FILENO);
    const int result = ShowMessageBox(nullptr, Text, L"Error");
    dup2(savedError, STDERR_FILENO);
    close(savedError);
    close(file);
    EXPECT_EQ(result, MessageBoxResultOk);
    const std::string written = ReadFile(path);
    std::remove(path);
    EXPECT_NE(written.find("Error"), std::string::npos) << written;
    EXPECT_NE(written.find("Unable to create swapchain.\nError code: Unknown error 0x1 (0x1)"),
              std::string::npos)
        << written;
}
} // namespace
