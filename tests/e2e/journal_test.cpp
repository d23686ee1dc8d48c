// Recording and replaying sessions with the real program: a session driven through the X
// test extension is recorded, replayed twice to the same frames (the second time with the
// live keyboard pressed meanwhile, and recorded again to the same journal), a replay shows what
// the recorded run showed, a session that ends outright (killed, faulting, its X server gone)
// replays the frames it finished, a replay ended early says so, and journals that cannot be
// replayed end the program with an error of their own.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <vector>

#include "e2e/e2e_harness.h"
#include "e2e/journal_splice.h"
#include "e2e/replay.h"
#include "services/journal_reader.h"

namespace {
constexpr int StartTimeoutMs = 60000;
constexpr int ReplayTimeoutMs = 240000;
const char* const Config = "[display]\nWindowWidth=640\nWindowHeight=480\n[game]\nDebug=1\n";
// A replay's exit codes (services/journal.h, which cannot share a file with X's headers).
constexpr int ReplayCutShortExitCode = 2;
constexpr int ReplayEndedEarlyExitCode = 4;

class JournalEndToEnd : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(StartXvfb(server, 800, 600)); }
    void TearDown() override {
        if (process.pid > 0) {
            WaitForExit(process, 0);
        }
        unsetenv("VELMORA_RECORD");
        unsetenv("VELMORA_REPLAY");
        unsetenv("VELMORA_DUMP");
        unsetenv("VELMORA_DUMP_FRAMES");
        StopXvfb(server);
    }
    // Waits until the program has presented count frames.
    bool WaitPresented(size_t count) {
        for (const Deadline deadline = DeadlineIn(StartTimeoutMs); !Passed(deadline);) {
            if (PresentedFrames(process) >= count || ProcessEnded(process)) {
                break;
            }
            SleepMs(5);
        }
        return PresentedFrames(process) >= count;
    }
    // The frame a replay ended at, from its line on standard error ("... at frame N"); 0
    // without one.
    static uint64_t EndingFrame(const std::string& errors, const std::string& line) {
        const size_t at = errors.find(line);
        return at == std::string::npos
                   ? 0
                   : std::strtoull(errors.c_str() + at + line.size(), nullptr, 10);
    }
    // Lets the program run on until it has written count more status lines.
    void WaitLines(size_t count) {
        ASSERT_TRUE(WaitStatusLines(process, count))
            << "the program stopped writing its status line";
    }
    // Moves the pointer by (dx, dy) at a time, a few milliseconds apart so that most frames
    // take a motion report, until the program has written count more status lines; at most
    // maxSteps times, which keeps the pointer inside the window.
    void MoveUntilLines(size_t count, int dx, int dy, int maxSteps) {
        const size_t target = StatusLines(process) + count;
        for (int step = 0; step < maxSteps && StatusLines(process) < target; ++step) {
            MovePointerBy(server.display, dx, dy);
            SleepMs(5);
        }
        const size_t written = StatusLines(process);
        if (written < target) {
            WaitLines(target - written);
        }
    }
    void Key(const char* keysym, bool press, size_t linesAfter) {
        SendKey(server.display, keysym, press);
        WaitLines(linesAfter);
    }
    // Runs the program on a journal; returns its exit code.
    int Replay(const std::string& journal, const std::string& dump, bool pressLiveKeys,
               const std::string& record = "") {
        setenv("VELMORA_REPLAY", journal.c_str(), 1);
        setenv("VELMORA_DUMP", dump.c_str(), 1);
        setenv("VELMORA_DUMP_FRAMES", "30 last", 1);
        if (!record.empty()) {
            setenv("VELMORA_RECORD", record.c_str(), 1);
        }
        // The journal's config text counts; this one would make another window.
        EXPECT_TRUE(StartVelmora(process, &server,
                                 MakeWorkDir("[display]\nWindowWidth=320\nWindowHeight=200\n")));
        unsetenv("VELMORA_REPLAY");
        unsetenv("VELMORA_DUMP");
        unsetenv("VELMORA_DUMP_FRAMES");
        unsetenv("VELMORA_RECORD");
        if (pressLiveKeys) {
            // What a user does to the window while it replays changes nothing.
            const Window window = WaitForWindow(server.display, "Velmora", StartTimeoutMs);
            EXPECT_NE(window, 0u);
            EXPECT_EQ(GetWindowGeometry(server.display, window).width, 640);
            for (const char* key : {"Escape", "w", "space", "Shift_L"}) {
                SendKey(server.display, key, true);
                MovePointerBy(server.display, 40, 25);
                PressPointerButton(server.display, 1, true);
                SendKey(server.display, key, false);
                PressPointerButton(server.display, 1, false);
            }
        }
        // A journal the program cannot take shows a box instead of ending: that ends the wait
        // at once rather than at the replay's time limit.
        for (const Deadline deadline = DeadlineIn(ReplayTimeoutMs); !ProcessEnded(process);) {
            if (!RecordedMessageBoxes(process).empty() || Passed(deadline)) {
                ADD_FAILURE() << (Passed(deadline) ? "the replay did not end"
                                                   : "the replay showed a box: ")
                              << ReadFile(process.stderrPath);
                WaitForExit(process, 0);
                return -1;
            }
            SleepMs(20);
        }
        return process.exitCode;
    }

    XvfbServer server;
    VelmoraProcess process;
};

