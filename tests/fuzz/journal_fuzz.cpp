// libFuzzer target of the journal's reading and replay path. The input's first two bytes choose
// the program (0: one that reads what the journal holds; 1: one that strays from it in the
// frame the second byte names; 2: one whose window is closed in that frame); the rest is the
// journal file. The file is opened as VELMORA_REPLAY is (ReadJournalFile, the whole check, the
// header against its config text), and a journal that is taken is replayed by that program
// through the journal's platform boundary, where a program that stops fitting is found.
// Whatever the bytes: no fault, a journal refused exactly when the reader refuses it (or its
// header does not fit), and a replay that hands out the recorded values in their order, ends
// in the frame and with the exit code the journal and the program call for, and reports a
// divergence once, naming its frame.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/window.h"
#include "services/journal.h"
#include "services/journal_events.h"
#include "services/journal_reader.h"
#include "services/journal_state.h"
#include "services/settings.h"
#include "unit/fakes/fakes.h"
#include "unit/replay_program.h"

// The window's side of the queue: nothing but the quit message the window's procedure posts.
namespace {
bool QuitPosted = false;
int QuitCode = 0;
} // namespace

bool PeekWindowMessage(WindowMessage* message) {
    if (!QuitPosted) {
        return false;
    }
    QuitPosted = false;
    *message = WindowMessage{nullptr, WindowMessageQuit, static_cast<uintptr_t>(QuitCode), 0};
    return true;
}

void PostQuit(int exitCode) {
    QuitPosted = true;
    QuitCode = exitCode;
}

namespace {
void Check(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "journal replay broken: %s\n", what);
        std::abort();
    }
}

bool IsValue(JournalEventKind kind) {
    return kind != JournalFrame && kind != JournalEnd && kind != JournalClose &&
           kind != JournalFocus && kind != JournalQuit;
}

bool SameValue(const JournalEvent& a, const JournalEvent& b) {
    if (a.kind != b.kind) {
        return false;
    }
    switch (a.kind) {
    case JournalInputReport:
        return a.reportBytes == b.reportBytes &&
               std::equal(a.report, a.report + a.reportBytes, b.report);
    case JournalGamepad:
        return a.slot == b.slot && a.status == b.status &&
               (a.status != StatusOk ||
                (a.pad.packetNumber == b.pad.packetNumber && a.pad.buttons == b.pad.buttons &&
                 a.pad.leftTrigger == b.pad.leftTrigger &&
                 a.pad.rightTrigger == b.pad.rightTrigger && a.pad.thumbLX == b.pad.thumbLX &&
                 a.pad.thumbLY == b.pad.thumbLY && a.pad.thumbRX == b.pad.thumbRX &&
                 a.pad.thumbRY == b.pad.thumbRY));
    case JournalClock:
    case JournalTick:
        return a.values[0] == b.values[0];
    default: {
        // The values the reading has: three system times, two process times, one figure.
        const int count = a.kind == JournalSystemTimes ? 3 : a.kind == JournalProcessTimes ? 2 : 1;
        return a.ok == b.ok && (!a.ok || std::equal(a.values, a.values + count, b.values));
    }
    }
}

// The journal's values as a decode of its own gives them, and the frame in which each comes.
struct Recorded {
    std::vector<JournalEvent> values;
    std::vector<uint64_t> frames;
};

Recorded DecodeValues(const JournalContents& contents) {
    Recorded recorded;
    JournalDecoder in{contents.events, contents.eventsSize, 0};
    JournalReadings readings;
    JournalEvent event;
    uint64_t frame = 0;
    while (!in.AtEnd()) {
        Check(DecodeJournalEvent(in, readings, &event), "an accepted event that does not decode");
        if (event.kind == JournalFrame) {
            ++frame;
        } else if (IsValue(event.kind)) {
            recorded.values.push_back(event);
            recorded.frames.push_back(frame);
        }
    }
    Check(frame == contents.frames, "a frame count that lies");
    return recorded;
}

std::string FilePath() {
    return "/tmp/velmora-journal-fuzz-" + std::to_string(getpid()) + ".vjl";
}

