// The real program under its own X server: mouse motion typed through the X test extension
// reaches the debug console's status line through raw input.
#include <gtest/gtest.h>

#include <X11/extensions/XTest.h>
#include <chrono>
#include <csignal>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "e2e/e2e_harness.h"
#include "e2e/replay.h"

namespace {
// Totals the status line shows once the pointer has moved by (100, 50) from zero; the same text
// Totals(100, 50) builds.
constexpr const char* MovedTotals = "100.000000 (X) 50.000000 (Y)";

// The status line's text for the given totals.
std::string Totals(long x, long y) {
    // Integer totals with the status line's six decimals; std::to_string keeps the sign, so
    // Totals(3, -1) gives "3.000000 (X) -1.000000 (Y)".
    return std::to_string(x) + ".000000 (X) " + std::to_string(y) + ".000000 (Y)";
}

// Resident memory of a process in kilobytes; 0 when it cannot be read.
long ResidentKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        // rfind at position 0 is a prefix test. std::stol skips the spaces after the field name
        // and stops at " kB", so "VmRSS:   51200 kB" gives 51200. When the file cannot be opened,
        // the first getline fails and the function returns 0.
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::stol(line.substr(6));
        }
    }
    return 0;
}

// Keys, relative motion, a button and the wheel through the X test extension, as fast as the
// server takes them, for the given time; every key and button is up again at the end.
long SendMixedBurst(Display* display, int milliseconds) {
    const KeyCode keys[4] = {XKeysymToKeycode(display, XStringToKeysym("w")),
                             XKeysymToKeycode(display, XStringToKeysym("a")),
                             XKeysymToKeycode(display, XStringToKeysym("s")),
                             XKeysymToKeycode(display, XStringToKeysym("d"))};
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    long sent = 0;
    while (std::chrono::steady_clock::now() < end) {
        // Each pass sends 64 events, eight whole cycles of eight. The time is checked only between
        // passes, so the burst always ends on a finished cycle with every key and button released.
        for (int i = 0; i < 64; ++i, ++sent) {
            // The key changes every cycle (sent 0..7 uses w, 8..15 uses a, and so on); the two
            // motions (3, -2) and (-3, 2) in a cycle cancel, so the pointer ends where it started.
            const KeyCode key = keys[(sent / 8) % 4];
            switch (sent % 8) {
            case 0:
                XTestFakeKeyEvent(display, key, True, 0);
                break;
            case 1:
                XTestFakeRelativeMotionEvent(display, 3, -2, 0);
                break;
            case 2:
                XTestFakeButtonEvent(display, 1, True, 0);
                break;
            case 3:
                XTestFakeKeyEvent(display, key, False, 0);
                break;
            case 4:
                XTestFakeButtonEvent(display, 1, False, 0);
                break;
            case 5:
                XTestFakeButtonEvent(display, 4, True, 0);
                break;
            case 6:
                XTestFakeButtonEvent(display, 4, False, 0);
                break;
            default:
                XTestFakeRelativeMotionEvent(display, -3, 2, 0);
                break;
            }
        }
        // Flushing once per pass keeps requests flowing without a round trip per event; the XSync
        // after the loop waits until the server has taken all of them before the count is
        // returned.
        XFlush(display);
    }
    XSync(display, False);
    return sent;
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

    XvfbServer server;
    VelmoraProcess process;
};

TEST_F(InputEndToEnd, RelativeMotionReachesTheStatusLineAndTheWheelDoesNotMoveIt) {
    ASSERT_TRUE(StartVelmora(process, &server, MakeWorkDir("[game]\nDebug=1\n")));
    const Window window = WaitForWindow(server.display, "Velmora", 30000);
    ASSERT_NE(window, 0u) << ReadFile(process.stderrPath);
    // Waits for the first status line, which ends in "(Y)".
    std::string log = WaitForLog(process, "(Y)", 30000);
    ASSERT_NE(log.find("Initializing RID objects... done\n"), std::string::npos) << log;
    ASSERT_EQ(LastStatusLine(log), "0.000000 (X) 0.000000 (Y)") << log;

    MovePointerBy(server.display, 100, 50);
    log = WaitForLog(process, MovedTotals, 10000);
    ASSERT_EQ(LastStatusLine(log), MovedTotals) << log;
    // Only the text written after this offset is checked for what the wheel did.
    const size_t beforeWheel = log.size();

    TurnWheel(server.display, 1);
    ASSERT_TRUE(WaitStatusLines(process, 5)) << "no status lines after the wheel";
    log = ReadFile(process.stdoutPath);
    EXPECT_GT(log.size(), beforeWheel) << "status lines go on";
    EXPECT_EQ(LastStatusLine(log), MovedTotals);
    const std::string afterWheel = log.substr(beforeWheel);
    // Neither moving the totals nor resetting them to zero is allowed after the wheel.
    EXPECT_EQ(afterWheel.find("0.000000 (X) 0.000000 (Y)"), std::string::npos);

    RequestWindowClose(server.display, window);
    ASSERT_TRUE(WaitForExit(process, 20000));
    EXPECT_EQ(process.exitCode, 0);
    log = ReadFile(process.stdoutPath);
    // The totals written last before shutdown are still the moved ones, with the termination line
    // directly after them.
    EXPECT_NE(log.find(std::string(MovedTotals) + "Main loop terminated!\n"), std::string::npos)
        << log;
}