TEST_F(JournalEndToEnd, ARecordedSessionReplaysToTheSameFramesEveryTime) {
    const std::string folder = MakeWorkDir("", false);
    const std::string journal = folder + "/session.vjl";
    setenv("VELMORA_RECORD", journal.c_str(), 1);
    ASSERT_TRUE(StartVelmora(process, &server, MakeWorkDir(Config)));
    unsetenv("VELMORA_RECORD");
    ASSERT_NE(WaitForLog(process, "Entering main loop...\n", StartTimeoutMs).find("Entering"),
              std::string::npos)
        << ReadFile(process.stderrPath);
    const Window window = WaitForWindow(server.display, "Velmora", StartTimeoutMs);
    ASSERT_NE(window, 0u);
    // The tour: the cubes fall, sprint, jump, look, pause and resume.
    WaitLines(20);
    Key("Shift_L", true, 0);
    Key("w", true, 10);
    Key("w", false, 0);
    Key("Shift_L", false, 4);
    Key("space", true, 2);
    Key("space", false, 10);
    PressPointerButton(server.display, 1, true);
    MovePointerBy(server.display, 120, -30);
    PressPointerButton(server.display, 1, false);
    WaitLines(4);
    Key("Escape", true, 2);
    Key("Escape", false, 6);
    Key("Escape", true, 2);
    Key("Escape", false, 6);
    RequestWindowClose(server.display, window);
    ASSERT_TRUE(WaitForExit(process, StartTimeoutMs));
    ASSERT_EQ(process.exitCode, 0) << ReadFile(process.stderrPath);
    EXPECT_EQ(ReadFile(process.stderrPath), "");

    std::vector<uint8_t> bytes;
    ASSERT_EQ(ReadJournalFile(journal.c_str(), bytes), JournalProblem::NoProblem);
    JournalContents contents;
    ASSERT_EQ(ParseJournal(bytes.data(), bytes.size(), &contents), JournalProblem::NoProblem);
    EXPECT_EQ(contents.windowWidth, 640u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(contents.config), contents.configLength),
              std::string(Config));

    ASSERT_EQ(Replay(journal, folder + "/first", false), 0) << ReadFile(process.stderrPath);
    ASSERT_EQ(Replay(journal, folder + "/second", true, folder + "/again.vjl"), 0)
        << ReadFile(process.stderrPath);
    const std::string first = ReadFile(folder + "/first/frames.txt");
    EXPECT_EQ(first, ReadFile(folder + "/second/frames.txt"));
    // Replayed and recorded again, the session makes the same journal byte for byte.
    EXPECT_TRUE(ReadFile(journal) == ReadFile(folder + "/again.vjl"));
    const std::string lastPicture = "/frame-" + std::to_string(contents.frames) + ".png";
    EXPECT_TRUE(std::filesystem::exists(folder + "/first/frame-30.png"));
    EXPECT_TRUE(std::filesystem::exists(folder + "/first" + lastPicture));
    EXPECT_EQ(ReadFile(folder + "/first/frame-30.png"), ReadFile(folder + "/second/frame-30.png"));

    // Every recorded frame, and what the session did in them.
    const std::vector<DumpedFrame> frames = ReadDumpedFrames(folder + "/first/frames.txt");
    ASSERT_EQ(frames.size(), contents.frames);
    ASSERT_FALSE(frames.empty());
    double highest = -1e9;
    double farthest = 0.0;
    int pauses = 0;
    for (size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(frames[i].frame, i + 1);
        highest = std::max(highest, frames[i].player[1]);
        farthest = std::max(farthest, frames[i].player[2]);
        if (i > 0 && frames[i].state == "paused" && frames[i - 1].state == "running") {
            ++pauses;
        }
    }
    EXPECT_EQ(pauses, 1) << "one pause, then running on";
    EXPECT_EQ(frames.back().state, "running");
    EXPECT_GT(farthest, -2.0) << "the sprint moved the player forward from z = -3";
    EXPECT_NE(frames.back().yaw, frames.front().yaw) << "the mouse turned the camera";
    EXPECT_NE(frames.back().hash, frames.front().hash);
}

