/*
 * End-to-end test support: starts a headless Xvfb server, then launches the game binary in a fresh
 * temporary work folder, in its own process group, with its output sent to files and a preloaded
 * recorder writing message boxes and presents to logs there. Tests then poll those logs, the X
 * window tree and window pixels until a steady-clock deadline, and drive the program through XTest
 * keys, pointer and wheel. StartXvfb must come before StartVelmora whenever the program needs a
 * display. Every folder made here is listed in CreatedWorkDirs and removed when the test program
 * exits.
 */
#include "e2e/e2e_harness.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <png.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
// Working folders made by this test program, removed when it ends.
struct WorkDirs {
    // Each folder made by mkdtemp in MakeWorkDir or MakeFailingZenityFolder.
    std::vector<std::string> paths;
    // remove_all with an error_code never throws, so a folder that is already gone does not stop
    // the others from being removed.
    ~WorkDirs() {
        for (const std::string& path : paths) {
            std::error_code ignored;
            fs::remove_all(path, ignored);
        }
    }
};
// A static object, so its destructor runs when the test program exits normally; forked children
// leave through _exit, which skips static destructors, so their copies never remove the folders.
WorkDirs CreatedWorkDirs;

// Xlib's default error handler ends the program on a protocol error; this one ignores it, for
// example when a window disappears while FindNamed walks the tree.
int IgnoreXErrors(Display*, XErrorEvent*) {
    return 0;
}

// VELMORA_BINARY overrides the path fixed at build time.
std::string VelmoraBinary() {
    const char* binary = std::getenv("VELMORA_BINARY");
    return binary != nullptr ? binary : VELMORA_DEFAULT_BINARY;
}

// Depth-first search from window: returns the first viewable window whose WM_NAME equals name
// exactly, or 0. Children are searched even when their parent does not match.
Window FindNamed(Display* display, Window window, const char* name) {
    // The name may be stored as STRING, UTF8_STRING or compound text; for the plain names
    // looked for here all three hold the same bytes.
    XWindowAttributes attributes;
    XTextProperty text{};
    if (XGetWindowAttributes(display, window, &attributes) != 0 &&
        attributes.map_state == IsViewable && XGetWMName(display, window, &text) != 0 &&
        text.value != nullptr) {
        // Exactly nitems bytes are compared, so a longer title that merely begins with name does
        // not match.
        const bool match =
            std::string(reinterpret_cast<const char*>(text.value), text.nitems) == name;
        XFree(text.value);
        if (match) {
            return window;
        }
    }
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count) != 0) {
        // Stops at the first child subtree that holds a match.
        for (unsigned i = 0; i < count && found == 0; ++i) {
            found = FindNamed(display, children[i], name);
        }
        if (children != nullptr) {
            XFree(children);
        }
    }
    return found;
}
} // namespace

std::string SourceDirectory() {
    const char* dir = std::getenv("VELMORA_SOURCE_DIR");
    return dir != nullptr ? dir : VELMORA_DEFAULT_SOURCE_DIR;
}

// Every process started afterwards inherits this variable, so call it before StartXvfb and
// StartVelmora.
void PinTestFonts() {
    setenv("FONTCONFIG_FILE", (SourceDirectory() + "/tests/fonts/fonts.conf").c_str(), 1);
}

// On the steady clock, so changes to the wall clock do not move the deadline.
Deadline DeadlineIn(int ms) {
    return {std::chrono::steady_clock::now() + std::chrono::milliseconds(ms)};
}

bool Passed(const Deadline& deadline) {
    return std::chrono::steady_clock::now() >= deadline.at;
}

