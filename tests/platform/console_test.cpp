// The real debug console on standard output: what it writes, and what it does when standard
// output is a pipe whose reader has gone or is closed altogether.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/console.h"

namespace {
// Runs body with standard output on the write end of a fresh pipe; returns what was written.
// The console keeps its own copy of the write end, so the pipe is read without waiting.
template <typename Body> std::string CaptureStandardOutput(Body body) {
    int ends[2];
    EXPECT_EQ(pipe(ends), 0);
    const int saved = dup(STDOUT_FILENO);
    dup2(ends[1], STDOUT_FILENO);
    close(ends[1]);
    body();
    dup2(saved, STDOUT_FILENO);
    close(saved);
    fcntl(ends[0], F_SETFL, O_NONBLOCK);
    std::string written;
    char chunk[256];
    for (ssize_t n = 0; (n = read(ends[0], chunk, sizeof chunk)) > 0;) {
        written.append(chunk, static_cast<size_t>(n));
    }
    close(ends[0]);
    return written;
}

TEST(Console, WritesWideTextUnchangedAsUtf8) {
    const std::string written = CaptureStandardOutput([] {
        ASSERT_TRUE(OpenConsole());
        EXPECT_EQ(WriteConsoleText(L"Loading shaders... "), StatusOk);
        EXPECT_EQ(WriteConsoleText(L"done\n\r   \r\u00e9\u20ac"), StatusOk);
        // Longer than the conversion's piece, so it is written in several.
        EXPECT_EQ(WriteConsoleText(std::wstring(1000, L'\u00fc').c_str()), StatusOk);
    });
    std::string expected = "Loading shaders... done\n\r   \r\xC3\xA9\xE2\x82\xAC";
    for (int i = 0; i < 1000; ++i) {
        expected += "\xC3\xBC";
    }
    EXPECT_EQ(written, expected);
}

// "velmora | head -c 50": once the reader has gone, a write fails with the platform's code
// for a closed pipe and the process goes on; the next write is attempted as usual.
TEST(Console, AWriteToAPipeWithoutReaderFailsAndTheProcessGoesOn) {
    EXPECT_EXIT(
        {
            int ends[2];
            if (pipe(ends) != 0) {
                std::_Exit(2);
            }
            close(ends[0]);
            dup2(ends[1], STDOUT_FILENO);
            if (!OpenConsole()) {
                std::_Exit(3);
            }
            const Status first = WriteConsoleText(L"---> START OF DEBUG CONSOLE <---\n");
            const Status second = WriteConsoleText(L"Entering main loop...\n");
            const bool closedPipe = static_cast<uint32_t>(first) == 0x800700E8u && first == second;
            std::_Exit(closedPipe ? 0 : 4);
        },
        ::testing::ExitedWithCode(0), "");
}

// "velmora | sleep 100": a pipe that nobody reads fills up; the console then drops what it
// cannot write instead of waiting, and says how many lines it dropped once the pipe drains.
TEST(Console, AFullPipeDropsLinesAndSaysHowManyOnceItDrains) {
    EXPECT_EXIT(
        {
            alarm(10); // a write that waits ends the child here
            int ends[2];
            if (pipe(ends) != 0) {
                std::_Exit(2);
            }
            fcntl(ends[1], F_SETPIPE_SZ, 4096);
            fcntl(ends[1], F_SETFL, O_NONBLOCK);
            const char fill[512] = {};
            while (write(ends[1], fill, sizeof fill) > 0) {
            }
            fcntl(ends[1], F_SETFL, 0); // the program's standard output blocks as usual
            dup2(ends[1], STDOUT_FILENO);
            if (!OpenConsole()) {
                std::_Exit(3);
            }
            for (int i = 0; i < 100; ++i) {
                if (WriteConsoleText(L"a line nobody reads\n") != StatusOk) {
                    std::_Exit(4);
                }
            }
            fcntl(ends[0], F_SETFL, O_NONBLOCK);
            char chunk[512];
            while (read(ends[0], chunk, sizeof chunk) > 0) {
            }
            if (WriteConsoleText(L"Main loop terminated!\n") != StatusOk) {
                std::_Exit(5);
            }
            std::string after;
            for (ssize_t n = 0; (n = read(ends[0], chunk, sizeof chunk)) > 0;) {
                after.append(chunk, static_cast<size_t>(n));
            }
            std::_Exit(after == "\n[100 console lines dropped: the output was full]\n"
                                "Main loop terminated!\n"
                           ? 0
                           : 6);
        },
        ::testing::ExitedWithCode(0), "");
}

// Started with standard output closed: there is no console, and a descriptor opened later
// (as the X connection is) neither takes number 1 nor receives console text.
TEST(Console, ClosedStandardOutputMeansNoConsoleAndNoStrayWrites) {
    EXPECT_EXIT(
        {
            close(STDOUT_FILENO);
            if (OpenConsole()) {
                std::_Exit(2);
            }
            int connection[2];
            if (socketpair(AF_UNIX, SOCK_STREAM, 0, connection) != 0) {
                std::_Exit(3);
            }
            if (connection[0] == STDOUT_FILENO || connection[1] == STDOUT_FILENO) {
                std::_Exit(4);
            }
            WriteConsoleText(L"---> START OF DEBUG CONSOLE <---\n");
            std::printf("through the standard stream\n");
            std::fflush(stdout);
            char byte = 0;
            const ssize_t received = recv(connection[1], &byte, 1, MSG_DONTWAIT);
            const ssize_t sent = recv(connection[0], &byte, 1, MSG_DONTWAIT);
            std::_Exit(received < 0 && sent < 0 && errno == EAGAIN ? 0 : 5);
        },
        ::testing::ExitedWithCode(0), "");
}
} // namespace
