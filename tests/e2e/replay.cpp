// gtest before the X headers that the harness brings (X defines macros gtest uses as names).
#include <gtest/gtest.h>

#include "e2e/replay.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace {
constexpr int StartTimeoutMs = 60000;
// A replay draws every recorded frame at the machine's own pace: a long session on a busy
// machine (or under Wine) takes minutes.
constexpr int ReplayTimeoutMs = 240000;

// Returns false so that callers can write return Fail(problem, ...) in one step; a null problem
// only drops the text.
bool Fail(std::string* problem, const std::string& text) {
    if (problem != nullptr) {
        *problem = text;
    }
    return false;
}
} // namespace

// If a digit's state over the frames is 0,0,1,2,2,3,0, the result is "01230": only changes from
// the previous character are appended.
std::string ButtonStatesOf(const std::vector<DumpedFrame>& frames, size_t digit) {
    std::string states;
    for (const DumpedFrame& f : frames) {
        if (states.empty() || states.back() != f.buttons[digit]) {
            states += f.buttons[digit];
        }
    }
    return states;
}

// One line per frame, with fields in the order of DumpedFrame's members. buttons is read as a
// single whitespace-free token, and the nine cube coordinates come before cpu.
std::vector<DumpedFrame> ReadDumpedFrames(const std::string& path) {
    std::vector<DumpedFrame> frames;
    std::istringstream in(ReadFile(path));
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        DumpedFrame f;
        fields >> f.frame >> f.hash >> f.player[0] >> f.player[1] >> f.player[2] >> f.yaw >>
            f.pitch >> f.state >> f.buttons;
        for (double& coordinate : f.cubes) {
            fields >> coordinate;
        }
        fields >> f.cpu;
        // A short or non-numeric line fails the stream, and the whole result becomes empty.
        if (fields.fail()) {
            return {}; // a damaged dump is no dump
        }
        frames.push_back(f);
    }
    return frames;
}

bool ReadDumpedPicture(const std::string& path, DumpedPicture& picture) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
        return false;
    }
    // Asking libpng for RGB makes PNG_IMAGE_SIZE three bytes per pixel, which the packing loop
    // below relies on.
    image.format = PNG_FORMAT_RGB;
    std::vector<unsigned char> bytes(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr) == 0) {
        png_image_free(&image);
        return false;
    }
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    picture.pixels.resize(static_cast<size_t>(image.width) * image.height);
    for (size_t i = 0; i < picture.pixels.size(); ++i) {
        picture.pixels[i] = unsigned{bytes[i * 3]} << 16 | unsigned{bytes[i * 3 + 1]} << 8 |
                            unsigned{bytes[i * 3 + 2]};
    }
    return true;
}

size_t StatusLines(const VelmoraProcess& process) {
    const std::string log = ReadFile(process.stdoutPath);
    size_t count = 0;
    // The search resumes one past each hit, so every " (Y)" in the log counts once. Lines
    // rewritten after a carriage return are still in the file.
    for (size_t at = log.find(" (Y)"); at != std::string::npos; at = log.find(" (Y)", at + 1)) {
        ++count;
    }
    return count;
}

bool WaitStatusLines(const VelmoraProcess& process, size_t count) {
    // The target is relative to the lines already written, so earlier output does not satisfy the
    // wait.
    const size_t target = StatusLines(process) + count;
    for (const Deadline deadline = DeadlineIn(StartTimeoutMs); !Passed(deadline);) {
        if (StatusLines(process) >= target) {
            return true;
        }
        SleepMs(10);
    }
    // One last check after the deadline, so a line written during the final sleep still counts.
    return StatusLines(process) >= target;
}

// Status lines are rewritten in place: each one follows a carriage return.
std::string LastStatusLine(const std::string& log) {
    // end is the last ')' and start the last '\r' before it. The substring runs from after the
    // '\r' through the ')' inclusive, hence the length end - start.
    const size_t end = log.find_last_of(')');
    const size_t start = log.find_last_of('\r', end);
    if (end == std::string::npos || start == std::string::npos) {
        return "";
    }
    return log.substr(start + 1, end - start);
}

bool RecordSession(const XvfbServer& server, const std::string& config, const std::string& journal,
                   const std::function<void(VelmoraProcess&, Window)>& script,
                   std::string* problem) {
    VelmoraProcess process;
    // Set only while StartVelmora runs, so later starts from this test process go without it.
    setenv("VELMORA_RECORD", journal.c_str(), 1);
    const bool started = StartVelmora(process, &server, MakeWorkDir(config));
    unsetenv("VELMORA_RECORD");
    if (!started) {
        return Fail(problem, "the program could not be started");
    }
    const Window window = WaitForWindow(server.display, "Velmora", StartTimeoutMs);
    // The script starts after the first status line, once frames have run: input it sends then
    // lands in a later frame, so every recorded button starts up in the first one, however
    // slowly the program starts.
    if (window == 0 ||
        WaitForLog(process, "Entering main loop...\n", StartTimeoutMs).find("Entering main loop") ==
            std::string::npos ||
        !WaitStatusLines(process, 1)) {
        WaitForExit(process, 0);
        return Fail(problem, "the loop never started: " + ReadFile(process.stderrPath));
    }
    // The script drives the live window. Closing the window afterwards must end the program with
    // exit code 0 for the recording to count.
    script(process, window);
    RequestWindowClose(server.display, window);
    if (!WaitForExit(process, StartTimeoutMs) || process.exitCode != 0) {
        return Fail(problem,
                    "the recording did not end with exit code 0: " + ReadFile(process.stderrPath));
    }
    return true;
}

