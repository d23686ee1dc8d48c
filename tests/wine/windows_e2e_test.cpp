// The Windows build end to end: velmora.exe under Wine on its own X server, with the window,
// picture, raw mouse input, console log and message boxes a user of it has.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <regex>
#include <string>
#include <unistd.h>
#include <vector>

#include "e2e/e2e_harness.h"
#include "e2e/replay.h"

namespace {
constexpr unsigned ClearColour = 0x003366; // (0, 51, 102)
// Wine's start-up (its server, the prefix, the graphics driver) comes before the program's own.
constexpr int StartTimeoutMs = 60000;

class WindowsEndToEnd : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(StartXvfb(server)) << "Xvfb did not start"; }
    void TearDown() override {
        if (process.pid > 0) {
            WaitForExit(process, 0);
        }
        unsetenv("WINEDEBUG");
        StopXvfb(server);
    }
    void CloseAndExpectCleanShutdown(Window window) {
        RequestWindowClose(server.display, window);
        ASSERT_TRUE(WaitForExit(process, 20000)) << "the program did not end after closing";
        EXPECT_EQ(process.exitCode, 0);
        const std::string log = ReadFile(process.stdoutPath);
        EXPECT_NE(log.find("Main loop terminated!\nCleaning D3D11... done\n"), std::string::npos)
            << log;
    }

    XvfbServer server;
    VelmoraProcess process;
};

// The mouse totals of the last status line (each line follows a carriage return).
bool LastTotals(const std::string& log, double* x, double* y) {
    const size_t end = log.rfind(" (Y)");
    const size_t start = log.rfind('\r', end);
    if (end == std::string::npos || start == std::string::npos) {
        return false;
    }
    return std::sscanf(log.c_str() + start + 1, " %lf (X) %lf (Y)", x, y) == 2;
}