std::string LastBox() {
    if (FakeMessageBox.shown.empty()) {
        return {};
    }
    const std::wstring& text = FakeMessageBox.shown.back().text;
    std::string narrow;
    for (const wchar_t c : text) {
        narrow += static_cast<char>(c < 0x80 ? c : '?');
    }
    return narrow;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) {
        return 0;
    }
    const uint8_t mode = data[0] % 3;
    const uint64_t chosenFrame = data[1];
    const uint8_t* file = data + 2;
    const size_t fileSize = size - 2;

    const std::string path = FilePath();
    if (std::FILE* out = std::fopen(path.c_str(), "wb")) {
        std::fwrite(file, 1, fileSize, out);
        std::fclose(out);
    }
    setenv("VELMORA_REPLAY", path.c_str(), 1);
    unsetenv("VELMORA_RECORD");
    Journal = JournalRecord{};
    ConfigFilePath = L"./config.ini";
    FakeMessageBox.shown.clear();
    QuitPosted = false;

    JournalContents contents;
    const JournalProblem problem = ParseJournal(file, fileSize, &contents);
    const int opened = OpenJournal();
    if (problem != JournalProblem::NoProblem) {
        Check(opened == ReplayRefusedExitCode, "a journal the reader refuses was replayed");
        Check(FakeMessageBox.shown.size() == 1, "a refused journal without its one box");
        CloseJournal();
        return 0;
    }
    if (opened != 0) {
        Check(opened == ReplayRefusedExitCode && FakeMessageBox.shown.size() == 1 &&
                  LastBox().find("window size") != std::string::npos,
              "a journal the reader takes was refused for something but its window");
        CloseJournal();
        return 0;
    }
    Check(FakeMessageBox.shown.empty(), "a box for a journal that was taken");
    const Recorded recorded = DecodeValues(contents);
    const uint64_t frames = contents.frames;
    const uint64_t strayFrame = mode == 1 ? chosenFrame : 0;
    const uint64_t closeFrame = mode == 2 ? chosenFrame : 0;
    const ReplayProgramRun run = RunReplayProgram(strayFrame, closeFrame, frames + 3);
    const int code = JournalExitCode(run.exitCode);

    // Whatever the program, the values handed out are the recorded ones, in their order.
    Check(run.values.size() <= recorded.values.size(), "more values than the journal holds");
    for (size_t i = 0; i < run.values.size(); ++i) {
        Check(SameValue(run.values[i], recorded.values[i]), "a value that was not recorded");
    }
    const int whole = contents.ended ? 0 : ReplayCutShortExitCode;
    // A stray reading in a frame with nothing left to read (the journal past its end) changes
    // nothing; in any other frame of the journal it ends the replay.
    // The values read before the stray one: those of the frames before, and the input
    // reports that begin its frame (taken in its message drain).
    size_t afterDrain = 0;
    while (afterDrain < recorded.values.size() &&
           (recorded.frames[afterDrain] < strayFrame ||
            (recorded.frames[afterDrain] == strayFrame &&
             recorded.values[afterDrain].kind == JournalInputReport))) {
        ++afterDrain;
    }
    const bool strays = strayFrame >= 1 && strayFrame <= frames &&
                        !(strayFrame == frames && afterDrain == recorded.values.size());
    if (strays) {
        Check(code == ReplayRefusedExitCode, "a replay that strayed did not fail");
        Check(FakeMessageBox.shown.size() == 1, "a divergence without its one box");
        Check(LastBox().find("it does not fit this program: in frame " +
                             std::to_string(strayFrame) + " ") != std::string::npos,
              "a divergence that names another frame");
        Check(run.frames == (strayFrame == frames ? frames : strayFrame + 1),
              "a replay that ran on past its divergence");
        Check(run.values.size() == afterDrain, "values handed out after the divergence");
    } else {
        Check(FakeMessageBox.shown.empty(), "a box for a replay that fits");
        if (closeFrame >= 1 && closeFrame < frames) {
            Check(code == ReplayEndedEarlyExitCode, "a closed replay that did not fail");
            Check(run.frames == closeFrame, "a closed replay that ran on");
        } else {
            Check(run.frames == frames, "a replay that did not end with its last frame");
            Check(run.exitCode == whole && code == whole, "a replay's exit code is wrong");
            Check(run.values.size() == recorded.values.size(), "values left unread");
        }
    }
    CloseJournal();
    return 0;
}
