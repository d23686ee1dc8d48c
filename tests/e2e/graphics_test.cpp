// The graphics start-up of the real program: the picture it shows, and how it ends without
// a display, without OpenGL 4.5 or without fonts.
#include <gtest/gtest.h>

#include <X11/Xutil.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "e2e/e2e_harness.h"

namespace {
constexpr unsigned ClearColour = 0x003366; // (0, 51, 102)

class GraphicsEndToEnd : public ::testing::Test {
  protected:
    void TearDown() override {
        if (process.pid > 0) {
            WaitForExit(process, 0);
        }
        StopXvfb(server);
    }

    XvfbServer server;
    VelmoraProcess process;
};

TEST_F(GraphicsEndToEnd, WindowShowsTheClearColourToItsRightHandCorners) {
    struct Case {
        const char* config;
        WindowGeometry expected;
    };
    // Full-screen takes the desktop's size and ignores the window keys.
    const Case cases[] = {
        {"[display]\nWindowWidth=640\nWindowHeight=480\nWindowX=100\nWindowY=50\n"
         "[game]\nDebug=1\n",
         {100, 50, 640, 480}},
        {"[display]\nFullscreen=1\nWindowWidth=640\nWindowHeight=480\n[game]\nDebug=1\n",
         {0, 0, 1600, 900}},
    };
    ASSERT_TRUE(StartXvfb(server));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.config);
        ASSERT_TRUE(StartVelmora(process, &server, MakeWorkDir(c.config)));
        const Window window = WaitForWindow(server.display, "Velmora", 30000);
        ASSERT_NE(window, 0u) << ReadFile(process.stderrPath);
        const int right = c.expected.width - 1;
        const int bottom = c.expected.height - 1;
        unsigned seen = 0;
        for (const Deadline drawn = DeadlineIn(30000); seen != ClearColour && !Passed(drawn);) {
            SleepMs(20);
            seen = ReadPixel(server.display, window, right, bottom);
        }
        const WindowGeometry geometry = GetWindowGeometry(server.display, window);
        EXPECT_EQ(geometry.x, c.expected.x);
        EXPECT_EQ(geometry.y, c.expected.y);
        EXPECT_EQ(geometry.width, c.expected.width);
        EXPECT_EQ(geometry.height, c.expected.height);
        // The scene's wall fills the left-hand side and its boxes stand in the middle; the
        // frame test checks the picture there.
        const int points[][2] = {{right, 0}, {right, bottom}, {right, bottom / 2}};
        for (const auto& point : points) {
            EXPECT_EQ(ReadPixel(server.display, window, point[0], point[1]), ClearColour)
                << "at " << point[0] << ", " << point[1];
        }
        RequestWindowClose(server.display, window);
        ASSERT_TRUE(WaitForExit(process, 20000));
        EXPECT_EQ(process.exitCode, 0);
        const std::string log = ReadFile(process.stdoutPath);
        EXPECT_NE(log.find("Initializing D3D11... done\n"), std::string::npos) << log;
        EXPECT_NE(log.find("Loading starting graphics... done\n"), std::string::npos) << log;
        EXPECT_NE(log.find("Main loop terminated!\nCleaning D3D11... done\n"), std::string::npos)
            << log;
    }
}

// A compositing window manager blends a window by its alpha: where the window's visual keeps
// alpha (depth 32), every pixel of the shown picture has it at full, although the clear leaves
// the back buffer's alpha at 0; a depth-24 window (Xvfb's) is opaque by its visual.
TEST_F(GraphicsEndToEnd, ShownPictureIsOpaque) {
    ASSERT_TRUE(StartXvfb(server));
    ASSERT_TRUE(StartVelmora(process, &server, MakeWorkDir("[game]\nDebug=1\n")));
    const Window window = WaitForWindow(server.display, "Velmora", 30000);
    ASSERT_NE(window, 0u) << ReadFile(process.stderrPath);
    ASSERT_NE(WaitForLog(process, "Entering main loop...\n", 30000).find("Entering main loop"),
              std::string::npos);
    XWindowAttributes attributes{};
    ASSERT_NE(XGetWindowAttributes(server.display, window, &attributes), 0);
    const unsigned long alphaMask = attributes.depth == 32 ? 0xFF000000ul : 0;
    // The sky at the top-right corner: drawn by the clear alone.
    unsigned long pixel = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while ((pixel & 0xFFFFFFul) != ClearColour && std::chrono::steady_clock::now() < deadline) {
        XImage* image =
            XGetImage(server.display, window, attributes.width - 1, 0, 1, 1, AllPlanes, ZPixmap);
        ASSERT_NE(image, nullptr);
        pixel = XGetPixel(image, 0, 0);
        XDestroyImage(image);
    }
    EXPECT_EQ(pixel & 0xFFFFFFul, ClearColour);
    EXPECT_EQ(pixel & alphaMask, alphaMask) << "depth " << attributes.depth;
    RequestWindowClose(server.display, window);
    ASSERT_TRUE(WaitForExit(process, 20000));
    EXPECT_EQ(process.exitCode, 0);
}