void SleepMs(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Starts Xvfb with one screen of width x height at depth 24, TCP closed and XTEST enabled,
// followed by the extra options; -displayfd makes the server pick a free display and write its
// number to the pipe. With connect set, server.display holds an open connection. On any failure it
// returns false and leaves no server running.
bool StartXvfb(XvfbServer& server, int width, int height, const std::vector<std::string>& options,
               bool connect) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        return false;
    }
    // 800 and 600 give "800x600x24".
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    std::vector<std::string> arguments = {"Xvfb",      "-displayfd", std::to_string(pipeFds[1]),
                                          "-screen",   "0",          screen,
                                          "-nolisten", "tcp",        "+extension",
                                          "XTEST"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    const pid_t pid = fork();
    // Child: silences the server's output and runs Xvfb found through PATH; 127 is the exit code
    // for a failed exec.
    if (pid == 0) {
        close(pipeFds[0]);
        const int devNull = open("/dev/null", O_WRONLY);
        dup2(devNull, STDOUT_FILENO);
        dup2(devNull, STDERR_FILENO);
        execvp("Xvfb", argv.data());
        _exit(127);
    }
    // The parent must drop its write end, or the read below would never see end-of-file if Xvfb
    // exits without writing.
    close(pipeFds[1]);
    if (pid < 0) {
        close(pipeFds[0]);
        return false;
    }
    // Xvfb writes the display number it chose once it accepts connections.
    char text[32] = {};
    size_t used = 0;
    // Reads at most 31 bytes, so the zeroed buffer always stays terminated for strchr; stops at a
    // newline, end-of-file or an error.
    while (used + 1 < sizeof text) {
        const ssize_t n = read(pipeFds[0], text + used, sizeof text - 1 - used);
        if (n <= 0) {
            break;
        }
        used += static_cast<size_t>(n);
        if (std::strchr(text, '\n') != nullptr) {
            break;
        }
    }
    close(pipeFds[0]);
    // Nothing was written: Xvfb failed or ended, so it is stopped and reaped.
    if (used == 0) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        return false;
    }
    server.pid = pid;
    // atoi takes the leading digits: "99\n" gives 99.
    server.displayNumber = std::atoi(text);
    if (!connect) {
        return true;
    }
    // Process-wide, and set before the first connection.
    XSetErrorHandler(IgnoreXErrors);
    server.display = XOpenDisplay(DisplayName(server).c_str());
    if (server.display == nullptr) {
        // display is null here, so this only ends and reaps the server.
        StopXvfb(server);
        return false;
    }
    return true;
}

// Closes the connection before ending the server, then reaps it; a second call does nothing
// because display and pid are reset.
void StopXvfb(XvfbServer& server) {
    if (server.display != nullptr) {
        XCloseDisplay(server.display);
        server.display = nullptr;
    }
    if (server.pid > 0) {
        kill(server.pid, SIGTERM);
        waitpid(server.pid, nullptr, 0);
        server.pid = -1;
    }
}

// Display number 99 gives ":99".
std::string DisplayName(const XvfbServer& server) {
    return ":" + std::to_string(server.displayNumber);
}

// Creates a unique folder under /tmp holding config.ini with configText, plus a recursive copy of
// the source Shaders folder when asked and present. Returns the path, or an empty string if
// mkdtemp fails.
std::string MakeWorkDir(const std::string& configText, bool copyShaders) {
    // mkdtemp rewrites the X characters in place, so the pattern must be a writable array; the
    // returned pointer points into it and is copied into a string on return.
    char pattern[] = "/tmp/velmora-e2e-XXXXXX";
    const char* dir = mkdtemp(pattern);
    if (dir == nullptr) {
        return {};
    }
    CreatedWorkDirs.paths.push_back(dir);
    std::ofstream(std::string(dir) + "/config.ini") << configText;
    const fs::path shaders = fs::path(SourceDirectory()) / "Shaders";
    if (copyShaders && fs::exists(shaders)) {
        fs::copy(shaders, fs::path(dir) / "Shaders", fs::copy_options::recursive);
    }
    return dir;
}