// A recorded run with the frame dump running writes the frames.txt its replay writes, line for
// line (every field: the picture's hash, the bodies, the buttons, the CPU sample), and saves
// the same pictures, its last frame as it ends. The session has everything a frame's values
// feed: motion while the program starts, keys held and released, the camera turned with the
// button held, a jump, a pause.
TEST_F(JournalEndToEnd, ARecordedRunDumpsTheFramesItsReplayDumps) {
    Display* display = server.display;
    const auto script = [display](VelmoraProcess& recording, Window) {
        const auto key = [&](const char* keysym, bool press, size_t lines) {
            SendKey(display, keysym, press);
            ASSERT_TRUE(WaitStatusLines(recording, lines)) << "the program stopped";
        };
        key("Shift_L", true, 0);
        key("w", true, 4);
        key("a", true, 2);
        key("w", false, 0);
        key("a", false, 0);
        key("Shift_L", false, 2);
        key("space", true, 1);
        key("space", false, 2);
        PressPointerButton(display, 1, true);
        for (int step = 0; step < 6; ++step) {
            MovePointerBy(display, 20, -6);
            ASSERT_TRUE(WaitStatusLines(recording, 1)) << "the program stopped";
        }
        PressPointerButton(display, 1, false);
        key("Escape", true, 1);
        key("Escape", false, 3);
    };
    std::string problem;
    EXPECT_TRUE(RecordedRunDumpsItsReplay(server, Config, MakeWorkDir("", false), script, "30 last",
                                          &problem))
        << problem;
}