// An X server resets once its last client has gone and refuses clients while it does; this
// one ends instead, so a program that closes its connection before its window opens finds no
// server at all. The program is the server's only client (the test keeps no connection).
TEST_F(GraphicsEndToEnd, StartsOnAServerThatServesNoOneElse) {
    // Full-screen settings ask for the desktop's size before the window exists.
    for (const char* config : {"[game]\nDebug=1\n", "[display]\nFullscreen=1\n[game]\nDebug=1\n"}) {
        SCOPED_TRACE(config);
        server = XvfbServer{};
        ASSERT_TRUE(StartXvfb(server, 1600, 900, {"-terminate"}, false));
        process = VelmoraProcess{};
        ASSERT_TRUE(StartVelmora(process, &server, MakeWorkDir(config)));
        const std::string log = WaitForLog(process, "Entering main loop...\n", 30000);
        EXPECT_NE(log.find("Entering main loop...\n"), std::string::npos)
            << log << ReadFile(process.stderrPath);
        kill(process.pid, SIGTERM);
        ASSERT_TRUE(WaitForExit(process, 20000));
        EXPECT_EQ(process.exitCode, 0);
        StopXvfb(server);
    }
}

// While every client slot of the server is taken, the display is asked again: a start as a
// slot comes free (another program ends) goes on as usual.
TEST_F(GraphicsEndToEnd, StartsOnceAServerWithNoFreeClientSlotTakesIt) {
    ASSERT_TRUE(StartXvfb(server));
    std::vector<Display*> held;
    while (Display* display = XOpenDisplay(DisplayName(server).c_str())) {
        held.push_back(display);
    }
    ASSERT_TRUE(StartVelmora(process, &server, MakeWorkDir("[game]\nDebug=1\n")));
    // Xlib says so on standard error when the server turns a client away.
    const std::string refused = "Maximum number of clients reached";
    bool turnedAway = false;
    for (const Deadline deadline = DeadlineIn(30000); !turnedAway && !Passed(deadline);) {
        turnedAway = ReadFile(process.stderrPath).find(refused) != std::string::npos;
        if (!turnedAway) {
            SleepMs(5);
        }
    }
    for (Display* display : held) {
        XCloseDisplay(display);
    }
    ASSERT_TRUE(turnedAway) << ReadFile(process.stderrPath);
    const std::string log = WaitForLog(process, "Entering main loop...\n", 30000);
    EXPECT_NE(log.find("Enumerating hardware... "), std::string::npos) << log;
    EXPECT_NE(log.find("Entering main loop...\n"), std::string::npos)
        << log << ReadFile(process.stderrPath);
    kill(process.pid, SIGTERM);
    ASSERT_TRUE(WaitForExit(process, 20000));
    EXPECT_EQ(process.exitCode, 0);
}

// With zenity installed or not (PATH decides), both texts reach standard error and no helper
// program is started.
TEST_F(GraphicsEndToEnd, WithoutADisplayBothBoxesGoToStandardErrorAndTheExitCodeIsZero) {
    const std::string zenity = MakeFailingZenityFolder();
    const std::string savedPath = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
    for (const bool withZenity : {false, true}) {
        SCOPED_TRACE(withZenity ? "zenity on PATH" : "no zenity");
        // The folder of the fake zenity, or one where no zenity can be.
        setenv("PATH", (withZenity ? zenity : zenity + "/none").c_str(), 1); // inherited
        process = VelmoraProcess{};
        const bool started = StartVelmora(process, nullptr, MakeWorkDir("[game]\nDebug=1\n"));
        setenv("PATH", savedPath.c_str(), 1);
        ASSERT_TRUE(started);
        ASSERT_TRUE(WaitForExit(process, 30000)) << "the program kept running without a display";
        EXPECT_EQ(process.exitCode, 0);
        const std::string errors = ReadFile(process.stderrPath);
        const size_t detailed =
            errors.find("Error: Unable to create DirectX graphics interface factory.\n"
                        "Error code: The object was not found. (0x887A0002)\n");
        const size_t stage = errors.find("Error: Hardware enumeration failed! Program will now "
                                         "terminate.\n");
        ASSERT_NE(detailed, std::string::npos) << errors;
        ASSERT_NE(stage, std::string::npos) << errors;
        EXPECT_LT(detailed, stage);
        EXPECT_NE(ReadFile(process.stdoutPath)
                      .find("Enumerating hardware... ERROR: -2005270526\nERROR: -2005270526\n"),
                  std::string::npos);
        EXPECT_FALSE(std::filesystem::exists(zenity + "/called")) << "a helper program was started";
    }
}

