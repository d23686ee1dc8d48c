#pragma once
// Frame-exact end-to-end runs: a session is recorded once (live, or kept in tests/data), then
// replayed by the real program, which writes what each frame held to frames.txt and saves the
// listed frames as pictures read back from the device before they were presented.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "e2e/e2e_harness.h"

// One line of frames.txt.
struct DumpedFrame {
    uint64_t frame = 0;
    std::string hash;
    double player[3] = {};
    double yaw = 0.0;
    double pitch = 0.0;
    std::string state; // "running" or "paused"
    std::string buttons;
    double cubes[9] = {}; // the high, low and middle cube's x, y and z
    int cpu = 0;          // the CPU graph's newest sample
};
std::vector<DumpedFrame> ReadDumpedFrames(const std::string& path);
// The states a digit of DumpedFrame::buttons went through, in order, without repeats ("01230").
std::string ButtonStatesOf(const std::vector<DumpedFrame>& frames, size_t digit);

// Where a tracked button's state stands in DumpedFrame::buttons (digits of ButtonState:
// 0 up, 1 pressed, 2 held, 3 released).
constexpr size_t ForwardKeyDigit = 10; // the keyboard's keys come first, kForward the 11th
constexpr size_t LeftMouseDigit = 17;  // then the mouse's left, middle and right

// A picture the program saved; pixels are 0xRRGGBB, row after row from the top.
struct DumpedPicture {
    int width = 0;
    int height = 0;
    std::vector<unsigned> pixels;
    unsigned At(int x, int y) const {
        return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    }
};
// False when the file is missing or not a picture.
bool ReadDumpedPicture(const std::string& path, DumpedPicture& picture);

// Records a live session: starts the program with the given config.ini text (which sets
// Debug=1) recording to journal, waits for its loop's first status line, runs script (which
// drives the window through the X test extension), then closes the window; false (with the
// reason in *problem) when any step fails.
bool RecordSession(const XvfbServer& server, const std::string& config, const std::string& journal,
                   const std::function<void(VelmoraProcess&, Window)>& script,
                   std::string* problem);

// Replays a journal on the server with the frame dump going to folder, the frames listed in
// frameList ("12 40 last") saved as pictures; false (with the reason) unless it ends with
// exit code 0 having written frames.txt.
bool ReplayJournal(const XvfbServer& server, const std::string& journal, const std::string& folder,
                   const std::string& frameList, std::string* problem);
// Records a session (as RecordSession does) with the frame dump running, then replays its
// journal with the dump, the frames listed in frameList saved by both; false (with the first
// difference in *problem) unless the recorded run's frames.txt equals the replay's line for
// line and each picture both saved is the same file. The dumps go to folder/recorded and
// folder/replayed, the journal to folder/session.vjl.
bool RecordedRunDumpsItsReplay(const XvfbServer& server, const std::string& config,
                               const std::string& folder,
                               const std::function<void(VelmoraProcess&, Window)>& script,
                               const std::string& frameList, std::string* problem);
// The picture of a frame that ReplayJournal saved in folder.
std::string DumpedPicturePath(const std::string& folder, uint64_t frame);
// The saved picture of a frame, read once into cache. A frame that was not saved is a test
// failure and reads as a width x height picture of a colour no frame has (0xFF000000), so the
// checks on it fail too instead of reading past an empty picture.
using DumpedPictures = std::map<uint64_t, DumpedPicture>;
const DumpedPicture& CachedDumpedPicture(DumpedPictures& cache, const std::string& folder,
                                         uint64_t frame, int width, int height);

// The number of status lines (one each 50 ms of frame time with Debug=1) a process has written.
size_t StatusLines(const VelmoraProcess& process);
// Waits until the process has written count more status lines: frames have passed.
bool WaitStatusLines(const VelmoraProcess& process, size_t count);
// The last status line of a log, "X (X) Y (Y)" with the mouse's totals; empty when none.
std::string LastStatusLine(const std::string& log);