// What the recorded run showed, its replay shows: the same console (the status lines' mouse
// totals, written every 50 ms of frame time) and, once the session has paused, the same
// picture outside the performance overlay, whose figures change from frame to frame; the
// replay's last frame is that paused picture. (What the window showed, not what the frame
// dump of the recorded run says it drew.)
TEST_F(JournalEndToEnd, AReplayShowsWhatTheRecordedRunShowed) {
    constexpr int Width = 640;
    constexpr int Height = 480;
    // The performance overlay's corner (its texts start 200 rows above the bottom, 260
    // columns left of the right edge), with a margin.
    constexpr int OverlayLeft = Width - 270;
    constexpr int OverlayTop = Height - 210;
    const auto stillPart = [&](const std::vector<unsigned>& pixels) {
        std::vector<unsigned> part;
        for (int y = 0; y < Height; ++y) {
            for (int x = 0; x < Width; ++x) {
                if (x < OverlayLeft || y < OverlayTop) {
                    part.push_back(pixels[static_cast<size_t>(y) * Width + static_cast<size_t>(x)]);
                }
            }
        }
        return part;
    };

    const std::string folder = MakeWorkDir("", false);
    const std::string journal = folder + "/session.vjl";
    setenv("VELMORA_RECORD", journal.c_str(), 1);
    ASSERT_TRUE(StartVelmora(process, &server, MakeWorkDir(Config)));
    unsetenv("VELMORA_RECORD");
    const Window window = WaitForWindow(server.display, "Velmora", StartTimeoutMs);
    ASSERT_NE(window, 0u) << ReadFile(process.stderrPath);
    // The pointer moves while the program starts and on into its first frames, so the first
    // frame's drain takes motion reports too.
    MoveUntilLines(1, 1, 1, 100);
    ASSERT_NE(ReadFile(process.stdoutPath).find("Entering main loop...\n"), std::string::npos);
    // Sprint forward and to the right, jump, look around with the button held (the status
    // lines show the mouse totals growing), light E, then pause while the bodies still fall.
    WaitLines(2);
    Key("Shift_L", true, 0);
    Key("w", true, 4);
    Key("d", true, 3);
    Key("w", false, 0);
    Key("d", false, 0);
    Key("Shift_L", false, 2);
    Key("space", true, 1);
    Key("space", false, 2);
    PressPointerButton(server.display, 1, true);
    MoveUntilLines(6, -2, -1, 100);
    PressPointerButton(server.display, 1, false);
    Key("e", true, 1);
    Key("e", false, 1);
    Key("Escape", true, 1);
    Key("Escape", false, 6);
    // Paused: the picture outside the overlay stands still from frame to frame.
    const std::vector<unsigned> shown = ReadPixels(server.display, window, 0, 0, Width, Height);
    ASSERT_EQ(shown.size(), static_cast<size_t>(Width * Height));
    WaitLines(2);
    ASSERT_TRUE(stillPart(shown) ==
                stillPart(ReadPixels(server.display, window, 0, 0, Width, Height)))
        << "the paused picture changed";
    RequestWindowClose(server.display, window);
    ASSERT_TRUE(WaitForExit(process, StartTimeoutMs));
    ASSERT_EQ(process.exitCode, 0) << ReadFile(process.stderrPath);
    const std::string recordedLog = ReadFile(process.stdoutPath);

    ASSERT_EQ(Replay(journal, folder + "/replay", false), 0) << ReadFile(process.stderrPath);
    EXPECT_EQ(ReadFile(process.stdoutPath), recordedLog);
    const std::vector<DumpedFrame> frames = ReadDumpedFrames(folder + "/replay/frames.txt");
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames.back().state, "paused");
    EXPECT_EQ(frames.back().buttons.find_first_not_of('0'), std::string::npos)
        << "a button stayed down: " << frames.back().buttons;
    DumpedPicture last;
    ASSERT_TRUE(ReadDumpedPicture(
        folder + "/replay/frame-" + std::to_string(frames.size()) + ".png", last));
    ASSERT_EQ(last.width, Width);
    ASSERT_EQ(last.height, Height);
    const std::vector<unsigned> replayed = stillPart(last.pixels);
    const std::vector<unsigned> recorded = stillPart(shown);
    size_t differing = 0;
    for (size_t i = 0; i < recorded.size(); ++i) {
        differing += replayed[i] != recorded[i] ? 1 : 0;
    }
    EXPECT_EQ(differing, 0u) << "pixels of the paused picture differ from the recorded run's";
}

