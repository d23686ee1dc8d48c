#pragma once
// End-to-end support: a virtual X server per test, the real build/velmora run on it in a
// working folder of its own, and the X-side views and actions a user has: finding windows,
// reading pixels, typing and moving the mouse through the X test extension, closing windows.
#include <X11/Xlib.h>

#include "e2e/test_paths.h"

#include <chrono>
#include <string>
#include <sys/types.h>
#include <vector>

struct XvfbServer {
    pid_t pid = -1;
    int displayNumber = -1;
    Display* display = nullptr;
};

// Starts Xvfb on a free display of the given screen size; false when it cannot start. The
// options go to the server after the harness's own; without connect the test keeps no
// connection of its own to it (display stays null).
bool StartXvfb(XvfbServer& server, int width = 1600, int height = 900,
               const std::vector<std::string>& options = {}, bool connect = true);
void StopXvfb(XvfbServer& server);
std::string DisplayName(const XvfbServer& server);

// Where the program's standard output goes.
enum class StandardOutput {
    File,              // stdoutPath
    Closed,            // started with descriptor 1 closed
    PipeWithoutReader, // a pipe whose reading end is already closed ("velmora | head -c 0")
    PipeNotRead,       // a pipe of one page, full of '#' when the program starts, whose
                       // reading end the test holds (outputReader) and reads only when it
                       // chooses ("velmora | sleep 100" once the pipe has filled)
};

struct VelmoraProcess {
    StandardOutput standardOutput = StandardOutput::File; // set before StartVelmora
    // "NAME=value" settings made last, over the display's (a Wayland session's, for one).
    std::vector<std::string> environment;
    pid_t pid = -1;
    std::string workDir;
    std::string stdoutPath;
    std::string stderrPath;
    int exitCode = -1;     // set by WaitForExit; -1 while running or when killed by a signal
    int endSignal = 0;     // the signal that ended it, once it has ended so
    int outputReader = -1; // PipeNotRead: the pipe's reading end, which the test closes
};

// A fresh working folder holding config.ini with the given text and, unless told otherwise,
// a copy of the source tree's Shaders folder; removed when the test program ends.
std::string MakeWorkDir(const std::string& configText, bool copyShaders = true);
// A folder (removed when the test program ends) holding an executable "zenity" that fails
// as the real one does without a display and leaves the file "called" beside itself: put the
// folder on PATH to test a machine where zenity is installed.
std::string MakeFailingZenityFolder();

// Starts the built program in workDir on the server's display (or with no display at all
// when server is null); standard output and error go to files in workDir, and the message
// boxes it shows are recorded there too. VELMORA_BINARY names another program to start, and
// VELMORA_LAUNCHER a program that starts it (given the binary as its argument; no boxes are
// recorded then).
bool StartVelmora(VelmoraProcess& process, const XvfbServer* server, const std::string& workDir);
// The message boxes the process has shown so far, as "title|text", in order.
std::vector<std::string> RecordedMessageBoxes(const VelmoraProcess& process);
// The frames the process has presented so far (counted as each is presented, so also after
// it was killed).
size_t PresentedFrames(const VelmoraProcess& process);
// True once the process has ended (its exit code then set); never waits.
bool ProcessEnded(VelmoraProcess& process);
// Waits for the process to end; false on timeout (the process is then killed).
bool WaitForExit(VelmoraProcess& process, int timeoutMs);
std::string ReadFile(const std::string& path);
// Waits until the process's standard output holds text, or timeoutMs passes; returns the output.
std::string WaitForLog(const VelmoraProcess& process, const std::string& text, int timeoutMs);

// The first viewable window whose name is exactly name, waiting up to timeoutMs; 0 if none.
Window WaitForWindow(Display* display, const char* name, int timeoutMs);
// Waits until the window shows a frame (anything but black along its middle row: the window is
// black before the loop's first frame, and every frame clears to a colour); false on timeout.
bool WaitUntilDrawn(Display* display, Window window, int timeoutMs);
// Waits until the process has recorded its count-th message box and an "Error" window is on
// the screen; that window, or 0 when timeoutMs passed first. A box is recorded when the program
// asks for it, which it does only once the box before it has been closed, so the window found
// is the count-th box's (it may have the closed one's window id: the X server hands a new
// client the ids of one that left).
Window WaitForMessageBox(const VelmoraProcess& process, Display* display, size_t count,
                         int timeoutMs);
// Confirms the process's first count message boxes with Return, each as it appears (waited for
// up to timeoutMs); how many were confirmed.
size_t ConfirmMessageBoxes(const VelmoraProcess& process, Display* display, size_t count,
                           int timeoutMs);
// True while a viewable window of that name exists.
bool WindowExists(Display* display, const char* name);

struct WindowGeometry {
    int x = 0; // position of the window's inside on the screen
    int y = 0;
    int width = 0;
    int height = 0;
};
WindowGeometry GetWindowGeometry(Display* display, Window window);
// The window's text property of the given name (for example "WM_NAME"); empty when unset.
std::string WindowTextProperty(Display* display, Window window, const char* property);
// The window class (res_class) from WM_CLASS.
std::string WindowClassName(Display* display, Window window);

// Asks the window to close the way a window manager's close box does (WM_DELETE_WINDOW).
void RequestWindowClose(Display* display, Window window);
// Presses and releases Return in the window (what a user does to confirm a message box).
void PressReturnIn(Display* display, Window window);
// The 0xRRGGBB colour of a pixel of the window.
unsigned ReadPixel(Display* display, Window window, int x, int y);
// The 0xRRGGBB colours of a rectangle of the window, row after row; empty when unreadable.
std::vector<unsigned> ReadPixels(Display* display, Window window, int x, int y, int width,
                                 int height);
// Saves the window's picture as a PNG file, shrink times smaller in each direction (each
// block of shrink x shrink pixels averaged); false when it cannot be read or written.
bool SaveWindowPicture(Display* display, Window window, const std::string& path, int shrink = 1);
// Moves the pointer by a relative amount through the X test extension.
void MovePointerBy(Display* display, int dx, int dy);
// Moves the pointer to a point of the window through the X test extension.
void MovePointerTo(Display* display, Window window, int x, int y);
// Turns the wheel by notches (positive away from the user) through the X test extension.
void TurnWheel(Display* display, int notches);
// Presses or releases a pointer button (1 left, 2 middle, 3 right) through the X test extension.
void PressPointerButton(Display* display, unsigned button, bool press);
// Presses or releases a key given by its X key symbol name ("w", "Escape", "Shift_L").
void SendKey(Display* display, const char* keysym, bool press);

// A time a wait gives up at, on the steady clock: every wait of the tests is bounded by one.
struct Deadline {
    std::chrono::steady_clock::time_point at;
};
Deadline DeadlineIn(int ms);
bool Passed(const Deadline& deadline);

// Sleeps for a number of milliseconds.
void SleepMs(int ms);
