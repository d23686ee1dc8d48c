/*
 * Runs a headless sway compositor for tests and talks to it through child processes. StartSway
 * writes a config into a fresh runtime folder, forks sway (as nobody when the test is root), polls
 * for its Wayland and IPC sockets, optionally waits for the XWayland display name, starts the
 * input helper and finally waits for the red background in a one-pixel screenshot. Clients such as
 * swaymsg and grim run through popen with the variables from SwayClientEnvironment, so the other
 * calls need a session StartSway has filled. StopSway tears things down in reverse and can be
 * called more than once.
 */
#include "e2e/sway_session.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
// The user a root test runs the compositor as.
constexpr uid_t NobodyId = 65534;
// One deadline built from this value covers the socket, XWayland and background waits together,
// not each of them.
constexpr int StartTimeoutMs = 30000;

// An absent or unreadable file gives an empty string, which the XWayland poll reads as not ready
// yet.
std::string ReadText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The sockets sway has made in its runtime folder: the Wayland display and the IPC socket.
void FindSockets(SwaySession& session) {
    // The error_code overloads make a missing folder end the loop instead of throwing.
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(session.runtimeDir, error)) {
        const std::string name = entry.path().filename().string();
        if (!entry.is_socket(error)) {
            continue;
        }
        // rfind at position 0 is a prefix test; the display keeps the bare socket name, while the
        // IPC socket keeps its full path.
        if (name.rfind("wayland-", 0) == 0) {
            session.display = name;
        } else if (name.rfind("sway-ipc.", 0) == 0) {
            session.ipcSocket = entry.path().string();
        }
    }
}

// Each embedded quote becomes close, escaped quote, reopen: it's becomes 'it'\''s'.
std::string ShellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

// The command's standard output, run with the session's environment.
std::string CommandOutput(const SwaySession& session, const std::string& command) {
    // Only the variables are quoted; the command goes in as given, so callers quote their own
    // arguments, and stderr is dropped so only stdout comes back.
    std::string line = "env";
    for (const std::string& variable : SwayClientEnvironment(session)) {
        line += " " + ShellQuoted(variable);
    }
    line += " " + command + " 2>/dev/null";
    // A failed popen returns the same empty string as a command that printed nothing.
    std::FILE* pipe = popen(line.c_str(), "r");
    if (pipe == nullptr) {
        return {};
    }
    std::string output;
    char buffer[65536];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        output.append(buffer, n);
    }
    pclose(pipe);
    return output;
}

// The number after "key": inside the first object named object at or after from.
int JsonNumber(const std::string& json, size_t from, const char* object, const char* key) {
    // A plain text search for "object":{ with no blanks, so callers must strip spaces first; -1
    // when the object or key is missing or the key lies past the object's first closing brace.
    const size_t start = json.find(std::string("\"") + object + "\":{", from);
    if (start == std::string::npos) {
        return -1;
    }
    const size_t end = json.find('}', start);
    const size_t at = json.find(std::string("\"") + key + "\":", start);
    if (at == std::string::npos || at > end) {
        return -1;
    }
    // Skips the quote, the key, the quote and the colon: for "width":640, strlen("width")+3 lands
    // on 640, and atoi stops at the following comma.
    return std::atoi(json.c_str() + at + std::strlen(key) + 3);
}

