#include <gtest/gtest.h>

#include "services/debug_console.h"
#include "services/frame_clock.h"
#include "services/mouse_motion.h"
#include "services/settings.h"
#include "unit/fakes/fakes.h"

namespace {
const std::wstring Blank = L"\r" + std::wstring(60, L' ') + L"\r";

class DebugConsoleTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Settings.Debug = true;
        DebugConsole = DebugConsoleRecord{};
        OpenDebugConsole();
        FakeConsole.written.clear();
        MouseMotion = MouseMotionRecord{};
    }
    void TearDown() override {
        Settings.Debug = false;
        DebugConsole = DebugConsoleRecord{};
    }
    // Writes the status line after a frame of the given length; returns what was written.
    std::wstring Frame(double delta) {
        FakeConsole.written.clear();
        FrameClock.FrameDelta = delta;
        WriteStatusLine();
        return FakeConsole.written;
    }
};

TEST_F(DebugConsoleTest, NothingIsWrittenWithDebugOffOrBeforeTheConsoleOpens) {
    Settings.Debug = false;
    LogWrite(L"text");
    LogError(StatusFail);
    EXPECT_TRUE(Frame(1.0).empty());
    Settings.Debug = true;
    DebugConsole.open = false;
    LogWrite(L"text");
    EXPECT_TRUE(FakeConsole.written.empty());
}

// A console that cannot be opened (standard output closed) is no console: nothing is written.
TEST_F(DebugConsoleTest, AConsoleThatCannotBeOpenedWritesNothing) {
    DebugConsole = DebugConsoleRecord{};
    FakeConsole.openFails = true;
    OpenDebugConsole();
    FakeConsole.openFails = false;
    EXPECT_FALSE(DebugConsole.open);
    LogWrite(L"---> START OF DEBUG CONSOLE <---\n");
    LogError(StatusFail);
    EXPECT_TRUE(Frame(1.0).empty());
    EXPECT_TRUE(FakeConsole.written.empty());
}

TEST_F(DebugConsoleTest, LogWriteAddsNothingAndErrorLinesAreDecimal) {
    LogWrite(L"Loading shaders... ");
    LogError(StatusFileNotFound);
    LogError(5);
    EXPECT_EQ(FakeConsole.written, L"Loading shaders... ERROR: -2147024894\nERROR: 5\n");
}

TEST_F(DebugConsoleTest, StatusLineShowsTheMouseTotals) {
    MouseMotion.X.Total = 100.0f;
    MouseMotion.Y.Total = -50.0f;
    // The first frame carries the whole start-up time, so the line is written at once.
    EXPECT_EQ(Frame(1.5), Blank + L"100.000000 (X) -50.000000 (Y)");
}

TEST_F(DebugConsoleTest, StatusLineWaitsForFiftyMillisecondsOfFrames) {
    // At about 60 frames per second the line is rewritten every third or fourth frame.
    const double deltas[] = {0.016, 0.017, 0.016, 0.017, 0.016, 0.017, 0.016, 0.017};
    const bool written[] = {false, false, false, true, false, false, false, true};
    for (size_t i = 0; i < std::size(deltas); ++i) {
        EXPECT_EQ(!Frame(deltas[i]).empty(), written[i]) << "frame " << i;
    }
    EXPECT_EQ(DebugConsole.statusAccumulator, 0.0f);
}

TEST_F(DebugConsoleTest, StatusLineGathersFrameTimeInSinglePrecision) {
    // Fifty 1 ms frames gathered in a float come to just under 0.05 (in double they would
    // reach it): the line waits for the fifty-first frame.
    for (int frame = 1; frame <= 50; ++frame) {
        ASSERT_TRUE(Frame(0.001).empty()) << "frame " << frame;
    }
    EXPECT_FALSE(Frame(0.001).empty());
}

TEST_F(DebugConsoleTest, StatusLineOfTheLargestTotalsFits) {
    MouseMotion.X.Total = -3.4e38f;
    MouseMotion.Y.Total = 3.4e38f;
    const std::wstring line = Frame(1.0);
    EXPECT_NE(line.find(L"(X) 3399999952"), std::wstring::npos);
    EXPECT_EQ(line.substr(line.size() - 4), L" (Y)");
}
} // namespace