bool ReplayJournal(const XvfbServer& server, const std::string& journal, const std::string& folder,
                   const std::string& frameList, std::string* problem) {
    VelmoraProcess process;
    // The three variables are cleared right after the start, as in RecordSession.
    setenv("VELMORA_REPLAY", journal.c_str(), 1);
    setenv("VELMORA_DUMP", folder.c_str(), 1);
    setenv("VELMORA_DUMP_FRAMES", frameList.c_str(), 1);
    // The journal's config text is the one that counts.
    const bool started = StartVelmora(process, &server, MakeWorkDir(""));
    unsetenv("VELMORA_REPLAY");
    unsetenv("VELMORA_DUMP");
    unsetenv("VELMORA_DUMP_FRAMES");
    if (!started) {
        return Fail(problem, "the program could not be started");
    }
    // The replay ends by itself after its last frame; a journal the program cannot take
    // shows a box instead, which ends the wait at once.
    bool ended = false;
    // Polls every 20 ms. A message box means the journal was refused, so there is no need to wait
    // out the whole timeout.
    for (const Deadline deadline = DeadlineIn(ReplayTimeoutMs); !ended && !Passed(deadline);) {
        if (!RecordedMessageBoxes(process).empty()) {
            WaitForExit(process, 0);
            return Fail(problem, "the replay showed a box: " + ReadFile(process.stderrPath));
        }
        ended = ProcessEnded(process);
        if (!ended) {
            SleepMs(20);
        }
    }
    if (!ended) {
        WaitForExit(process, 0);
        return Fail(problem, "the replay did not end");
    }
    if (process.exitCode != 0) {
        return Fail(problem, "the replay ended with exit code " + std::to_string(process.exitCode) +
                                 ": " + ReadFile(process.stderrPath));
    }
    // A clean exit alone is not enough; the dump's frames.txt must also exist.
    if (!std::filesystem::exists(folder + "/frames.txt")) {
        return Fail(problem, "no frames.txt was written");
    }
    return true;
}

bool RecordedRunDumpsItsReplay(const XvfbServer& server, const std::string& config,
                               const std::string& folder,
                               const std::function<void(VelmoraProcess&, Window)>& script,
                               const std::string& frameList, std::string* problem) {
    const std::string journal = folder + "/session.vjl";
    const std::string recorded = folder + "/recorded";
    const std::string replayed = folder + "/replayed";
    // Set around RecordSession, so the live run dumps to folder/recorded while the replay dumps to
    // folder/replayed.
    setenv("VELMORA_DUMP", recorded.c_str(), 1);
    setenv("VELMORA_DUMP_FRAMES", frameList.c_str(), 1);
    const bool made = RecordSession(server, config, journal, script, problem);
    unsetenv("VELMORA_DUMP");
    unsetenv("VELMORA_DUMP_FRAMES");
    if (!made || !ReplayJournal(server, journal, replayed, frameList, problem)) {
        return false;
    }
    std::istringstream recordedLines(ReadFile(recorded + "/frames.txt"));
    std::istringstream replayedLines(ReadFile(replayed + "/frames.txt"));
    std::string a;
    std::string b;
    size_t lines = 0;
    for (;;) {
        const bool more = static_cast<bool>(std::getline(recordedLines, a));
        const bool moreReplayed = static_cast<bool>(std::getline(replayedLines, b));
        if (!more && !moreReplayed) {
            break;
        }
        ++lines;
        if (more != moreReplayed || a != b) {
            return Fail(problem, "line " + std::to_string(lines) + " of frames.txt: recorded \"" +
                                     (more ? a : "(none)") + "\", replayed \"" +
                                     (moreReplayed ? b : "(none)") + "\"");
        }
    }
    if (lines == 0) {
        return Fail(problem, "the recorded run dumped no frames");
    }
    // The pictures the recorded run saved, the last one as it ended, are the replay's.
    size_t pictures = 0;
    // Only the recorded run's pictures are listed; each must match the replay's file of the same
    // name byte for byte.
    for (const auto& entry : std::filesystem::directory_iterator(recorded)) {
        const std::string name = entry.path().filename().string();
        if (name.ends_with(".png")) {
            ++pictures;
            if (ReadFile(entry.path().string()) != ReadFile(replayed + "/" + name)) {
                return Fail(problem, name + " differs from the replay's");
            }
        }
    }
    // With "last" in the list, the line count is taken as the last frame's number, and that
    // frame's picture must exist.
    if (frameList.find("last") != std::string::npos &&
        !std::filesystem::exists(DumpedPicturePath(recorded, lines))) {
        return Fail(problem,
                    "the recorded run did not save its last frame, " + std::to_string(lines));
    }
    // An empty frame list asks for no pictures, so having none is then expected.
    if (pictures == 0 && !frameList.empty()) {
        return Fail(problem, "the recorded run saved no pictures");
    }
    std::printf("the recorded run and its replay dumped the same %zu frames and %zu pictures\n",
                lines, pictures);
    return true;
}

// Folder "out" and frame 12 give "out/frame-12.png".
std::string DumpedPicturePath(const std::string& folder, uint64_t frame) {
    return folder + "/frame-" + std::to_string(frame) + ".png";
}

const DumpedPicture& CachedDumpedPicture(DumpedPictures& cache, const std::string& folder,
                                         uint64_t frame, int width, int height) {
    // operator[] inserts an empty picture for a new frame; empty pixels mark a frame not yet read.
    // The map's nodes stay in place, so the returned reference survives later insertions.
    DumpedPicture& picture = cache[frame];
    if (picture.pixels.empty() && !ReadDumpedPicture(DumpedPicturePath(folder, frame), picture)) {
        ADD_FAILURE() << "frame " << frame << " was not saved";
        // The filler is cached, so its failure is reported only once per frame, and later calls
        // return it without reading again.
        picture.width = width;
        picture.height = height;
        picture.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height),
                              0xFF000000u);
    }
    return picture;
}