// A session that ends without its shutdown leaves a journal without its end, which replays
// every frame the session finished and ends with its line and exit code 2. Killed outright,
// the session loses the frame under way and at most the one before it (what the writer had not
// written yet); ending on a fault or through exit() (what Xlib does when the X server goes
// away), only the frame under way.
TEST_F(JournalEndToEnd, ASessionThatEndsOutrightReplaysTheFramesItFinished) {
    constexpr size_t Frames = 150;
    const struct {
        const char* what;
        int signal; // 0: the X server is stopped
        size_t lost;
    } cases[] = {
        {"killed", SIGKILL, 2},
        {"an invalid access", SIGSEGV, 1},
        {"an abort", SIGABRT, 1},
        {"the X server gone", 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = MakeWorkDir("", false);
        const std::string journal = folder + "/session.vjl";
        setenv("VELMORA_RECORD", journal.c_str(), 1);
        // Under AddressSanitizer the fault goes to the program's own handler, whose signal
        // then takes its default action, not the sanitizer's report (which exits with 1).
        const char* asan = std::getenv("ASAN_OPTIONS");
        process = VelmoraProcess{};
        process.environment = {std::string("ASAN_OPTIONS=") + (asan != nullptr ? asan : "") +
                               ":handle_segv=0:handle_abort=0"};
        ASSERT_TRUE(StartVelmora(process, &server, MakeWorkDir(Config)));
        unsetenv("VELMORA_RECORD");
        ASSERT_NE(WaitForWindow(server.display, "Velmora", StartTimeoutMs), 0u);
        // Input in the frames that count: a key held, the pointer moved.
        SendKey(server.display, "w", true);
        MovePointerBy(server.display, 30, 10);
        ASSERT_TRUE(WaitPresented(Frames)) << ReadFile(process.stderrPath);
        const size_t presented = PresentedFrames(process);
        if (c.signal != 0) {
            kill(process.pid, c.signal);
        } else {
            StopXvfb(server);
        }
        ASSERT_TRUE(WaitForExit(process, StartTimeoutMs));
        if (c.signal != 0) {
            // A fault's signal ends the process by its default action, after the journal's turn.
            EXPECT_EQ(process.endSignal, c.signal);
        } else {
            EXPECT_NE(process.exitCode, -1)
                << "the process was killed by signal " << process.endSignal;
            ASSERT_TRUE(StartXvfb(server, 800, 600));
        }
        const size_t presentedInAll = PresentedFrames(process);

        JournalContents contents;
        std::vector<uint8_t> bytes;
        ASSERT_EQ(ReadJournalFile(journal.c_str(), bytes), JournalProblem::NoProblem);
        ASSERT_EQ(ParseJournal(bytes.data(), bytes.size(), &contents), JournalProblem::NoProblem);
        EXPECT_FALSE(contents.ended);
        ASSERT_EQ(Replay(journal, folder + "/dump", false), ReplayCutShortExitCode)
            << ReadFile(process.stderrPath);
        const std::string errors = ReadFile(process.stderrPath);
        const uint64_t frame =
            EndingFrame(errors, "Velmora: the replay of " + journal + " ended at frame ");
        EXPECT_NE(errors.find("the last whole frame of its journal: the recorded session ended "
                              "abnormally (the journal has no end).\n"),
                  std::string::npos)
            << errors;
        EXPECT_EQ(frame, contents.frames);
        EXPECT_GE(frame + c.lost, presented) << "frames lost";
        EXPECT_EQ(ReadDumpedFrames(folder + "/dump/frames.txt").size(), contents.frames);
        std::cout << c.what << ": " << presented << " frames presented when it was ended, "
                  << presentedInAll << " in all, " << frame << " replayed\n";
    }
}

// Closing a replay's window, or a signal that asks it to close, ends the replay early: its
// line says at which frame, and the exit code is its own.
TEST_F(JournalEndToEnd, AReplayEndedEarlySaysSoAndFails) {
    const std::string scene = SourceDirectory() + "/tests/data/scene.vjl";
    std::vector<uint8_t> bytes;
    JournalContents contents;
    ASSERT_EQ(ReadJournalFile(scene.c_str(), bytes), JournalProblem::NoProblem);
    ASSERT_EQ(ParseJournal(bytes.data(), bytes.size(), &contents), JournalProblem::NoProblem);
    for (const int signal : {0, SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal == 0 ? "the window closed" : strsignal(signal));
        const std::string dump = MakeWorkDir("", false) + "/dump";
        setenv("VELMORA_REPLAY", scene.c_str(), 1);
        setenv("VELMORA_DUMP", dump.c_str(), 1);
        ASSERT_TRUE(StartVelmora(process, &server, MakeWorkDir(Config)));
        unsetenv("VELMORA_REPLAY");
        unsetenv("VELMORA_DUMP");
        const Window window = WaitForWindow(server.display, "Velmora", StartTimeoutMs);
        ASSERT_NE(window, 0u);
        ASSERT_TRUE(WaitPresented(30));
        if (signal == 0) {
            RequestWindowClose(server.display, window);
        } else {
            kill(process.pid, signal);
        }
        ASSERT_TRUE(WaitForExit(process, StartTimeoutMs));
        EXPECT_EQ(process.exitCode, ReplayEndedEarlyExitCode);
        const std::string errors = ReadFile(process.stderrPath);
        const std::string line = "Velmora: the replay of " + scene + " was ended at frame ";
        const uint64_t frame = EndingFrame(errors, line);
        EXPECT_GE(frame, 30u) << errors;
        EXPECT_LT(frame, contents.frames) << errors;
        EXPECT_NE(errors.find(line + std::to_string(frame) + " of " +
                              std::to_string(contents.frames) +
                              ": its window was closed, by a user or a signal.\n"),
                  std::string::npos)
            << errors;
        EXPECT_EQ(ReadDumpedFrames(dump + "/frames.txt").size(), frame);
    }
}

TEST_F(JournalEndToEnd, AJournalThatCannotBeReplayedEndsTheProgramWithItsProblem) {
    const std::string folder = MakeWorkDir("", false);
    std::vector<uint8_t> good;
    ASSERT_EQ(ReadJournalFile((SourceDirectory() + "/tests/data/tour.vjl").c_str(), good),
              JournalProblem::NoProblem);
    auto write = [&](const std::string& name, const std::string& bytes) {
        FILE* file = std::fopen((folder + "/" + name).c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
        return folder + "/" + name;
    };
    const std::string whole(good.begin(), good.end());
    std::string unknown = whole;
    unknown.insert(unknown.size() - 4, 1, '\x7F');
    ASSERT_EQ(mkfifo((folder + "/fifo").c_str(), 0600), 0);
    const struct {
        std::string path;
        const char* problem;
    } cases[] = {
        {folder + "/missing.vjl", "the file cannot be opened"},
        {folder, "it is not a regular file"},
        {folder + "/fifo", "it is not a regular file"},
        {write("cut.vjl", whole.substr(0, 30)), "it ends before its first whole frame"},
        {write("magic.vjl", "GIF89a" + whole.substr(6)), "it is not a Velmora journal"},
        {write("unknown.vjl", unknown), "it holds an event that is unknown or damaged"},
    };
    for (const bool display : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.path + (display ? " with a display" : " without a display"));
            setenv("VELMORA_REPLAY", c.path.c_str(), 1);
            ASSERT_TRUE(StartVelmora(process, display ? &server : nullptr, MakeWorkDir(Config)));
            unsetenv("VELMORA_REPLAY");
            if (display) {
                // The box counts once the program has recorded it and it is on the screen; OK
                // ends the program.
                const Window box = WaitForMessageBox(process, server.display, 1, StartTimeoutMs);
                ASSERT_NE(box, 0u) << "no box appeared";
                PressReturnIn(server.display, box);
            }
            ASSERT_TRUE(WaitForExit(process, StartTimeoutMs));
            EXPECT_EQ(process.exitCode, 1);
            const std::string text = "The journal \"" + c.path + "\" cannot be replayed: ";
            const std::string errors = ReadFile(process.stderrPath);
            EXPECT_NE(errors.find(text + c.problem), std::string::npos) << errors;
            if (display) {
                const std::vector<std::string> boxes = RecordedMessageBoxes(process);
                ASSERT_EQ(boxes.size(), 1u);
                EXPECT_EQ(boxes[0].rfind("Error|" + text + c.problem, 0), 0u) << boxes[0];
            }
            EXPECT_EQ(ReadFile(process.stdoutPath), "") << "the program started";
        }
    }
}
// A journal the reader takes but the program stops fitting part-way (made by a program that
// reads differently) ends the replay with its box and exit code 1, whatever messages the
// window still takes after the quit.
TEST_F(JournalEndToEnd, AReplayThatStopsFittingTheProgramFailsWithItsFrame) {
    const std::string work = MakeWorkDir(Config);
    const std::string journal = work + "/diverging.vjl";
    ASSERT_TRUE(RewriteClockAsTick(SourceDirectory() + "/tests/data/scene.vjl", journal, 11));
    setenv("VELMORA_REPLAY", journal.c_str(), 1);
    ASSERT_TRUE(StartVelmora(process, &server, work));
    unsetenv("VELMORA_REPLAY");
    const Window box = WaitForMessageBox(process, server.display, 1, StartTimeoutMs);
    ASSERT_NE(box, 0u) << "no box appeared: " << ReadFile(process.stderrPath);
    // The window is there to take messages of its own once the box goes.
    const Window window = WaitForWindow(server.display, "Velmora", StartTimeoutMs);
    PressReturnIn(server.display, box);
    if (window != 0) {
        RequestWindowClose(server.display, window);
    }
    ASSERT_TRUE(WaitForExit(process, StartTimeoutMs));
    EXPECT_EQ(process.exitCode, 1) << "the diverging replay reported success";
    const std::string errors = ReadFile(process.stderrPath);
    EXPECT_NE(errors.find("cannot be replayed: it does not fit this program: in frame 11 the "
                          "program reads a clock reading where the journal holds a tick count."),
              std::string::npos)
        << errors;
}

