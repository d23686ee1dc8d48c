#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "e2e/e2e_harness.h"

namespace {
// Titles of the start-up stages, in their order; each line ends in "done".
const std::vector<std::string> StageTitles = {
    "Enumerating hardware... ", "Initializing D3D11... ", "Initializing RID objects... ",
    "Loading shaders... ",      "Loading fonts... ",      "Loading starting graphics... ",
    "Loading physics... ",
};
const std::vector<std::string> ShutdownLines = {"Cleaning D3D11... done\n",
                                                "Releasing files... done\n"};

std::string Escape(const std::string& text) {
    static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
    return std::regex_replace(text, special, R"(\$&)");
}

// The whole console log of a run that started, looped and was closed.
std::regex ExpectedLog() {
    std::string pattern = Escape("---> START OF DEBUG CONSOLE <---\n") +
                          Escape("Creating main window handle... done\n");
    for (const std::string& title : StageTitles) {
        pattern += Escape(title) + "[^\n]*done\n";
    }
    pattern += Escape("Entering main loop...\n");
    // Status lines rewrite one console line: back, sixty blanks, back, the mouse totals.
    pattern += "(\r {60}\r-?[0-9]+\\.[0-9]{6} \\(X\\) -?[0-9]+\\.[0-9]{6} \\(Y\\))*";
    pattern += Escape("Main loop terminated!\n");
    for (const std::string& line : ShutdownLines) {
        pattern += Escape(line);
    }
    return std::regex(pattern);
}

class ShellEndToEnd : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(StartXvfb(server)) << "Xvfb did not start"; }
    void TearDown() override {
        if (process.pid > 0) {
            WaitForExit(process, 0);
        }
        StopXvfb(server);
    }
    // Runs the program with the given settings until its window shows; returns the window.
    Window Start(const std::string& config) {
        EXPECT_TRUE(StartVelmora(process, &server, MakeWorkDir(config)));
        return WaitForWindow(server.display, "Velmora", 30000);
    }

    XvfbServer server;
    VelmoraProcess process;
};

TEST_F(ShellEndToEnd, WindowFromTheSettingsRunsAndClosesCleanly) {
    const Window window = Start("[display]\nWindowWidth=1024\nWindowHeight=768\n"
                                "WindowX=40\nWindowY=30\n[game]\nDebug=1\n");
    ASSERT_NE(window, 0u) << ReadFile(process.stderrPath);
    const WindowGeometry geometry = GetWindowGeometry(server.display, window);
    EXPECT_EQ(geometry.x, 40);
    EXPECT_EQ(geometry.y, 30);
    EXPECT_EQ(geometry.width, 1024);
    EXPECT_EQ(geometry.height, 768);
    EXPECT_EQ(WindowClassName(server.display, window), "WindowClass");

    SleepMs(300); // a few frames, so that status lines are written
    RequestWindowClose(server.display, window);
    ASSERT_TRUE(WaitForExit(process, 20000)) << "the program did not end after its window closed";
    EXPECT_EQ(process.exitCode, 0);
    const std::string log = ReadFile(process.stdoutPath);
    EXPECT_TRUE(std::regex_match(log, ExpectedLog())) << log;
    EXPECT_NE(log.find("(Y)Main loop terminated!\n"), std::string::npos)
        << "the shutdown line continues the last status line";
}

TEST_F(ShellEndToEnd, NothingIsWrittenWithoutDebug) {
    const Window window = Start("[game]\nDebug=0\n");
    ASSERT_NE(window, 0u) << ReadFile(process.stderrPath);
    SleepMs(200);
    RequestWindowClose(server.display, window);
    ASSERT_TRUE(WaitForExit(process, 20000));
    EXPECT_EQ(process.exitCode, 0);
    EXPECT_EQ(ReadFile(process.stdoutPath), "");
}

// With the console on, standard output closed or a pipe whose reader has gone: the program is
// neither killed nor hung; it runs, and closes cleanly with its window.
TEST_F(ShellEndToEnd, DebugConsoleWithoutAReaderRunsAndClosesCleanly) {
    for (const StandardOutput output :
         {StandardOutput::PipeWithoutReader, StandardOutput::Closed}) {
        SCOPED_TRACE(output == StandardOutput::Closed ? "closed" : "pipe without reader");
        process = VelmoraProcess{};
        process.standardOutput = output;
        const Window window = Start("[game]\nDebug=1\n");
        ASSERT_NE(window, 0u) << ReadFile(process.stderrPath);
        SleepMs(300); // a few frames, so that status lines are written
        RequestWindowClose(server.display, window);
        ASSERT_TRUE(WaitForExit(process, 20000)) << "the program ignored its window's close";
        EXPECT_EQ(process.exitCode, 0) << "-1: ended by a signal";
        for (int wait = 0; wait < 100 && WindowExists(server.display, "Velmora"); ++wait) {
            SleepMs(50);
        }
    }
}
} // namespace
