/*
 * Runs Xvfb for tests: StartXvfb forks and execs it with -displayfd, reads from a pipe the display
 * number Xvfb writes once it accepts clients, then stores the child's pid and that number and
 * points DISPLAY at it. StopXvfb terminates that child, reaps it and resets the record.
 */
#include "support/xvfb_display.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

bool StartXvfb(XvfbDisplay& display, int width, int height) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        return false;
    }
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    const std::string fd = std::to_string(pipeEnds[1]);
    const pid_t pid = fork();
    if (pid < 0) {
        return false;
    }
    if (pid == 0) {
        close(pipeEnds[0]);
        // Xvfb writes the display number it chose to the descriptor once it is ready.
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(),
               "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
        // Reached only when execlp fails; _exit ends the child without running the parent's copied
        // exit handlers.
        _exit(127);
    }
    // With the parent's write end closed, read sees end of file if Xvfb exits without writing a
    // number.
    close(pipeEnds[1]);
    char number[16] = {};
    size_t used = 0;
    while (used + 1 < sizeof number) {
        const ssize_t got = read(pipeEnds[0], number + used, sizeof number - 1 - used);
        if (got <= 0) {
            break;
        }
        used += static_cast<size_t>(got);
        if (number[used - 1] == '\n') {
            break;
        }
    }
    close(pipeEnds[0]);
    if (used == 0) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        return false;
    }
    display.pid = pid;
    display.number = std::atoi(number);
    const std::string name = ":" + std::to_string(display.number);
    setenv("DISPLAY", name.c_str(), 1);
    return true;
}

void StopXvfb(XvfbDisplay& display) {
    if (display.pid > 0) {
        kill(display.pid, SIGTERM);
        waitpid(display.pid, nullptr, 0);
    }
    display = XvfbDisplay{};
}