// Under a file-size limit the recording stops with its one line once the journal reaches it
// (the signal such a write raises would end the program), and the program runs on; the
// journal holds the frames written before, without its end.
TEST_F(JournalEndToEnd, ARecordingPastTheFileSizeLimitStopsAndTheProgramRunsOn) {
    const std::string folder = MakeWorkDir("", false);
    const std::string journal = folder + "/limited.vjl";
    constexpr rlim_t Limit = 16 << 10;
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit limited = old;
    limited.rlim_cur = Limit;
    setenv("VELMORA_RECORD", journal.c_str(), 1);
    // The program inherits the limit; this process has it only while it starts the program.
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const bool started = StartVelmora(process, &server, MakeWorkDir(Config));
    setrlimit(RLIMIT_FSIZE, &old);
    unsetenv("VELMORA_RECORD");
    ASSERT_TRUE(started);
    const Window window = WaitForWindow(server.display, "Velmora", StartTimeoutMs);
    ASSERT_NE(window, 0u);
    const std::string line = "Velmora: recording to " + journal +
                             " stopped: the disk is full or the file reached its size limit.\n";
    for (const Deadline deadline = DeadlineIn(StartTimeoutMs);
         !Passed(deadline) && !ProcessEnded(process) &&
         ReadFile(process.stderrPath).find(line) == std::string::npos;) {
        // Input makes the journal grow faster.
        MovePointerBy(server.display, 5, 0);
        SleepMs(5);
    }
    ASSERT_EQ(ReadFile(process.stderrPath), line)
        << "exit code " << process.exitCode << ", signal " << process.endSignal;
    const size_t presented = PresentedFrames(process);
    ASSERT_TRUE(WaitPresented(presented + 30)) << "the program stopped";
    RequestWindowClose(server.display, window);
    ASSERT_TRUE(WaitForExit(process, StartTimeoutMs));
    EXPECT_EQ(process.exitCode, 0);
    EXPECT_EQ(ReadFile(process.stderrPath), line);
    std::vector<uint8_t> bytes;
    ASSERT_EQ(ReadJournalFile(journal.c_str(), bytes), JournalProblem::NoProblem);
    EXPECT_LE(bytes.size(), Limit);
    JournalContents contents;
    ASSERT_EQ(ParseJournal(bytes.data(), bytes.size(), &contents), JournalProblem::NoProblem);
    EXPECT_FALSE(contents.ended);
    EXPECT_LT(contents.frames, presented);
    EXPECT_GT(contents.frames, 0u);
}

TEST_F(JournalEndToEnd, AJournalThatCannotBeMadeLeavesTheProgramRunning) {
    const std::string path = MakeWorkDir("", false) + "/no/such/folder/session.vjl";
    setenv("VELMORA_RECORD", path.c_str(), 1);
    ASSERT_TRUE(StartVelmora(process, &server, MakeWorkDir(Config)));
    unsetenv("VELMORA_RECORD");
    const Window window = WaitForWindow(server.display, "Velmora", StartTimeoutMs);
    ASSERT_NE(window, 0u);
    WaitLines(3);
    RequestWindowClose(server.display, window);
    ASSERT_TRUE(WaitForExit(process, StartTimeoutMs));
    EXPECT_EQ(process.exitCode, 0);
    EXPECT_EQ(ReadFile(process.stderrPath),
              "Velmora: the journal " + path + " cannot be created; nothing is recorded.\n");
    EXPECT_NE(ReadFile(process.stdoutPath).find("Main loop terminated!"), std::string::npos);
}
} // namespace