// A stage that cannot start shows its detailed box, then its own stage's box (each closed in
// turn), and the program ends with exit code 0 before its loop: the device without OpenGL 4.5,
// the device when the driver refuses every context (zink finds no Vulkan device under Xvfb, and
// the server answers GLX's CreateContext with BadValue: never an X error's exit), the fonts
// when font configuration knows no font at all.
TEST_F(GraphicsEndToEnd, AStageThatCannotStartShowsItsBoxThenItsOwnStageBox) {
    ASSERT_TRUE(StartXvfb(server));
    const std::string fontless = MakeWorkDir("", false) + "/fonts.conf";
    {
        std::ofstream file(fontless);
        file << "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n";
    }
    const struct {
        const char* what;
        std::vector<std::string> environment;
        const char* errorLines; // the stage's line on the console, and the entry's
        const char* detailed;
        const char* stage;
    } cases[] = {
        {"without OpenGL 4.5",
         {"MESA_GL_VERSION_OVERRIDE=3.3"},
         "Initializing D3D11... ERROR: -2005270524\nERROR: -2005270524\n",
         "Unable to create swapchain.\nError code: The requested functionality is not supported "
         "by the device or the driver. (0x887A0004)",
         "DirectX11 initialization failed! Program will now terminate."},
        {"a driver that refuses every context",
#ifdef VELMORA_SANITIZED
         // Mesa's loader leaks what it allocated for the driver that it failed to load, in code
         // that is unloaded by the time the leaks are looked for.
         {"MESA_LOADER_DRIVER_OVERRIDE=zink",
          "ASAN_OPTIONS=detect_leaks=0:verify_asan_link_order=0"},
#else
         {"MESA_LOADER_DRIVER_OVERRIDE=zink"},
#endif
         "Initializing D3D11... ERROR: -2005270524\nERROR: -2005270524\n",
         "Unable to create swapchain.\nError code: The requested functionality is not supported "
         "by the device or the driver. (0x887A0004)",
         "DirectX11 initialization failed! Program will now terminate."},
        {"no font to be found",
         {"FONTCONFIG_FILE=" + fontless},
         "Loading fonts... ERROR: -2005270526\nERROR: -2005270526\n",
         "Unable to create font wrapper.\nError code: The object was not found. (0x887A0002)",
         "Fonts initialization failed! Program will now terminate."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        process = VelmoraProcess{};
        process.environment = c.environment;
        ASSERT_TRUE(StartVelmora(process, &server, MakeWorkDir("[game]\nDebug=1\n")));
        ASSERT_EQ(ConfirmMessageBoxes(process, server.display, 2, 30000), 2u)
            << "boxes that appeared";
        ASSERT_TRUE(WaitForExit(process, 20000));
        EXPECT_EQ(process.exitCode, 0);
        const std::string log = ReadFile(process.stdoutPath);
        EXPECT_NE(log.find(c.errorLines), std::string::npos) << log;
        EXPECT_EQ(log.find("Entering main loop"), std::string::npos) << log;
        const std::vector<std::string> boxes = RecordedMessageBoxes(process);
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_EQ(boxes[0], std::string("Error|") + c.detailed);
        EXPECT_EQ(boxes[1], std::string("Error|") + c.stage);
        // The texts of boxes that were shown reach standard error as well.
        const std::string errors = ReadFile(process.stderrPath);
        EXPECT_NE(errors.find(std::string("Error: ") + c.detailed + "\nError: " + c.stage + "\n"),
                  std::string::npos)
            << errors;
    }
}

// A failing start-up has no loop left to close: a signal while its box is shown ends the
// program at once, and the box goes with it instead of staying on the screen.
TEST_F(GraphicsEndToEnd, ASignalWhileABoxIsShownEndsTheProgramAndItsBox) {
    ASSERT_TRUE(StartXvfb(server));
    setenv("MESA_GL_VERSION_OVERRIDE", "3.3", 1); // inherited by the program
    ASSERT_TRUE(StartVelmora(process, &server, MakeWorkDir("[game]\nDebug=1\n")));
    ASSERT_NE(WaitForMessageBox(process, server.display, 1, 30000), 0u) << "no box appeared";
    const pid_t program = process.pid;
    kill(program, SIGTERM);
    ASSERT_TRUE(WaitForExit(process, 20000)) << "the program ignored the signal";
    EXPECT_EQ(process.exitCode, -1) << "ended by the signal's usual action";
    bool boxGone = false;
    for (const Deadline deadline = DeadlineIn(20000); !boxGone && !Passed(deadline);) {
        boxGone = !WindowExists(server.display, "Error");
        if (!boxGone) {
            SleepMs(20);
        }
    }
    EXPECT_TRUE(boxGone) << "the box outlived its program";
    EXPECT_EQ(RecordedMessageBoxes(process).size(), 1u);
}
} // namespace
