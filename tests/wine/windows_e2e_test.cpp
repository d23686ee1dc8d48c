// The Windows build end to end: velmora.exe under Wine on its own X server, with the window,
// picture, raw mouse input, console log and message boxes a user of it has.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "e2e/e2e_harness.h"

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

TEST_F(WindowsEndToEnd, WindowAtTheConfiguredPlaceShowsTheClearColourAndClosesCleanly) {
    struct Case {
        const char* config;
        WindowGeometry expected;
        int inset; // pixels of the system's frame inside the window's edges
    };
    // Windowed, Wine draws the caption and border itself; the pop-up window is all picture.
    const Case cases[] = {
        {"[display]\nWindowWidth=640\nWindowHeight=480\nWindowX=100\nWindowY=50\n"
         "[game]\nDebug=1\n",
         {100, 50, 640, 480},
         40},
        {"[display]\nBorderless=1\nWindowWidth=800\nWindowHeight=600\nWindowX=30\nWindowY=20\n"
         "[game]\nDebug=1\n",
         {30, 20, 800, 600},
         0},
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
        const WindowGeometry geometry = GetWindowGeometry(server.display, window);
        EXPECT_EQ(geometry.x, c.expected.x);
        EXPECT_EQ(geometry.y, c.expected.y);
        EXPECT_EQ(geometry.width, c.expected.width);
        EXPECT_EQ(geometry.height, c.expected.height);
        // The right edge, where the frame draws nothing (as on Linux).
        const int right = c.expected.width - 1 - c.inset;
        const int bottom = c.expected.height - 1 - c.inset;
        const int points[][2] = {{right, c.inset}, {right, bottom}, {right, bottom / 2}};
        // Until the first frames are up, the class's black background can show anywhere.
        bool allClear = false;
        for (int attempt = 0; attempt < 200 && !allClear; ++attempt) {
            SleepMs(50);
            allClear = true;
            for (const auto& point : points) {
                allClear = allClear &&
                           ReadPixel(server.display, window, point[0], point[1]) == ClearColour;
            }
        }
        for (const auto& point : points) {
            EXPECT_EQ(ReadPixel(server.display, window, point[0], point[1]), ClearColour)
                << "at " << point[0] << ", " << point[1];
        }
        CloseAndExpectCleanShutdown(window);
    }
}

TEST_F(WindowsEndToEnd, RelativeMouseMotionReachesTheStatusLine) {
    ASSERT_TRUE(StartVelmora(process, &server, MakeWorkDir("[game]\nDebug=1\n")));
    const Window window = WaitForWindow(server.display, "Velmora", StartTimeoutMs);
    ASSERT_NE(window, 0u) << ReadFile(process.stderrPath);
    std::string log = WaitForLog(process, "(Y)", StartTimeoutMs);
    // Start-up leaves the totals where they are: no motion reaches them.
    SleepMs(1000);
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
    for (size_t box = 1; box <= 2; ++box) {
        Window error = 0;
        for (int waited = 0; waited < StartTimeoutMs && error == 0; waited += 50) {
            if (TracedBoxTexts(ReadFile(process.stderrPath)).size() >= box) {
                error = WaitForWindow(server.display, "Error", 10000);
            } else {
                SleepMs(50);
            }
        }
        ASSERT_NE(error, 0u) << "box " << box << " did not appear";
        PressReturnIn(server.display, error);
        for (int wait = 0; wait < 100 && WindowExists(server.display, "Error"); ++wait) {
            SleepMs(50);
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
} // namespace