// The picture inside the frame Wine draws around a captioned window (no window manager
// decorates it): the frame's sides are as wide as each other, and the picture's right corners
// show the clear colour.
struct ClientArea {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

ClientArea FindClientArea(Display* display, Window window, const WindowGeometry& outer) {
    ClientArea area;
    // The picture's bottom right corner is clear: on the rows just above the bottom of the
    // frame, the frame's side ends where the clear colour starts.
    int side = outer.width / 2;
    for (int row = outer.height - 1; row >= outer.height - 40 && row >= 0; --row) {
        int inset = 0;
        while (inset < side &&
               ReadPixel(display, window, outer.width - 1 - inset, row) != ClearColour) {
            ++inset;
        }
        side = inset;
    }
    const int column = outer.width - 1 - side;
    int top = 0;
    while (top < outer.height && ReadPixel(display, window, column, top) != ClearColour) {
        ++top;
    }
    int bottom = 0;
    while (bottom < outer.height &&
           ReadPixel(display, window, column, outer.height - 1 - bottom) != ClearColour) {
        ++bottom;
    }
    area.left = side;
    area.top = top;
    area.width = outer.width - 2 * side;
    area.height = outer.height - top - bottom;
    return area;
}

// True when the picture's right corners and the middle of its right edge show the clear
// colour, which they do once frames are presented (before them the class's black background
// can show anywhere).
bool ClearEdges(Display* display, Window window, const ClientArea& area) {
    const int right = area.left + area.width - 1;
    const int bottom = area.top + area.height - 1;
    const int points[][2] = {{right, area.top}, {right, bottom}, {right, (area.top + bottom) / 2}};
    for (const auto& point : points) {
        if (ReadPixel(display, window, point[0], point[1]) != ClearColour) {
            return false;
        }
    }
    return area.width > 0 && area.height > 0;
}

// The picture's area once frames are presented: measured until two measurements in a row
// agree and show the clear colour at the picture's right edge (the first frames can be
// partly drawn). A pop-up window is all picture.
ClientArea WaitForClientArea(Display* display, Window window, bool captioned) {
    const WindowGeometry outer = GetWindowGeometry(display, window);
    ClientArea previous{};
    for (const Deadline deadline = DeadlineIn(20000); !Passed(deadline);) {
        const ClientArea area = captioned ? FindClientArea(display, window, outer)
                                          : ClientArea{0, 0, outer.width, outer.height};
        if (ClearEdges(display, window, area) && area.left == previous.left &&
            area.top == previous.top && area.width == previous.width &&
            area.height == previous.height) {
            return area;
        }
        previous = area;
        SleepMs(50);
    }
    return ClientArea{};
}

TEST_F(WindowsEndToEnd, WindowAtTheConfiguredPlaceShowsTheClearColourAndClosesCleanly) {
    struct Case {
        const char* config;
        WindowGeometry picture; // where the picture must be, in screen pixels
        bool captioned;
    };
    // Windowed, the window's outer corner is at the configured place and its client area has
    // the configured size, the frame around it; the pop-up window is all picture.
    const Case cases[] = {
        {"[display]\nWindowWidth=640\nWindowHeight=480\nWindowX=100\nWindowY=50\n"
         "[game]\nDebug=1\n",
         {100, 50, 640, 480},
         true},
        {"[display]\nBorderless=1\nWindowWidth=800\nWindowHeight=600\nWindowX=30\nWindowY=20\n"
         "[game]\nDebug=1\n",
         {30, 20, 800, 600},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.config);
        ASSERT_TRUE(StartVelmora(process, &server, MakeWorkDir(c.config)));
        const Window window = WaitForWindow(server.display, "Velmora", StartTimeoutMs);
        ASSERT_NE(window, 0u) << ReadFile(process.stderrPath);
        const std::string log = WaitForLog(process, "Entering main loop...\n", StartTimeoutMs);
        ASSERT_NE(log.find("Initializing D3D11... done\nInitializing RID objects... done\n"
                           "Loading shaders... done\nLoading fonts... done\n"
                           "Loading starting graphics... done\nLoading physics... done\n"
                           "Entering main loop...\n"),
                  std::string::npos)
            << log;
        const WindowGeometry outer = GetWindowGeometry(server.display, window);
        EXPECT_EQ(outer.x, c.picture.x);
        EXPECT_EQ(outer.y, c.picture.y);
        WaitForLog(process, "(Y)", StartTimeoutMs);
        const ClientArea area = WaitForClientArea(server.display, window, c.captioned);
        ASSERT_GT(area.width, 0) << "no frame was presented";
        if (c.captioned) {
            EXPECT_GT(area.top, area.left) << "no caption above the picture";
        }
        EXPECT_EQ(area.width, c.picture.width);
        EXPECT_EQ(area.height, c.picture.height);
        CloseAndExpectCleanShutdown(window);
    }
}

TEST_F(WindowsEndToEnd, RelativeMouseMotionReachesTheStatusLine) {
    ASSERT_TRUE(StartVelmora(process, &server, MakeWorkDir("[game]\nDebug=1\n")));
    const Window window = WaitForWindow(server.display, "Velmora", StartTimeoutMs);
    ASSERT_NE(window, 0u) << ReadFile(process.stderrPath);
    std::string log = WaitForLog(process, "(Y)", StartTimeoutMs);
    // Start-up leaves the totals where they are: no motion reaches them in the first frames.
    ASSERT_TRUE(WaitStatusLines(process, 10)) << "no status lines";
    double x0 = 0;
    double y0 = 0;
    ASSERT_TRUE(LastTotals(ReadFile(process.stdoutPath), &x0, &y0));
    EXPECT_EQ(x0, 0.0);
    EXPECT_EQ(y0, 0.0);

    MovePointerBy(server.display, 100, 50);
    char expected[64];
    std::snprintf(expected, sizeof expected, "%f (X) %f (Y)", x0 + 100.0, y0 + 50.0);
    log = WaitForLog(process, expected, 10000);
    double x1 = 0;
    double y1 = 0;
    ASSERT_TRUE(LastTotals(log, &x1, &y1));
    EXPECT_EQ(x1 - x0, 100.0) << log.substr(log.size() > 400 ? log.size() - 400 : 0);
    EXPECT_EQ(y1 - y0, 50.0);
    CloseAndExpectCleanShutdown(window);
}

// Waits until the totals of the last status line differ from (*x, *y), and sets them to the new
// ones; false when they did not change within the deadline.
bool WaitForTotalsToChange(const VelmoraProcess& process, double* x, double* y) {
    for (const Deadline deadline = DeadlineIn(20000); !Passed(deadline); SleepMs(10)) {
        double nowX = *x;
        double nowY = *y;
        if (LastTotals(ReadFile(process.stdoutPath), &nowX, &nowY) && (nowX != *x || nowY != *y)) {
            *x = nowX;
            *y = nowY;
            return true;
        }
    }
    return false;
}

// Status lines (one each 50 ms of frame time) written while count more of them come, and the
// widest wait between two of them as this test saw it.
struct StatusLineWatch {
    size_t lines = 0;
    long long widestGapMs = 0;
};

StatusLineWatch WatchStatusLines(const VelmoraProcess& process, size_t count) {
    using Clock = std::chrono::steady_clock;
    StatusLineWatch watch;
    const size_t first = StatusLines(process);
    size_t seen = first;
    Clock::time_point last = Clock::now();
    for (const Deadline deadline = DeadlineIn(20000); seen < first + count && !Passed(deadline);
         SleepMs(5)) {
        const size_t now = StatusLines(process);
        if (now != seen) {
            const Clock::time_point at = Clock::now();
            const auto gap = std::chrono::duration_cast<std::chrono::milliseconds>(at - last);
            watch.widestGapMs = std::max<long long>(watch.widestGapMs, gap.count());
            last = at;
            seen = now;
        }
    }
    watch.lines = seen - first;
    return watch;
}

std::string LogTail(const std::string& log) {
    return log.substr(log.size() > 300 ? log.size() - 300 : 0);
}

// Dragging the caption and opening the window menu with the mouse run message loops of the
// system's until they end: frames go on through them, and the motion made meanwhile counts.
TEST_F(WindowsEndToEnd, FramesAndMouseMotionGoOnThroughTheSystemsModalLoops) {
    const struct {
        const char* name;
        bool drag; // the caption dragged with the button held, else its icon clicked
    } cases[] = {{"caption drag", true}, {"window menu", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(StartVelmora(process, &server,
                                 MakeWorkDir("[display]\nWindowWidth=640\nWindowHeight=480\n"
                                             "WindowX=100\nWindowY=50\n[game]\nDebug=1\n")));
        const Window window = WaitForWindow(server.display, "Velmora", StartTimeoutMs);
        ASSERT_NE(window, 0u) << ReadFile(process.stderrPath);
        WaitForLog(process, "(Y)", StartTimeoutMs);
        const WindowGeometry before = GetWindowGeometry(server.display, window);
        const ClientArea area = WaitForClientArea(server.display, window, true);
        const int caption = area.top - area.left;
        ASSERT_GT(caption, 8);
        // Onto the caption's middle, or onto the window menu's icon at its left end; the move
        // itself counts, and the totals it leaves are where the loop's motion starts.
        double x0 = 0;
        double y0 = 0;
        ASSERT_TRUE(LastTotals(ReadFile(process.stdoutPath), &x0, &y0));
        MovePointerTo(server.display, window, c.drag ? before.width / 2 : area.left + caption / 2,
                      area.left + caption / 2);
        ASSERT_TRUE(WaitForTotalsToChange(process, &x0, &y0)) << "the pointer's move did not count";

        PressPointerButton(server.display, 1, true);
        if (!c.drag) {
            PressPointerButton(server.display, 1, false);
        }
        for (int step = 0; step < 5; ++step) {
            MovePointerBy(server.display, 10, 5);
        }
        char expected[64];
        std::snprintf(expected, sizeof expected, "\r%f (X) %f (Y)", x0 + 50.0, y0 + 25.0);
        const std::string log = WaitForLog(process, expected, 20000);
        EXPECT_NE(log.find(expected), std::string::npos)
            << "the motion made in the loop did not reach the totals: " << LogTail(log);
        // The loop still holds the thread: the frames must keep coming.
        const StatusLineWatch watch = WatchStatusLines(process, 10);
        EXPECT_EQ(watch.lines, 10u) << "the frames stopped in the loop";
        std::printf("%s: %zu status lines in the loop, the widest gap between two %lld ms\n",
                    c.name, watch.lines, watch.widestGapMs);

        if (c.drag) {
            PressPointerButton(server.display, 1, false);
        } else {
            SendKey(server.display, "Escape", true);
            SendKey(server.display, "Escape", false);
        }
        // The drag moved the window with the pointer; the menu left it where it was.
        const int movedX = before.x + (c.drag ? 50 : 0);
        const int movedY = before.y + (c.drag ? 25 : 0);
        WindowGeometry after = GetWindowGeometry(server.display, window);
        for (const Deadline placed = DeadlineIn(10000);
             (after.x != movedX || after.y != movedY) && !Passed(placed); SleepMs(20)) {
            after = GetWindowGeometry(server.display, window);
        }
        EXPECT_EQ(after.x, movedX);
        EXPECT_EQ(after.y, movedY);
        ASSERT_GE(WatchStatusLines(process, 3).lines, 3u) << "no frames after the loop ended";
        CloseAndExpectCleanShutdown(window);
    }
}

// A session recorded through a caption drag replays: the frames the drag's loop ran are frames
// of the journal like those of the program's own loop, each with its input and clock readings.
TEST_F(WindowsEndToEnd, ASessionRecordedThroughACaptionDragReplays) {
    const std::string folder = MakeWorkDir("", false);
    const std::string journal = folder + "/drag.vjl";
    std::string problem;
    ASSERT_TRUE(RecordSession(
        server,
        "[display]\nWindowWidth=640\nWindowHeight=480\nWindowX=100\nWindowY=50\n"
        "[game]\nDebug=1\n",
        journal,
        [&](VelmoraProcess& recording, Window window) {
            const WindowGeometry outer = GetWindowGeometry(server.display, window);
            const ClientArea area = WaitForClientArea(server.display, window, true);
            double x = 0;
            double y = 0;
            ASSERT_TRUE(LastTotals(ReadFile(recording.stdoutPath), &x, &y));
            MovePointerTo(server.display, window, outer.width / 2, area.left + area.top / 2);
            ASSERT_TRUE(WaitForTotalsToChange(recording, &x, &y));
            PressPointerButton(server.display, 1, true);
            for (int step = 0; step < 5; ++step) {
                MovePointerBy(server.display, 10, 5);
            }
            char expected[64];
            std::snprintf(expected, sizeof expected, "\r%f (X) %f (Y)", x + 50.0, y + 25.0);
            ASSERT_NE(WaitForLog(recording, expected, 20000).find(expected), std::string::npos);
            ASSERT_EQ(WatchStatusLines(recording, 5).lines, 5u);
            PressPointerButton(server.display, 1, false);
            ASSERT_EQ(WatchStatusLines(recording, 5).lines, 5u);
        },
        &problem))
        << problem;
    ASSERT_TRUE(ReplayJournal(server, journal, folder + "/replay", "", &problem)) << problem;
    EXPECT_FALSE(ReadDumpedFrames(folder + "/replay/frames.txt").empty());
}

// Alt+Enter leaves the window as the settings made it: DXGI's own switch to full screen would
// stretch the configured picture over the display.
TEST_F(WindowsEndToEnd, AltEnterKeepsTheConfiguredWindow) {
    ASSERT_TRUE(StartVelmora(process, &server,
                             MakeWorkDir("[display]\nWindowWidth=640\nWindowHeight=480\n"
                                         "WindowX=100\nWindowY=50\n[game]\nDebug=1\n")));
    const Window window = WaitForWindow(server.display, "Velmora", StartTimeoutMs);
    ASSERT_NE(window, 0u) << ReadFile(process.stderrPath);
    WaitForLog(process, "(Y)", StartTimeoutMs);
    const WindowGeometry before = GetWindowGeometry(server.display, window);
    const ClientArea area = WaitForClientArea(server.display, window, true);
    ASSERT_EQ(area.width, 640);

    SendKey(server.display, "Alt_L", true);
    SendKey(server.display, "Return", true);
    SendKey(server.display, "Return", false);
    SendKey(server.display, "Alt_L", false);
    ASSERT_GE(WatchStatusLines(process, 10).lines, 10u) << "the frames stopped after Alt+Enter";
    const WindowGeometry after = GetWindowGeometry(server.display, window);
    EXPECT_EQ(after.x, before.x);
    EXPECT_EQ(after.y, before.y);
    EXPECT_EQ(after.width, before.width);
    EXPECT_EQ(after.height, before.height);
    const ClientArea picture = WaitForClientArea(server.display, window, true);
    EXPECT_EQ(picture.width, 640);
    EXPECT_EQ(picture.height, 480);
    CloseAndExpectCleanShutdown(window);
}

// "velmora | sleep 100" with the console on, once the pipe has filled: nobody reads it. The
// program must start and its loop go on (Escape still pauses it and dims the window); once
// the pipe is read, the log goes on, a note in the Linux build's words saying how many lines
// were dropped in between, and ends as usual.
TEST_F(WindowsEndToEnd, AFullPipeNobodyReadsNeitherHoldsTheLoopNorLosesTheLogsEnd) {
    process.standardOutput = StandardOutput::PipeNotRead;
    ASSERT_TRUE(StartVelmora(process, &server,
                             MakeWorkDir("[display]\nWindowWidth=640\nWindowHeight=480\n"
                                         "WindowX=100\nWindowY=50\n[game]\nDebug=1\n")));
    const Window window = WaitForWindow(server.display, "Velmora", StartTimeoutMs);
    ASSERT_NE(window, 0u) << ReadFile(process.stderrPath);
    const ClientArea area = WaitForClientArea(server.display, window, true);
    ASSERT_GT(area.width, 0) << "no frame was presented";
    const int corner[2] = {area.left + area.width - 1, area.top};
    SendKey(server.display, "Escape", true);
    unsigned pixel = ReadPixel(server.display, window, corner[0], corner[1]);
    for (const Deadline dimmed = DeadlineIn(20000); pixel != 0x00264C && !Passed(dimmed);) {
        SleepMs(20);
        pixel = ReadPixel(server.display, window, corner[0], corner[1]);
    }
    SendKey(server.display, "Escape", false);
    EXPECT_EQ(pixel, 0x00264Cu) << "the loop stood still while the pipe was full";

    // From here on the pipe is read, and the window closed.
    fcntl(process.outputReader, F_SETFL, O_NONBLOCK);
    std::string log;
    const auto readAvailable = [&] {
        char chunk[4096];
        for (ssize_t n = 0; (n = read(process.outputReader, chunk, sizeof chunk)) > 0;) {
            log.append(chunk, static_cast<size_t>(n));
        }
    };
    RequestWindowClose(server.display, window);
    const std::string end = "Main loop terminated!\nCleaning D3D11... done\n";
    for (const Deadline ended = DeadlineIn(20000);
         log.find(end) == std::string::npos && !Passed(ended); SleepMs(10)) {
        readAvailable();
    }
    close(process.outputReader);
    process.outputReader = -1;
    ASSERT_TRUE(WaitForExit(process, 20000)) << "the program did not end after closing";
    EXPECT_EQ(process.exitCode, 0);
    EXPECT_NE(log.find("---> START OF DEBUG CONSOLE <---\n"), std::string::npos) << log;
    EXPECT_NE(log.find(end), std::string::npos) << LogTail(log);
    // Each note says how many lines went since the last text that got through.
    const std::regex note(R"(\n\[([0-9]+) console lines dropped: the output was full\]\n)");
    size_t notes = 0;
    for (auto it = std::sregex_iterator(log.begin(), log.end(), note); it != std::sregex_iterator();
         ++it) {
        EXPECT_GT(std::stoull((*it)[1].str()), 0u);
        ++notes;
    }
    std::printf("%zu notes of dropped lines in %zu bytes read\n", notes, log.size());
    EXPECT_EQ(log.find("lines dropped"),
              notes > 0 ? log.find("console lines dropped") : std::string::npos);
}

// Wherever the pointer is when the program starts, the mouse totals start at zero: placing
// the hidden cursor in the middle of its rectangle is no motion of the mouse.
TEST_F(WindowsEndToEnd, MouseTotalsStartAtZeroWhereverThePointerWas) {
    const struct {
        int x;
        int y;
    } places[] = {{1, 1}, {200, 50}, {1000, 650}, {400, 300}, {799, 599}, {1599, 899}};
    for (const auto& place : places) {
        SCOPED_TRACE(std::to_string(place.x) + "," + std::to_string(place.y));
        MovePointerTo(server.display, DefaultRootWindow(server.display), place.x, place.y);
        ASSERT_TRUE(StartVelmora(process, &server,
                                 MakeWorkDir("[display]\nWindowWidth=800\nWindowHeight=600\n"
                                             "[game]\nDebug=1\n")));
        const Window window = WaitForWindow(server.display, "Velmora", StartTimeoutMs);
        ASSERT_NE(window, 0u) << ReadFile(process.stderrPath);
        WaitForLog(process, "(Y)", StartTimeoutMs);
        ASSERT_TRUE(WaitStatusLines(process, 10)) << "no status lines";
        double x = 0;
        double y = 0;
        ASSERT_TRUE(LastTotals(ReadFile(process.stdoutPath), &x, &y));
        EXPECT_EQ(x, 0.0);
        EXPECT_EQ(y, 0.0);
        CloseAndExpectCleanShutdown(window);
    }
}

// Wine traces the text of each box it shows (debug channel msgbox) in its own escaped form.
std::vector<std::string> TracedBoxTexts(const std::string& errors) {
    std::vector<std::string> texts;
    const std::string marker = "MSGBOX_OnInit L\"";
    for (size_t at = errors.find(marker); at != std::string::npos;
         at = errors.find(marker, at + 1)) {
        const size_t start = at + marker.size();
        const size_t end = errors.find("\"\n", start);
        texts.push_back(errors.substr(start, end - start));
    }
    return texts;
}

TEST_F(WindowsEndToEnd, MissingMainShaderShowsTheTwoBoxesWithTheSystemsTexts) {
    setenv("WINEDEBUG", "-all,trace+msgbox", 1); // inherited by the program
    const std::string workDir = MakeWorkDir("[game]\nDebug=1\n");
    ASSERT_EQ(std::remove((workDir + "/Shaders/main.hlsl").c_str()), 0);
    ASSERT_TRUE(StartVelmora(process, &server, workDir));
    // A box counts once Wine has traced it and its window is on the screen; the second is
    // traced only once the first has been closed.
    for (size_t box = 1; box <= 2; ++box) {
        Window shown = 0;
        for (const Deadline deadline = DeadlineIn(StartTimeoutMs); shown == 0 && !Passed(deadline);
             SleepMs(20)) {
            if (TracedBoxTexts(ReadFile(process.stderrPath)).size() >= box) {
                shown = WaitForWindow(server.display, "Error", 0);
            }
        }
        ASSERT_NE(shown, 0u) << "box " << box << " did not appear";
        PressReturnIn(server.display, shown);
        // Wine's box window goes once the key is taken; the next one is a window of its own.
        for (const Deadline gone = DeadlineIn(5000);
             WindowExists(server.display, "Error") && !Passed(gone);) {
            SleepMs(20);
        }
    }
    ASSERT_TRUE(WaitForExit(process, 20000));
    EXPECT_EQ(process.exitCode, 0);
    const std::string log = ReadFile(process.stdoutPath);
    EXPECT_NE(log.find("Loading shaders... ERROR: -2147024894\nERROR: -2147024894\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("Entering main loop"), std::string::npos) << log;
    // The status text is the system's own for 0x80070002 (FormatMessageW); Wine's reads
    // "File not found.".
    const std::vector<std::string> boxes = TracedBoxTexts(ReadFile(process.stderrPath));
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0], "Unable to compile shader from file.\\nError code: File not found. "
                        "(0x80070002)");
    EXPECT_EQ(boxes[1], "Shaders initialization failed! Program will now terminate.");
}

// Alt alone, F10 and Alt+Space open the window menu in a modal loop of the system's; the
// frame loop must go on through each, taking the mouse motion made meanwhile, and Escape
// must still pause. Alt+F4 still closes the window.
TEST_F(WindowsEndToEnd, SystemKeysLeaveTheFrameLoopRunningAndAltF4Closes) {
    ASSERT_TRUE(StartVelmora(process, &server, MakeWorkDir("[game]\nDebug=1\n")));
    const Window window = WaitForWindow(server.display, "Velmora", StartTimeoutMs);
    ASSERT_NE(window, 0u) << ReadFile(process.stderrPath);
    WaitForLog(process, "(Y)", StartTimeoutMs);
    const struct {
        const char* name;
        const char* keys[2];
    } taps[] = {
        {"Alt", {"Alt_L", nullptr}},
        {"F10", {"F10", nullptr}},
        {"Alt+Space", {"Alt_L", "space"}},
    };
    // Moves the pointer and waits for a frame that has taken the motion.
    int movedX = 0;
    const auto moveAndWaitForAFrame = [&](const char* after) {
        MovePointerBy(server.display, 10, 0);
        movedX += 10;
        char expected[64];
        std::snprintf(expected, sizeof expected, "\r%f (X) 0.000000 (Y)", double(movedX));
        const std::string log = WaitForLog(process, expected, 20000);
        return ::testing::AssertionResult(log.find(expected) != std::string::npos)
               << "no frame took the motion after " << after << ": "
               << log.substr(log.size() > 200 ? log.size() - 200 : 0);
    };
    for (const auto& tap : taps) {
        SendKey(server.display, tap.keys[0], true);
        if (tap.keys[1] != nullptr) {
            SendKey(server.display, tap.keys[1], true);
            SendKey(server.display, tap.keys[1], false);
        }
        SendKey(server.display, tap.keys[0], false);
        ASSERT_TRUE(moveAndWaitForAFrame(tap.name));
    }
    // Escape held over a frame, so that a frame sees it go down.
    const ClientArea area = WaitForClientArea(server.display, window, true);
    const int corner[2] = {area.left + area.width - 1, area.top};
    ASSERT_EQ(ReadPixel(server.display, window, corner[0], corner[1]), ClearColour);
    SendKey(server.display, "Escape", true);
    ASSERT_TRUE(moveAndWaitForAFrame("Escape"));
    SendKey(server.display, "Escape", false);
    unsigned pixel = ReadPixel(server.display, window, corner[0], corner[1]);
    for (const Deadline dimmed = DeadlineIn(20000); pixel != 0x00264C && !Passed(dimmed);) {
        SleepMs(20);
        pixel = ReadPixel(server.display, window, corner[0], corner[1]);
    }
    EXPECT_EQ(pixel, 0x00264Cu) << "the window did not dim";

    SendKey(server.display, "Alt_L", true);
    SendKey(server.display, "F4", true);
    SendKey(server.display, "F4", false);
    SendKey(server.display, "Alt_L", false);
    ASSERT_TRUE(WaitForExit(process, 20000)) << "Alt+F4 did not close the window";
    EXPECT_EQ(process.exitCode, 0);
}

// A click on the close box in the caption Wine draws (no window manager decorates the
// window) closes it, while the mouse is registered for raw input.
TEST_F(WindowsEndToEnd, CloseBoxClickEndsTheProgramWithCodeZero) {
    ASSERT_TRUE(StartVelmora(process, &server, MakeWorkDir("[game]\nDebug=1\n")));
    const Window window = WaitForWindow(server.display, "Velmora", StartTimeoutMs);
    ASSERT_NE(window, 0u) << ReadFile(process.stderrPath);
    WaitForLog(process, "(Y)", StartTimeoutMs);
    const WindowGeometry outer = GetWindowGeometry(server.display, window);
    const ClientArea area = WaitForClientArea(server.display, window, true);
    // The close box is the caption's last button, a square as high as the caption.
    const int caption = area.top - area.left;
    ASSERT_GT(caption, 8);
    MovePointerTo(server.display, window, outer.width - area.left - caption / 2,
                  area.left + caption / 2);
    PressPointerButton(server.display, 1, true);
    PressPointerButton(server.display, 1, false);
    ASSERT_TRUE(WaitForExit(process, 20000)) << "the close box did not close the window";
    EXPECT_EQ(process.exitCode, 0);
    const std::string log = ReadFile(process.stdoutPath);
    EXPECT_NE(log.find("Main loop terminated!\nCleaning D3D11... done\n"), std::string::npos)
        << log.substr(log.size() > 300 ? log.size() - 300 : 0);
}

// Without any XInput library the program still starts, says so once, and reads no controller.
TEST_F(WindowsEndToEnd, WithoutXInputTheProgramRunsWithoutControllers) {
    setenv("WINEDLLOVERRIDES", "mscoree,mshtml=;xinput1_4,xinput1_3,xinput9_1_0=", 1);
    ASSERT_TRUE(StartVelmora(process, &server, MakeWorkDir("[game]\nDebug=1\n")));
    const Window window = WaitForWindow(server.display, "Velmora", StartTimeoutMs);
    unsetenv("WINEDLLOVERRIDES");
    ASSERT_NE(window, 0u) << "exit code " << (WaitForExit(process, 0), process.exitCode);
    const std::string log = WaitForLog(process, "(Y)", StartTimeoutMs);
    EXPECT_NE(log.find("Initializing RID objects... done\n"
                       "No controller library found: controllers are not read.\n"
                       "Loading shaders... done\n"),
              std::string::npos)
        << log;
    CloseAndExpectCleanShutdown(window);
}
} // namespace