// Commands go to the helper's stdin, replies come from its stdout; the helper must first print
// "ready\n", and fgets waits for it with no timeout.
bool StartInputDevices(SwaySession& session) {
    int commands[2];
    int replies[2];
    if (pipe(commands) != 0 || pipe(replies) != 0) {
        return false;
    }
    const std::vector<std::string> environment = SwayClientEnvironment(session);
    const pid_t pid = fork();
    // The environment strings were copied before the fork and stay alive in the child until execl
    // replaces it, as putenv requires.
    if (pid == 0) {
        dup2(commands[0], STDIN_FILENO);
        dup2(replies[1], STDOUT_FILENO);
        close(commands[1]);
        close(replies[0]);
        for (const std::string& variable : environment) {
            putenv(const_cast<char*>(variable.c_str()));
        }
        execl(VELMORA_WAYLAND_INPUT, VELMORA_WAYLAND_INPUT, static_cast<char*>(nullptr));
        // If exec fails, the parent reads end of file instead of "ready\n" and reports the
        // failure.
        _exit(127);
    }
    // The parent drops the ends it does not use, so the helper's exit shows up as end of file on
    // the replies.
    close(commands[0]);
    close(replies[1]);
    session.inputPid = pid;
    session.inputCommands = fdopen(commands[1], "w");
    session.inputReplies = fdopen(replies[0], "r");
    char line[64] = {};
    const bool ready = session.inputReplies != nullptr &&
                       std::fgets(line, sizeof line, session.inputReplies) != nullptr &&
                       std::strcmp(line, "ready\n") == 0;
    if (!ready) {
        session.failure = "the virtual keyboard and pointer did not start";
    }
    return ready;
}
} // namespace

// DISPLAY is added only after XWayland has reported its name.
std::vector<std::string> SwayClientEnvironment(const SwaySession& session) {
    std::vector<std::string> environment = {"XDG_RUNTIME_DIR=" + session.runtimeDir,
                                            "WAYLAND_DISPLAY=" + session.display,
                                            "SWAYSOCK=" + session.ipcSocket};
    if (!session.xDisplay.empty()) {
        environment.push_back("DISPLAY=" + session.xDisplay);
    }
    return environment;
}

