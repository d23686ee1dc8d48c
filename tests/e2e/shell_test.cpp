#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "e2e/e2e_harness.h"
#include "e2e/replay.h"
#include "e2e/slow_shader.h"

#include <X11/Xutil.h> // after Xlib, which the harness brings
#include <sys/stat.h>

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

// The log of a start-up that a close request ended: the stages that had finished, then at
// most the title of the one the request cut short, and nothing after.
std::regex ClosedStartUpLog() {
    std::string titles;
    for (const std::string& title : StageTitles) {
        titles += (titles.empty() ? "" : "|") + Escape(title);
    }
    return std::regex(Escape("---> START OF DEBUG CONSOLE <---\n") +
                      Escape("Creating main window handle... done\n") + "((" + titles +
                      ")[^\n]*done\n)*(" + titles + ")?");
}

// The Motif hints' flags, functions and decorations bits.
constexpr unsigned long HintFunctions = 1, HintDecorations = 2;
constexpr unsigned long FunctionAll = 1, FunctionResize = 2, FunctionMove = 4, FunctionMinimize = 8,
                        FunctionMaximize = 16, FunctionClose = 32;
constexpr unsigned long DecorationAll = 1, DecorationBorder = 2, DecorationResizeHandle = 4,
                        DecorationTitle = 8, DecorationMenu = 16, DecorationMinimize = 32,
                        DecorationMaximize = 64;