std::string MakeFailingZenityFolder() {
    char pattern[] = "/tmp/velmora-zenity-XXXXXX";
    const char* dir = mkdtemp(pattern);
    if (dir == nullptr) {
        return {};
    }
    CreatedWorkDirs.paths.push_back(dir);
    const std::string script = std::string(dir) + "/zenity";
    std::ofstream(script) << "#!/bin/sh\n"
                          << ": > \"${0%/*}/called\"\n"
                          << "echo \"(zenity:$$): Gtk-WARNING **: cannot open display: \" >&2\n"
                          << "exit 1\n";
    // owner_all replaces every other permission with read, write and execute for the owner, so the
    // script can run.
    fs::permissions(script, fs::perms::owner_all);
    return dir;
}

// Forks the game in workDir with standard output and error sent to files there, then changes
// standard output by process.standardOutput. Closed leaves descriptor 1 closed; PipeWithoutReader
// gives a pipe with no reader, so a write ends the program by SIGPIPE; PipeNotRead gives a full
// pipe that this process keeps open without reading, so a write blocks. Returns true once fork
// succeeded; a failed exec shows up later as exit code 127.
bool StartVelmora(VelmoraProcess& process, const XvfbServer* server, const std::string& workDir) {
    process.workDir = workDir;
    process.stdoutPath = workDir + "/stdout.txt";
    process.stderrPath = workDir + "/stderr.txt";
    const std::string binary = VelmoraBinary();
    const std::string display = server != nullptr ? DisplayName(*server) : std::string();
    const StandardOutput output = process.standardOutput;
    int unread[2] = {-1, -1};
    // The pipe shrinks to 4096 bytes and is filled without blocking: eight writes of 512 fill it
    // and the ninth fails with EAGAIN. O_CLOEXEC keeps both ends out of the program except the one
    // copied onto standard output by dup2.
    if (output == StandardOutput::PipeNotRead) {
        if (pipe2(unread, O_CLOEXEC) != 0) {
            return false;
        }
        fcntl(unread[1], F_SETPIPE_SZ, 4096);
        fcntl(unread[1], F_SETFL, O_NONBLOCK);
        char fill[512];
        std::memset(fill, '#', sizeof fill);
        while (write(unread[1], fill, sizeof fill) > 0) {
        }
        fcntl(unread[1], F_SETFL, 0); // the program's standard output blocks as usual
    }
    const pid_t pid = fork();
    if (pid == 0) {
        // A group of its own, so that a test that gives up on the program ends the processes
        // it started too (a message box's child, Wine's).
        setpgid(0, 0);
        // A test that ends the program by a fault leaves no core file behind.
        const rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        // 126 marks a failed setup step in the child, 127 a failed exec.
        if (chdir(workDir.c_str()) != 0) {
            _exit(126);
        }
        const int out = open(process.stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(process.stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        if (output == StandardOutput::Closed) {
            close(STDOUT_FILENO);
        } else if (output == StandardOutput::PipeWithoutReader) {
            int ends[2];
            if (pipe(ends) != 0) {
                _exit(126);
            }
            close(ends[0]);
            dup2(ends[1], STDOUT_FILENO);
            close(ends[1]);
        } else if (output == StandardOutput::PipeNotRead) {
            dup2(unread[1], STDOUT_FILENO);
        }
        // An ignored signal stays ignored across exec, so a runner that ignores SIGPIPE would
        // otherwise pass that on.
        signal(SIGPIPE, SIG_DFL); // as a shell starts it
        if (display.empty()) {
            unsetenv("DISPLAY");
        } else {
            setenv("DISPLAY", display.c_str(), 1);
        }
        unsetenv("WAYLAND_DISPLAY");
        // Each entry is "NAME=value" and applies after DISPLAY, so it can override it; putenv
        // keeps the pointer, which stays valid in the child until exec copies the environment.
        for (const std::string& variable : process.environment) {
            putenv(const_cast<char*>(variable.c_str()));
        }
        // A launcher (Wine for the Windows build) runs the binary; the box recorder serves
        // only the native program.
        const char* launcher = std::getenv("VELMORA_LAUNCHER");
        // A launcher gets the binary as its only argument, and neither the preload nor the two log
        // variables are set on this path.
        if (launcher != nullptr && *launcher != '\0') {
            execl(launcher, launcher, binary.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        // RecordedMessageBoxes reads boxes.log and PresentedFrames reads presents.log from these
        // paths.
        setenv("LD_PRELOAD", VELMORA_BOX_RECORDER, 1);
        setenv("VELMORA_BOX_LOG", (workDir + "/boxes.log").c_str(), 1);
        setenv("VELMORA_PRESENT_LOG", (workDir + "/presents.log").c_str(), 1);
        execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    if (pid > 0) {
        setpgid(pid, pid); // also here, so that the group exists before this returns
    }
    // The parent keeps only the read end as outputReader; if it closed that end too, the program
    // would get SIGPIPE instead of blocking. When fork failed, the read end is closed and
    // outputReader is -1.
    if (output == StandardOutput::PipeNotRead) {
        close(unread[1]);
        process.outputReader = pid > 0 ? unread[0] : (close(unread[0]), -1);
    }
    process.pid = pid;
    return pid > 0;
}

// boxes.log holds texts each ended by '\0'; a trailing text without its terminator is left out, so
// "A\0B\0C" gives {"A", "B"}. A missing log gives no boxes.
std::vector<std::string> RecordedMessageBoxes(const VelmoraProcess& process) {
    const std::string log = ReadFile(process.workDir + "/boxes.log");
    std::vector<std::string> boxes;
    size_t start = 0;
    for (size_t end = log.find('\0'); end != std::string::npos; end = log.find('\0', start)) {
        boxes.push_back(log.substr(start, end - start));
        start = end + 1;
    }
    return boxes;
}

// One frame for each byte of presents.log; 0 while the file does not exist.
size_t PresentedFrames(const VelmoraProcess& process) {
    std::error_code error;
    const uintmax_t size = fs::file_size(process.workDir + "/presents.log", error);
    return error ? 0 : static_cast<size_t>(size);
}

// Reaps the program without blocking. When it has ended, exitCode is its exit status (or -1 if a
// signal ended it) and endSignal is that signal (or 0). pid then becomes -1, so later calls return
// true at once, as they do for a program never started.
bool ProcessEnded(VelmoraProcess& process) {
    int status = 0;
    if (process.pid > 0 && waitpid(process.pid, &status, WNOHANG) == process.pid) {
        process.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        process.endSignal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
        process.pid = -1;
    }
    return process.pid <= 0;
}

// Polls every 20 ms. On timeout it kills the whole process group (negative pid) and the program
// itself, reaps it and returns false, leaving exitCode and endSignal as they were.
bool WaitForExit(VelmoraProcess& process, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        if (ProcessEnded(process)) {
            return true;
        }
        SleepMs(20);
    }
    kill(-process.pid, SIGKILL);
    kill(process.pid, SIGKILL);
    waitpid(process.pid, nullptr, 0);
    process.pid = -1;
    return false;
}

// The whole file as raw bytes; a file that cannot be opened gives an empty string.
std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Rereads standard output every 20 ms until text appears or the deadline passes, and returns the
// last read, reading at least once even with a zero timeout.
std::string WaitForLog(const VelmoraProcess& process, const std::string& text, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::string log = ReadFile(process.stdoutPath);
    while (log.find(text) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        SleepMs(20);
        log = ReadFile(process.stdoutPath);
    }
    return log;
}

// Searches at least once, then every 50 ms; 0 on timeout.
Window WaitForWindow(Display* display, const char* name, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    do {
        const Window window = FindNamed(display, DefaultRootWindow(display), name);
        if (window != 0) {
            return window;
        }
        SleepMs(50);
    } while (std::chrono::steady_clock::now() < deadline);
    return 0;
}

// The window counts as drawn once any pixel on its middle row is non-black; if the image cannot be
// read, the row is empty and waiting goes on.
bool WaitUntilDrawn(Display* display, Window window, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    do {
        const WindowGeometry geometry = GetWindowGeometry(display, window);
        for (const unsigned pixel :
             ReadPixels(display, window, 0, geometry.height / 2, geometry.width, 1)) {
            if (pixel != 0) {
                return true;
            }
        }
        SleepMs(50);
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
}

// Returns a viewable window named "Error" once the recorder has logged at least count boxes; with
// several such windows it returns the first that FindNamed finds.
Window WaitForMessageBox(const VelmoraProcess& process, Display* display, size_t count,
                         int timeoutMs) {
    const Deadline deadline = DeadlineIn(timeoutMs);
    do {
        if (RecordedMessageBoxes(process).size() >= count) {
            const Window window = FindNamed(display, DefaultRootWindow(display), "Error");
            if (window != 0) {
                return window;
            }
        }
        SleepMs(20);
    } while (!Passed(deadline));
    return 0;
}

// Confirms boxes one at a time, each with its own full timeout, pressing Return in each. It
// returns how many were confirmed: with count 3 and no second box, 1.
size_t ConfirmMessageBoxes(const VelmoraProcess& process, Display* display, size_t count,
                           int timeoutMs) {
    for (size_t box = 1; box <= count; ++box) {
        const Window window = WaitForMessageBox(process, display, box, timeoutMs);
        if (window == 0) {
            return box - 1;
        }
        PressReturnIn(display, window);
    }
    return count;
}

bool WindowExists(Display* display, const char* name) {
    return FindNamed(display, DefaultRootWindow(display), name) != 0;
}

// The window origin in root coordinates, plus its size; if a call fails, the zero initial values
// are returned.
WindowGeometry GetWindowGeometry(Display* display, Window window) {
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, window, &attributes);
    int x = 0;
    int y = 0;
    Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    return {x, y, attributes.width, attributes.height};
}

// The property's raw bytes, or an empty string when it is absent.
std::string WindowTextProperty(Display* display, Window window, const char* property) {
    XTextProperty text{};
    const Atom atom = XInternAtom(display, property, False);
    if (XGetTextProperty(display, window, &text, atom) == 0 || text.value == nullptr) {
        return {};
    }
    std::string value(reinterpret_cast<const char*>(text.value), text.nitems);
    XFree(text.value);
    return value;
}

// The class part of WM_CLASS; both strings returned by Xlib are freed.
std::string WindowClassName(Display* display, Window window) {
    XClassHint hint{};
    if (XGetClassHint(display, window, &hint) == 0) {
        return {};
    }
    std::string name = hint.res_class != nullptr ? hint.res_class : "";
    XFree(hint.res_name);
    XFree(hint.res_class);
    return name;
}

// With an empty event mask, XSendEvent delivers the event to the client that created the window,
// which receives a WM_DELETE_WINDOW request as if from a window manager.
void RequestWindowClose(Display* display, Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}

// Focus is synced first so that the fake Return press and release go to this window.
void PressReturnIn(Display* display, Window window) {
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    XSync(display, False);
    const KeyCode code = XKeysymToKeycode(display, XK_Return);
    XTestFakeKeyEvent(display, code, True, 0);
    XTestFakeKeyEvent(display, code, False, 0);
    XSync(display, False);
}

// The pixel's low 24 bits; 0xFFFFFFFF, which no masked pixel can equal, means the image could not
// be read.
unsigned ReadPixel(Display* display, Window window, int x, int y) {
    XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr) {
        return 0xFFFFFFFFu;
    }
    const unsigned long pixel = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    return static_cast<unsigned>(pixel & 0xFFFFFFu);
}

// VELMORA_ARTIFACT_DIR overrides the default folder, which is created if needed, with errors
// ignored.
std::string ArtifactPath(const std::string& name) {
    const char* dir = std::getenv("VELMORA_ARTIFACT_DIR");
    const fs::path folder = dir != nullptr ? dir : VELMORA_DEFAULT_ARTIFACT_DIR;
    std::error_code ignored;
    fs::create_directories(folder, ignored);
    return (folder / name).string();
}

// Row-major, width * height values each masked to 24 bits; empty when XGetImage fails, for example
// for an area outside the window.
std::vector<unsigned> ReadPixels(Display* display, Window window, int x, int y, int width,
                                 int height) {
    XImage* image = XGetImage(display, window, x, y, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (image == nullptr) {
        return {};
    }
    std::vector<unsigned> pixels;
    pixels.reserve(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            pixels.push_back(static_cast<unsigned>(XGetPixel(image, column, row) & 0xFFFFFFu));
        }
    }
    XDestroyImage(image);
    return pixels;
}

// Writes an RGB PNG in which each pixel is the rounded average of a shrink x shrink block;
// leftover rows and columns are dropped, so 801 wide with shrink 2 gives 400 columns. Returns
// false when the window cannot be read or shrink is below 1.
bool SaveWindowPicture(Display* display, Window window, const std::string& path, int shrink) {
    const WindowGeometry geometry = GetWindowGeometry(display, window);
    const std::vector<unsigned> pixels =
        ReadPixels(display, window, 0, 0, geometry.width, geometry.height);
    if (pixels.empty() || shrink < 1) {
        return false;
    }
    const int width = geometry.width / shrink;
    const int height = geometry.height / shrink;
    const unsigned area = static_cast<unsigned>(shrink * shrink);
    std::vector<unsigned char> rgb;
    rgb.reserve(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            unsigned sum[3] = {};
            for (int dy = 0; dy < shrink; ++dy) {
                for (int dx = 0; dx < shrink; ++dx) {
                    const size_t at =
                        static_cast<size_t>(y * shrink + dy) * static_cast<size_t>(geometry.width) +
                        static_cast<size_t>(x * shrink + dx);
                    // Red is taken from bits 16 to 23, green from 8 to 15 and blue from 0 to 7.
                    sum[0] += (pixels[at] >> 16) & 0xFF;
                    sum[1] += (pixels[at] >> 8) & 0xFF;
                    sum[2] += pixels[at] & 0xFF;
                }
            }
            for (const unsigned channel : sum) {
                // Adding half the area rounds to nearest: a sum of 5 over area 4 gives (5 + 2) / 4
                // = 1.
                rgb.push_back(static_cast<unsigned char>((channel + area / 2) / area));
            }
        }
    }
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(width);
    png.height = static_cast<png_uint_32>(height);
    png.format = PNG_FORMAT_RGB;
    // A row stride of 0 tells libpng the rows are packed one after another.
    return png_image_write_to_file(&png, path.c_str(), 0, rgb.data(), 0, nullptr) != 0;
}

// The sync returns only after the server has processed the motion.
void MovePointerBy(Display* display, int dx, int dy) {
    XTestFakeRelativeMotionEvent(display, dx, dy, 0);
    XSync(display, False);
}

// XTestFakeMotionEvent takes screen coordinates, so the window point is first translated through
// the root window.
void MovePointerTo(Display* display, Window window, int x, int y) {
    int screenX = 0;
    int screenY = 0;
    Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &screenX, &screenY,
                          &child);
    XTestFakeMotionEvent(display, DefaultScreen(display), screenX, screenY, 0);
    XSync(display, False);
}

// Buttons 4 and 5 are the wheel's up and down; positive notches press 4, and 0 notches sends
// nothing.
void TurnWheel(Display* display, int notches) {
    const unsigned button = notches > 0 ? 4 : 5;
    for (int i = 0; i < (notches > 0 ? notches : -notches); ++i) {
        XTestFakeButtonEvent(display, button, True, 0);
        XTestFakeButtonEvent(display, button, False, 0);
    }
    XSync(display, False);
}

void PressPointerButton(Display* display, unsigned button, bool press) {
    XTestFakeButtonEvent(display, button, press ? True : False, 0);
    XSync(display, False);
}

// keysym is a name such as "Return" or "a"; an unknown name gives NoSymbol and keycode 0.
void SendKey(Display* display, const char* keysym, bool press) {
    const KeyCode code = XKeysymToKeycode(display, XStringToKeysym(keysym));
    XTestFakeKeyEvent(display, code, press ? True : False, 0);
    XSync(display, False);
}