bool StartSway(SwaySession& session, int width, int height, bool xwayland) {
    // mkdtemp rewrites the XXXXXX in this buffer in place, which is why it is a writable array.
    char pattern[] = "/tmp/velmora-sway-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        session.failure = "no runtime folder";
        return false;
    }
    session.runtimeDir = pattern;
    // As root, sway runs as nobody, so the folder and config are handed to that user below.
    const bool root = geteuid() == 0;
    const std::string config = session.runtimeDir + "/config";
    // XWayland starts when its first client connects: a command of the session's own (run as
    // the compositor's user) lets the test's user in and writes the server's name.
    const std::string xReady = session.runtimeDir + "/x-display";
    // The headless output gets the asked size and a solid red background, which the last wait
    // checks; the XWayland command writes to a .new file and renames it, so the poll never reads
    // half a name.
    std::ofstream(config) << "output HEADLESS-1 mode " << width << "x" << height
                          << " position 0 0 bg #ff0000 solid_color\n"
                          << (xwayland
                                  ? "xwayland enable\n"
                                    "exec sh -c 'xhost +SI:localuser:$(id -un " +
                                        std::to_string(geteuid()) + ") >&2 && echo $DISPLAY > " +
                                        xReady + ".new && mv " + xReady + ".new " + xReady + "'\n"
                                  : "xwayland disable\n");
    const std::string logPath = session.runtimeDir + "/sway.log";
    // Both of sway's output streams go to this log, whose text ends up in every failure message.
    const int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (root && (chown(session.runtimeDir.c_str(), NobodyId, NobodyId) != 0 ||
                 chown(config.c_str(), NobodyId, NobodyId) != 0)) {
        session.failure = "the runtime folder cannot be handed to nobody";
        return false;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(log, STDOUT_FILENO);
        dup2(log, STDERR_FILENO);
        // Groups and group id are dropped before the user id, since once the user is nobody they
        // can no longer be changed; 126 marks this failure apart from a failed exec.
        if (root && (setgroups(0, nullptr) != 0 || setresgid(NobodyId, NobodyId, NobodyId) != 0 ||
                     setresuid(NobodyId, NobodyId, NobodyId) != 0)) {
            _exit(126);
        }
        // A headless backend, pixman rendering and no input devices let sway run without a screen;
        // the runner's own display variables are cleared so none reach sway.
        setenv("XDG_RUNTIME_DIR", session.runtimeDir.c_str(), 1);
        setenv("HOME", session.runtimeDir.c_str(), 1);
        setenv("WLR_BACKENDS", "headless", 1);
        setenv("WLR_RENDERER", "pixman", 1);
        setenv("WLR_LIBINPUT_NO_DEVICES", "1", 1);
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("DISPLAY");
        unsetenv("SWAYSOCK");
        execlp("sway", "sway", "-c", config.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    // The parent closes its copy of the log before checking the fork, so it is closed on both
    // paths.
    close(log);
    if (pid < 0) {
        session.failure = "cannot fork";
        return false;
    }
    session.pid = pid;
    // sway is up once both of its sockets exist; it may also give up first.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(StartTimeoutMs);
    // Polls every 20 ms; a reaped early exit sets pid to -1 so StopSway neither signals nor waits
    // on it.
    while (session.display.empty() || session.ipcSocket.empty()) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            session.pid = -1;
            session.failure = "sway exited: " + ReadText(logPath);
            return false;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            session.failure = "sway made no socket: " + ReadText(logPath);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        FindSockets(session);
    }
    while (xwayland && session.xDisplay.empty()) {
        if (std::chrono::steady_clock::now() > deadline) {
            session.failure = "XWayland did not start: " + ReadText(logPath);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // The file exists only after the rename; echo's trailing newline is removed.
        session.xDisplay = ReadText(xReady);
        if (!session.xDisplay.empty() && session.xDisplay.back() == '\n') {
            session.xDisplay.pop_back();
        }
    }
    // The helper gets its environment from SwayClientEnvironment, so it starts only after the
    // sockets and X name are known.
    if (!StartInputDevices(session)) {
        return false;
    }
    // The background is drawn by a client of its own: wait until it shows.
    while (std::chrono::steady_clock::now() < deadline) {
        // 0xFF0000 is pure red as TakeScreenshot packs a pixel.
        const Screenshot corner = TakeScreenshot(session, 0, 0, 1, 1);
        if (!corner.pixels.empty() && corner.pixels[0] == 0xFF0000u) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    session.failure = "the red background never showed";
    return false;
}

// The command stream is closed before the helper is reaped, so the helper's stdin reaches end of
// file; each field is reset so a second call does nothing.
void StopSway(SwaySession& session) {
    if (session.inputCommands != nullptr) {
        std::fclose(session.inputCommands);
        session.inputCommands = nullptr;
    }
    if (session.inputPid > 0) {
        waitpid(session.inputPid, nullptr, 0);
        session.inputPid = -1;
    }
    if (session.inputReplies != nullptr) {
        std::fclose(session.inputReplies);
        session.inputReplies = nullptr;
    }
    if (session.pid > 0) {
        // SIGTERM followed by a blocking wait, so sway is reaped before its folder is removed.
        kill(session.pid, SIGTERM);
        waitpid(session.pid, nullptr, 0);
        session.pid = -1;
    }
    if (!session.runtimeDir.empty()) {
        std::error_code ignored;
        fs::remove_all(session.runtimeDir, ignored);
        session.runtimeDir.clear();
    }
}

// Writes one line, flushes it, then blocks for one reply; only "done\n" counts as success, and
// without a helper nothing is sent.
bool SendWaylandInput(SwaySession& session, const std::string& command) {
    if (session.inputCommands == nullptr) {
        return false;
    }
    std::fprintf(session.inputCommands, "%s\n", command.c_str());
    std::fflush(session.inputCommands);
    char line[64] = {};
    return std::fgets(line, sizeof line, session.inputReplies) != nullptr &&
           std::strcmp(line, "done\n") == 0;
}

// -r asks swaymsg for raw JSON.
std::string SwayTree(const SwaySession& session) {
    return CommandOutput(session, "swaymsg -r -t get_tree");
}

namespace {
// The window of that title in one reading of the tree; found is false when it is not there.
SwayWindow FindSwayWindow(const SwaySession& session, const std::string& name) {
    // Without blanks the fields read the same however the JSON is spaced.
    std::string tree = SwayTree(session);
    // With blanks gone, JsonNumber's fixed patterns such as "rect":{ match.
    std::erase(tree, ' ');
    std::erase(tree, '\n');
    const size_t at = tree.find(name);
    // A node's type and rectangles come before its name, its children after.
    const size_t node = at != std::string::npos ? tree.rfind("{\"id\":", at) : std::string::npos;
    SwayWindow window;
    // A missing or zero window_rect width rejects the match as no window.
    if (node == std::string::npos || JsonNumber(tree, node, "window_rect", "width") <= 0) {
        return window;
    }
    window.found = true;
    // +6 skips {"id": to reach the number.
    window.id = std::atol(tree.c_str() + node + 6);
    // Floating only when the floating_con type lies between the node's start and its name.
    window.floating = tree.find("\"type\":\"floating_con\"", node) < at;
    // The sum of rect and window_rect gives the position: rect x 100 and window_rect x 2 give 102.
    window.x = JsonNumber(tree, node, "rect", "x") + JsonNumber(tree, node, "window_rect", "x");
    window.y = JsonNumber(tree, node, "rect", "y") + JsonNumber(tree, node, "window_rect", "y");
    window.width = JsonNumber(tree, node, "window_rect", "width");
    window.height = JsonNumber(tree, node, "window_rect", "height");
    // A window's node has no children, so the first shell after its name is its own.
    const std::string shellKey = "\"shell\":\"";
    const size_t shell = tree.find(shellKey, at);
    if (shell != std::string::npos) {
        const size_t start = shell + shellKey.size();
        window.shell = tree.substr(start, tree.find('"', start) - start);
    }
    // The node's rectangle leaves out its title bar, which is just above it.
    window.frameTop =
        JsonNumber(tree, node, "rect", "y") - JsonNumber(tree, node, "deco_rect", "height");
    return window;
}

// Every field but the id is compared.
bool SamePlace(const SwayWindow& a, const SwayWindow& b) {
    return a.found == b.found && a.floating == b.floating && a.x == b.x && a.y == b.y &&
           a.width == b.width && a.height == b.height && a.shell == b.shell &&
           a.frameTop == b.frameTop;
}
} // namespace

SwayWindow WaitForSwayWindow(const SwaySession& session, const char* title, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    const std::string name = std::string("\"name\":\"") + title + "\"";
    // The place is taken once two readings agree: the first ones after the window appears
    // may still be on their way to where the compositor puts it.
    SwayWindow previous;
    // The first reading is compared with an empty previous, so a window needs at least two
    // readings 50 ms apart; at the deadline found stays false.
    do {
        const SwayWindow window = FindSwayWindow(session, name);
        if (window.found && SamePlace(window, previous)) {
            return window;
        }
        previous = window;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (std::chrono::steady_clock::now() < deadline);
    return {};
}

// The region uses grim's x,y WxH form, and - sends the image to stdout.
Screenshot TakeScreenshot(const SwaySession& session, int x, int y, int width, int height) {
    const std::string region = std::to_string(x) + "," + std::to_string(y) + " " +
                               std::to_string(width) + "x" + std::to_string(height);
    const std::string ppm = CommandOutput(session, "grim -t ppm -g " + ShellQuoted(region) + " -");
    // P6, width, height, maximum 255, one blank, then the pixels.
    Screenshot shot;
    int maximum = 0;
    int headerEnd = 0;
    // %n stores the bytes read so far and is not counted in the result of 3; the maximum must be
    // 255 so each channel is one byte.
    if (std::sscanf(ppm.c_str(), "P6 %d %d %d%n", &shot.width, &shot.height, &maximum,
                    &headerEnd) != 3 ||
        maximum != 255) {
        return {};
    }
    // Skips the single blank that follows the maximum.
    const size_t start = static_cast<size_t>(headerEnd) + 1;
    const size_t count = static_cast<size_t>(shot.width) * static_cast<size_t>(shot.height);
    // Output too short for width×height×3 bytes gives an empty shot.
    if (ppm.size() < start + count * 3) {
        return {};
    }
    shot.pixels.resize(count);
    for (size_t i = 0; i < count; ++i) {
        const auto* rgb = reinterpret_cast<const unsigned char*>(ppm.data() + start + i * 3);
        // Packs the bytes as 0xRRGGBB: 255,0,0 becomes 0xFF0000.
        shot.pixels[i] = (unsigned{rgb[0]} << 16) | (unsigned{rgb[1]} << 8) | rgb[2];
    }
    return shot;
}