// _MOTIF_WM_HINTS as five longs (flags, functions, decorations, input mode, status); empty
// when the window has none.
std::vector<unsigned long> MotifHints(Display* display, Window window) {
    const Atom property = XInternAtom(display, "_MOTIF_WM_HINTS", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> hints;
    if (XGetWindowProperty(display, window, property, 0, 5, False, AnyPropertyType, &type, &format,
                           &count, &after, &data) == Success &&
        data != nullptr && format == 32) {
        const auto* values = reinterpret_cast<const unsigned long*>(data);
        hints.assign(values, values + count);
    }
    if (data != nullptr) {
        XFree(data);
    }
    hints.resize(5, 0);
    return hints;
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
    // Closes the window as a user does; the program ends with exit code 0.
    void CloseAndWait(Window window) {
        RequestWindowClose(server.display, window);
        ASSERT_TRUE(WaitForExit(process, 20000));
        EXPECT_EQ(process.exitCode, 0) << ReadFile(process.stderrPath);
    }
    // A running window manager has named its hints: SDL writes them only then.
    void NameMotifHints() {
        XInternAtom(server.display, "_MOTIF_WM_HINTS", False);
        XSync(server.display, False);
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

    ASSERT_TRUE(WaitStatusLines(process, 3)) << "no status lines";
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
    ASSERT_TRUE(WaitUntilDrawn(server.display, window, 30000)) << "the loop never drew";
    RequestWindowClose(server.display, window);
    ASSERT_TRUE(WaitForExit(process, 20000));
    EXPECT_EQ(process.exitCode, 0);
    EXPECT_EQ(ReadFile(process.stdoutPath), "");
}

TEST_F(ShellEndToEnd, WindowedAsksForCaptionAndCloseBoxOnly) {
    NameMotifHints();
    const Window window = Start("[display]\nWindowWidth=640\nWindowHeight=480\n"
                                "WindowX=20\nWindowY=10\n");
    ASSERT_NE(window, 0u) << ReadFile(process.stderrPath);
    // The hints must still be there once the loop runs.
    ASSERT_TRUE(WaitUntilDrawn(server.display, window, 30000)) << "the loop never drew";

    const std::vector<unsigned long> motif = MotifHints(server.display, window);
    EXPECT_EQ(motif[0] & (HintFunctions | HintDecorations), HintFunctions | HintDecorations);
    // Only moving and closing; "all" would turn the listed functions into exceptions.
    EXPECT_EQ(motif[1], FunctionMove | FunctionClose);
    for (unsigned long function :
         {FunctionAll, FunctionResize, FunctionMinimize, FunctionMaximize}) {
        EXPECT_EQ(motif[1] & function, 0u) << "function bit " << function;
    }
    EXPECT_EQ(motif[2], DecorationBorder | DecorationTitle | DecorationMenu);
    for (unsigned long decoration :
         {DecorationAll, DecorationResizeHandle, DecorationMinimize, DecorationMaximize}) {
        EXPECT_EQ(motif[2] & decoration, 0u) << "decoration bit " << decoration;
    }

    // No sizing: the smallest and the largest size are the window's own.
    XSizeHints sizes{};
    long supplied = 0;
    ASSERT_TRUE(XGetWMNormalHints(server.display, window, &sizes, &supplied));
    EXPECT_EQ(sizes.flags & (PMinSize | PMaxSize), PMinSize | PMaxSize);
    EXPECT_EQ(sizes.min_width, 640);
    EXPECT_EQ(sizes.max_width, 640);
    EXPECT_EQ(sizes.min_height, 480);
    EXPECT_EQ(sizes.max_height, 480);
    CloseAndWait(window);
}

TEST_F(ShellEndToEnd, BorderlessAsksForNoDecorations) {
    NameMotifHints();
    const Window window = Start("[display]\nBorderless=1\nWindowWidth=640\nWindowHeight=480\n");
    ASSERT_NE(window, 0u) << ReadFile(process.stderrPath);
    ASSERT_TRUE(WaitUntilDrawn(server.display, window, 30000)) << "the loop never drew";
    const std::vector<unsigned long> motif = MotifHints(server.display, window);
    EXPECT_NE(motif[0] & HintDecorations, 0u);
    EXPECT_EQ(motif[2], 0u);
    EXPECT_EQ(motif[1] & (FunctionAll | FunctionResize | FunctionMinimize | FunctionMaximize), 0u);
    CloseAndWait(window);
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
        // The loop's frames write status lines nobody reads.
        ASSERT_TRUE(WaitUntilDrawn(server.display, window, 30000)) << "the loop never drew";
        RequestWindowClose(server.display, window);
        ASSERT_TRUE(WaitForExit(process, 20000)) << "the program ignored its window's close";
        EXPECT_EQ(process.exitCode, 0) << "-1: ended by a signal";
        for (const Deadline gone = DeadlineIn(5000);
             WindowExists(server.display, "Velmora") && !Passed(gone);) {
            SleepMs(20);
        }
    }
}
// Ctrl+C in the terminal, a service manager's stop, a closed terminal: each closes the
// window, and the program ends as it does when its close box is pressed. A signal while
// start-up still runs, once the window is there, ends start-up at the next stage with exit
// code 0, the log saying no more than it did then.
TEST_F(ShellEndToEnd, InterruptTerminateAndHangUpCloseTheWindowWithTheUsualShutdown) {
    struct Case {
        int signal;
        const char* after; // the console text the signal is sent on
    };
    const Case cases[] = {
        {SIGINT, "(Y)"},
        {SIGTERM, "(Y)"},
        {SIGHUP, "(Y)"},
        {SIGINT, "Creating main window handle... done\n"},
        {SIGTERM, "Enumerating hardware... "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(strsignal(c.signal)) + " after " + c.after);
        process = VelmoraProcess{};
        ASSERT_TRUE(StartVelmora(process, &server, MakeWorkDir("[game]\nDebug=1\n")));
        ASSERT_NE(WaitForLog(process, c.after, 30000).find(c.after), std::string::npos)
            << ReadFile(process.stderrPath);
        kill(process.pid, c.signal);
        ASSERT_TRUE(WaitForExit(process, 30000)) << "the program ignored the signal";
        EXPECT_EQ(process.exitCode, 0) << "-1: ended by the signal\n"
                                       << ReadFile(process.stderrPath);
        const std::string log = ReadFile(process.stdoutPath);
        const bool looping = std::string(c.after) == "(Y)";
        EXPECT_TRUE(std::regex_match(log, looping ? ExpectedLog() : ClosedStartUpLog())) << log;
        EXPECT_TRUE(RecordedMessageBoxes(process).empty());
    }
}

// The shader stage waits for compilations that take seconds: a close request then, by the
// close box or a signal, ends start-up at once, with no box and exit code 0, as closing the
// window ends the loop; the log ends with the stage's title.
TEST_F(ShellEndToEnd, StartUpEndsAtOnceWhenClosedDuringItsLongestWait) {
    const int actions[] = {0, SIGINT, SIGTERM, SIGHUP}; // 0: the close box
    for (const int action : actions) {
        SCOPED_TRACE(action == 0 ? "the close box" : strsignal(action));
        const std::string workDir = MakeWorkDir("[game]\nDebug=1\n");
        std::ofstream(workDir + "/Shaders/main.hlsl") << SlowShaderSource(4000);
        process = VelmoraProcess{};
        ASSERT_TRUE(StartVelmora(process, &server, workDir));
        const Window window = WaitForWindow(server.display, "Velmora", 30000);
        ASSERT_NE(window, 0u) << ReadFile(process.stderrPath);
        const std::string stage = "Loading shaders... ";
        ASSERT_NE(WaitForLog(process, stage, 30000).find(stage), std::string::npos);
        if (action == 0) {
            RequestWindowClose(server.display, window);
        } else {
            kill(process.pid, action);
        }
        ASSERT_TRUE(WaitForExit(process, 30000)) << "the program did not end";
        EXPECT_EQ(process.exitCode, 0) << ReadFile(process.stderrPath);
        const std::string log = ReadFile(process.stdoutPath);
        ASSERT_GE(log.size(), stage.size()) << log;
        EXPECT_EQ(log.substr(log.size() - stage.size()), stage) << log;
        EXPECT_TRUE(std::regex_match(log, ClosedStartUpLog())) << log;
        EXPECT_TRUE(RecordedMessageBoxes(process).empty());
    }
}

// Without a session bus, nothing named dbus-launch is looked for and started: not even one in
// the working folder, which an empty PATH entry names.
TEST_F(ShellEndToEnd, NoDesktopBusIsLaunchedWithoutASessionBus) {
    const std::string work = MakeWorkDir("[game]\nDebug=1\n");
    const std::string launcher = work + "/dbus-launch";
    FILE* script = std::fopen(launcher.c_str(), "w");
    ASSERT_NE(script, nullptr);
    std::fputs("#!/bin/sh\n: > \"$PWD/launched\"\nexit 1\n", script);
    std::fclose(script);
    chmod(launcher.c_str(), 0755);
    const std::string path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "/usr/bin";
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    const std::string savedBus = bus != nullptr ? bus : "";
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    setenv("PATH", (":" + path).c_str(), 1);
    ASSERT_TRUE(StartVelmora(process, &server, work));
    setenv("PATH", path.c_str(), 1);
    if (bus != nullptr) {
        setenv("DBUS_SESSION_BUS_ADDRESS", savedBus.c_str(), 1);
    }
    const Window window = WaitForWindow(server.display, "Velmora", 30000);
    ASSERT_NE(window, 0u) << ReadFile(process.stderrPath);
    ASSERT_NE(WaitForLog(process, "(Y)", 30000).find("(Y)"), std::string::npos);
    CloseAndWait(window);
    EXPECT_FALSE(std::filesystem::exists(work + "/launched")) << "dbus-launch was started";
}
} // namespace
