// The real program under its own X server: mouse motion typed through the X test extension
// reaches the debug console's status line through raw input.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "e2e/e2e_harness.h"

namespace {
constexpr const char* MovedTotals = "100.000000 (X) 50.000000 (Y)";

// Status lines are rewritten in place: each one follows a carriage return.
std::string LastStatusLine(const std::string& log) {
    const size_t end = log.find_last_of(')');
    const size_t start = log.find_last_of('\r', end);
    if (end == std::string::npos || start == std::string::npos) {
        return "";
    }
    return log.substr(start + 1, end - start);
}

class InputEndToEnd : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(StartXvfb(server)) << "Xvfb did not start"; }
    void TearDown() override {
        if (process.pid > 0) {
            WaitForExit(process, 0);
        }
        StopXvfb(server);
    }
    // Waits until the log holds text, or timeoutMs passes; returns the log.
    std::string WaitForLog(const std::string& text, int timeoutMs) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        std::string log = ReadFile(process.stdoutPath);
        while (log.find(text) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
            SleepMs(20);
            log = ReadFile(process.stdoutPath);
        }
        return log;
    }

    XvfbServer server;
    VelmoraProcess process;
};

TEST_F(InputEndToEnd, RelativeMotionReachesTheStatusLineAndTheWheelDoesNotMoveIt) {
    ASSERT_TRUE(StartVelmora(process, &server, MakeWorkDir("[game]\nDebug=1\n")));
    const Window window = WaitForWindow(server.display, "Velmora", 30000);
    ASSERT_NE(window, 0u) << ReadFile(process.stderrPath);
    std::string log = WaitForLog("(Y)", 30000);
    ASSERT_NE(log.find("Initializing RID objects... done\n"), std::string::npos) << log;
    ASSERT_EQ(LastStatusLine(log), "0.000000 (X) 0.000000 (Y)") << log;

    MovePointerBy(server.display, 100, 50);
    log = WaitForLog(MovedTotals, 10000);
    ASSERT_EQ(LastStatusLine(log), MovedTotals) << log;
    const size_t beforeWheel = log.size();

    TurnWheel(server.display, 1);
    SleepMs(500); // several status lines
    log = ReadFile(process.stdoutPath);
    EXPECT_GT(log.size(), beforeWheel) << "status lines go on";
    EXPECT_EQ(LastStatusLine(log), MovedTotals);
    const std::string afterWheel = log.substr(beforeWheel);
    EXPECT_EQ(afterWheel.find("0.000000 (X) 0.000000 (Y)"), std::string::npos);

    RequestWindowClose(server.display, window);
    ASSERT_TRUE(WaitForExit(process, 20000));
    EXPECT_EQ(process.exitCode, 0);
    log = ReadFile(process.stdoutPath);
    EXPECT_NE(log.find(std::string(MovedTotals) + "Main loop terminated!\n"), std::string::npos)
        << log;
}
} // namespace