TEST_F(InputEndToEnd, AfterAMixedInputBurstTheLoopRunsFramesAndTheWindowCloses) {
    ASSERT_TRUE(StartVelmora(process, &server, MakeWorkDir("[game]\nDebug=1\n")));
    const Window window = WaitForWindow(server.display, "Velmora", 30000);
    ASSERT_NE(window, 0u) << ReadFile(process.stderrPath);
    ASSERT_NE(WaitForLog(process, "(Y)", 30000).find("(Y)"), std::string::npos) << "the loop runs";
    // Only printed for comparison with the reading after the burst; nothing is asserted on memory.
    const long before = ResidentKb(process.pid);

    const long sent = SendMixedBurst(server.display, 4000);
    // The loop runs frames again: the status line is rewritten.
    const size_t logged = ReadFile(process.stdoutPath).size();
    std::string log = ReadFile(process.stdoutPath);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Polls every 50 ms for up to 20 s until stdout grows past its size just after the burst.
    while (log.size() == logged && std::chrono::steady_clock::now() < deadline) {
        SleepMs(50);
        log = ReadFile(process.stdoutPath);
    }
    EXPECT_GT(log.size(), logged) << "no frame after the burst";
    // Kilobytes divided by 1024 give megabytes; a process whose status cannot be read shows 0.
    std::cout << sent << " events in 4 s; resident memory " << before / 1024 << " MB before, "
              << ResidentKb(process.pid) / 1024 << " MB after the burst\n";

    RequestWindowClose(server.display, window);
    ASSERT_TRUE(WaitForExit(process, 30000)) << "the close was not taken after the burst";
    EXPECT_EQ(process.exitCode, 0);
    EXPECT_NE(ReadFile(process.stdoutPath).find("Main loop terminated!\n"), std::string::npos);
}
// Motions of 1 and 2 pixels sent while the program is stopped all wait at once when it goes
// on, far more of them than the backlog it thins: the totals are what was sent.
TEST_F(InputEndToEnd, EveryMotionOfABurstThatPiledUpReachesTheTotals) {
    ASSERT_TRUE(StartVelmora(process, &server, MakeWorkDir("[game]\nDebug=1\n")));
    const Window window = WaitForWindow(server.display, "Velmora", 30000);
    ASSERT_NE(window, 0u) << ReadFile(process.stderrPath);
    ASSERT_NE(WaitForLog(process, "(Y)", 30000).find("(Y)"), std::string::npos) << "the loop runs";

    constexpr int Motions = 50000;
    // While the program is stopped, every motion queues up and reaches it all at once on SIGCONT.
    ASSERT_EQ(kill(process.pid, SIGSTOP), 0);
    long x = 0;
    long y = 0;
    for (int i = 0; i < Motions; ++i) {
        // dx alternates 1, 2 and dy alternates 2, -1, so 50000 motions total x = 25000 + 50000 =
        // 75000 and y = 50000 - 25000 = 25000.
        const int dx = 1 + i % 2;
        const int dy = i % 2 == 0 ? 2 : -1;
        XTestFakeRelativeMotionEvent(server.display, dx, dy, 0);
        x += dx;
        y += dy;
        // Flushing every 1024 events keeps the client's output buffer bounded; the XSync below
        // makes sure the server holds all of them before the program continues.
        if (i % 1024 == 1023) {
            XFlush(server.display);
        }
    }
    XSync(server.display, False);
    ASSERT_EQ(kill(process.pid, SIGCONT), 0);

    const std::string sent = Totals(x, y);
    const std::string log = WaitForLog(process, sent, 60000);
    std::cout << Motions << " motions sent as " << sent << "; the totals read "
              << LastStatusLine(log) << "\n";
    EXPECT_EQ(LastStatusLine(log), sent);
    RequestWindowClose(server.display, window);
    ASSERT_TRUE(WaitForExit(process, 30000));
    EXPECT_EQ(process.exitCode, 0);
}
} // namespace
