/*
 * Routes every platform reading through the single Journal record. OpenJournal runs first: it may
 * open a replay (read, parse, copy the journal's config text to a temporary file, check the window
 * size) and it may start a writer. While replaying, each reader takes the next decoded event if it
 * has the kind asked for, and a mismatch stops the replay through Diverge. Otherwise the live
 * platform call runs and its result is appended when recording. PeekReplayEvent keeps one event of
 * lookahead in Journal.next and Journal.haveNext, and TakeReplayEvent consumes it.
 * JournalBeginFrame consumes one frame marker per loop iteration, and CloseJournal reports and
 * cleans up.
 */
#include "services/journal.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/message_box.h"
#include "platform/process_stats.h"
#include "platform/temp_file.h"
#include "services/app_state.h"
#include "services/journal_reader.h"
#include "services/journal_state.h"
#include "services/journal_writer.h"
#include "services/settings.h"

// The one state shared by every function below: replay cursor and lookahead, frame counter, flags
// and exit code.
JournalRecord Journal;

namespace {
// Reads config.ini as the settings will: a regular file, its first megabyte.
std::vector<uint8_t> ReadConfigText() {
    std::vector<uint8_t> text;
    std::error_code error;
    // The error_code overload makes a missing file or a filesystem error give false instead of
    // throwing, so the text is empty.
    if (!std::filesystem::is_regular_file("config.ini", error)) {
        return text;
    }
    if (std::FILE* file = std::fopen("config.ini", "rb")) {
        // Sized to the capacity, then shrunk to the count fread returns, so a longer file is cut
        // at JournalConfigCapacity.
        text.resize(JournalConfigCapacity);
        text.resize(std::fread(text.data(), 1, text.size(), file));
        std::fclose(file);
    }
    return text;
}

// builds: a sentence naming the recording build and this one, for a journal that does not fit.
void ReportJournalProblem(const char* path, const std::wstring& problem,
                          const std::wstring& builds = L"") {
    // The path as it was given; bytes beyond ASCII are shown as '?'.
    std::wstring text = L"The journal \"";
    for (const char* c = path; *c != '\0'; ++c) {
        text += static_cast<unsigned char>(*c) < 0x80 ? static_cast<wchar_t>(*c) : L'?';
    }
    text += L"\" cannot be replayed: " + problem + L".";
    if (!builds.empty()) {
        text += L" " + builds;
    }
    ShowMessageBox(MainWindow, text.c_str(), L"Error");
}

// Kinds that no reader asks for; PeekReplayEvent passes over them, so they never cause a
// divergence.
bool IsInformational(JournalEventKind kind) {
    return kind == JournalClose || kind == JournalFocus || kind == JournalQuit;
}

} // namespace

// Returns a pointer into Journal.next, the buffered lookahead. It stays buffered until
// TakeReplayEvent or JournalBeginFrame clears haveNext, so repeated peeks give the same event.
// After Journal.ended is set, every call returns null.
const JournalEvent* PeekReplayEvent() {
    while (!Journal.ended) {
        // Nothing clears haveNext for a JournalEnd event, so once this end is made, every later
        // peek returns it again.
        if (!Journal.haveNext && Journal.cursor.AtEnd() && !Journal.contents.ended) {
            // A journal without its end ends after its last whole frame as if it had one.
            Journal.next = MakeJournalEvent(JournalEnd);
            Journal.next.values[0] = Journal.contents.frames;
            Journal.haveNext = true;
        }
        if (!Journal.haveNext) {
            if (!DecodeJournalEvent(Journal.cursor, Journal.readings, &Journal.next)) {
                Journal.ended = true; // cannot happen after the check at open
                return nullptr;
            }
            Journal.haveNext = true;
        }
        if (!IsInformational(Journal.next.kind)) {
            return &Journal.next;
        }
        // A replay being recorded gets these events here, since they never pass through
        // TakeReplayEvent.
        if (Journal.recording) {
            AppendJournalEvent(Journal.next);
        }
        Journal.haveNext = false;
    }
    return nullptr;
}

namespace {
// Text for the divergence message; kinds without a case, such as the informational ones, read as
// "an event".
const wchar_t* KindName(JournalEventKind kind) {
    switch (kind) {
    case JournalFrame:
        return L"the end of a frame";
    case JournalClock:
        return L"a clock reading";
    case JournalTick:
        return L"a tick count";
    case JournalSystemTimes:
        return L"the system's times";
    case JournalProcessTimes:
        return L"the process's times";
    case JournalWorkingSet:
        return L"the working set";
    case JournalTotalMemory:
        return L"the machine's memory";
    case JournalInputReport:
        return L"an input report";
    case JournalGamepad:
        return L"a controller state";
    case JournalEnd:
        return L"its end";
    default:
        return L"an event";
    }
}

// The program read something the journal does not hold at this point: it was made by a
// program that reads differently. The replay stops with an error; reads give nothing more.
void Diverge(JournalEventKind wanted, JournalEventKind found) {
    // With ended set, PeekReplayEvent returns null from now on, so every later read gets nothing.
    // The refused code makes JournalExitCode return 1 and keeps CloseJournal silent.
    Journal.ended = true;
    Journal.quitCode = ReplayRefusedExitCode;
    ReportJournalProblem(Journal.replayPath,
                         L"it does not fit this program: in frame " +
                             std::to_wstring(Journal.frame) + L" the program reads " +
                             KindName(wanted) + L" where the journal holds " + KindName(found),
                         JournalBuildsText(Journal.contents));
}

} // namespace

// Consumes the lookahead only when it has the requested kind. An end event stays buffered, so
// every later take also returns null. The returned pointer is Journal.next, which the next peek
// may decode over.
const JournalEvent* TakeReplayEvent(JournalEventKind kind) {
    const JournalEvent* event = PeekReplayEvent();
    if (event == nullptr) {
        return nullptr;
    }
    if (event->kind == JournalEnd) {
        // Past the last recorded frame: nothing more to give.
        return nullptr;
    }
    if (event->kind != kind) {
        Diverge(kind, event->kind);
        return nullptr;
    }
    Journal.haveNext = false;
    if (Journal.recording) {
        AppendJournalEvent(*event);
    }
    return event;
}

// Only for live readings. During a replay, the new journal gets its events from PeekReplayEvent
// and TakeReplayEvent instead.
void RecordJournalEvent(const JournalEvent& event) {
    if (Journal.recording && !Journal.replaying) {
        AppendJournalEvent(event);
    }
}

namespace {
// The header's window size is the one its config text gives; in full screen the desktop's,
// which only has to be a size.
bool WindowSizeFits(std::wstring* problem) {
    // For example, a header of 1280x720 with config text giving 1920x1080 is refused with both
    // sizes in the message. This runs after ConfigFilePath points at the journal's config copy.
    const uint32_t width = Journal.contents.windowWidth;
    const uint32_t height = Journal.contents.windowHeight;
    const std::wstring size = std::to_wstring(width) + L"x" + std::to_wstring(height);
    int32_t configWidth = 0;
    int32_t configHeight = 0;
    if (!ReadConfigWindowSize(&configWidth, &configHeight)) {
        // The full-screen branch: the size only has to be positive and fit a signed 32-bit value.
        // For example, 0x720 is refused.
        if (width == 0 || height == 0 || width > INT32_MAX || height > INT32_MAX) {
            *problem = L"its full-screen window size (" + size + L") is no window's size";
            return false;
        }
        return true;
    }
    if (width != static_cast<uint32_t>(configWidth) ||
        height != static_cast<uint32_t>(configHeight)) {
        *problem = L"its window size (" + size + L") is not the one its config.ini text gives (" +
                   std::to_wstring(configWidth) + L"x" + std::to_wstring(configHeight) + L")";
        return false;
    }
    return true;
}

// Each step runs only if the one before succeeded, and a failure reports and returns 1.
// Journal.replaying is set only at the end, so a refused journal leaves the run live. A config
// copy made before a failed window check is still removed by CloseJournal, since configCopy is
// non-empty.
int OpenReplay(const char* path, FileIdentity* identity) {
    Journal.replayPath = path;
    JournalProblem problem = ReadJournalFile(path, Journal.bytes, identity);
    if (problem != JournalProblem::NoProblem) {
        ReportJournalProblem(path, JournalProblemText(problem));
        return ReplayRefusedExitCode;
    }
    // A file that was read but is refused says which build made it and which reads it.
    problem = ParseJournal(Journal.bytes.data(), Journal.bytes.size(), &Journal.contents);
    if (problem != JournalProblem::NoProblem) {
        ReportJournalProblem(path, JournalProblemText(problem),
                             JournalBuildsText(Journal.contents));
        return ReplayRefusedExitCode;
    }
    if (!WriteTemporaryFile(Journal.contents.config, Journal.contents.configLength,
                            Journal.configCopy, 4096)) {
        ReportJournalProblem(path, L"its config.ini text cannot be put in a temporary file");
        return ReplayRefusedExitCode;
    }
    // Set before WindowSizeFits, so the settings read the journal's config text rather than the
    // local config.ini.
    ConfigFilePath = Journal.configCopy;
    if (std::wstring windowProblem; !WindowSizeFits(&windowProblem)) {
        ReportJournalProblem(path, windowProblem);
        return ReplayRefusedExitCode;
    }
    Journal.cursor = JournalDecoder{Journal.contents.events, Journal.contents.eventsSize, 0};
    // Starts as 0 or 2 depending on whether the journal has its end; Diverge can later replace it
    // with 1.
    Journal.quitCode = Journal.contents.ended ? 0 : ReplayCutShortExitCode;
    Journal.replaying = true;
    return 0;
}
} // namespace

int OpenJournal() {
    // An unset or empty variable means that mode is off.
    const char* replay = std::getenv("VELMORA_REPLAY");
    const char* record = std::getenv("VELMORA_RECORD");
    FileIdentity replayed;
    // The replay opens first, so a recording of it can take the journal's config text and origin.
    // A refused replay returns before any recording starts.
    if (replay != nullptr && replay[0] != '\0') {
        if (const int code = OpenReplay(replay, &replayed); code != 0) {
            return code;
        }
    }
    if (record != nullptr && record[0] != '\0') {
        // A replay that is recorded again keeps the config text it ran with, and the header's
        // format version and build names: it is a copy of the journal it replays.
        std::vector<uint8_t> config;
        JournalOrigin origin;
        if (Journal.replaying) {
            config.assign(Journal.contents.config,
                          Journal.contents.config + Journal.contents.configLength);
            origin = JournalOrigin{Journal.contents.version, Journal.contents.buildVersion,
                                   Journal.contents.buildPlatform};
        } else {
            // A live recording keeps the local config.ini text, and origin stays
            // default-constructed.
            config = ReadConfigText();
        }
        const JournalWriterStart start =
            StartJournalWriter(record, config.data(), static_cast<uint32_t>(config.size()),
                               Journal.replaying ? &replayed : nullptr, origin);
        if (start == JournalWriterStart::WouldReplace) {
            ReportJournalProblem(replay, L"VELMORA_RECORD names the same file, and recording "
                                         L"would replace it");
            return ReplayRefusedExitCode;
        }
        // Any result other than Started or WouldReplace leaves recording off without an error.
        Journal.recording = start == JournalWriterStart::Started;
    }
    return 0;
}

void JournalSettingsLoaded(int32_t windowWidth, int32_t windowHeight) {
    if (Journal.recording) {
        SetJournalWindowSize(windowWidth, windowHeight);
    }
}

void JournalBeginFrame() {
    // Counted with or without a journal, so JournalFrameNumber is 1 in the first frame.
    ++Journal.frame;
    if (Journal.recording) {
        BeginJournalWriterFrame();
    }
    if (!Journal.replaying || Journal.ended) {
        return;
    }
    const JournalEvent* event = PeekReplayEvent();
    // A frame marker is consumed. An end event is accepted because the replay is past its last
    // frame. A null event, after the replay has ended, is left alone.
    if (event != nullptr && event->kind == JournalFrame) {
        Journal.haveNext = false;
    } else if (event != nullptr && event->kind != JournalEnd) {
        Diverge(JournalFrame, event->kind);
    }
    // The last recorded frame takes the quit message in its drain, so the loop ends after it.
    if (Journal.frame >= Journal.contents.frames) {
        Journal.quitDue = true;
    }
}

int JournalExitCode(int programExitCode) {
    if (!Journal.replaying) {
        return programExitCode;
    }
    // A refusal outranks the program's own code, even one given by a quit message already taken.
    if (Journal.quitCode == ReplayRefusedExitCode) {
        return ReplayRefusedExitCode;
    }
    return Journal.endedEarly ? ReplayEndedEarlyExitCode : programExitCode;
}

void CloseJournal() {
    // Messages appear only for a replay that took its quit message and did not diverge.
    if (Journal.replaying && Journal.quitTaken && Journal.quitCode != ReplayRefusedExitCode) {
        const auto frame = static_cast<unsigned long long>(Journal.frame);
        if (Journal.endedEarly) {
            std::fprintf(stderr,
                         "Velmora: the replay of %s was ended at frame %llu of %llu: its window "
                         "was closed, by a user or a signal.\n",
                         Journal.replayPath, frame,
                         static_cast<unsigned long long>(Journal.contents.frames));
        } else if (!Journal.contents.ended) {
            std::fprintf(stderr,
                         "Velmora: the replay of %s ended at frame %llu, the last whole frame of "
                         "its journal: the recorded session ended abnormally (the journal has "
                         "no end).\n",
                         Journal.replayPath, frame);
        }
    }
    if (Journal.recording) {
        FinishJournalWriter();
        Journal.recording = false;
    }
    if (Journal.configCopy[0] != L'\0') {
        RemoveTemporaryFile(Journal.configCopy);
        // Cleared so a second call does not remove the file again.
        Journal.configCopy[0] = L'\0';
    }
}

bool JournalReplaying() {
    return Journal.replaying;
}

bool JournalRecording() {
    return Journal.recording;
}

uint64_t JournalReplayFrames() {
    return Journal.replaying ? Journal.contents.frames : 0;
}

uint64_t JournalFrameNumber() {
    return Journal.frame;
}

uint32_t JournalReadRawInputReport(RawInputHandle handle, void* data, uint32_t* size,
                                   uint32_t headerSize) {
    if (!Journal.replaying) {
        const uint32_t result = ReadRawInputReport(handle, data, size, headerSize);
        // Size queries (null data), failures, empty reads and reports over RawInputReportCapacity
        // are not recorded.
        if (data != nullptr && result != RawInputReadFailed && result > 0 &&
            result <= RawInputReportCapacity) {
            JournalEvent event = MakeJournalEvent(JournalInputReport);
            event.reportBytes = result;
            std::memcpy(event.report, data, result);
            RecordJournalEvent(event);
        }
        return result;
    }
    const JournalEvent* event = PeekReplayEvent();
    // A mismatched call fails without Diverge and leaves the event buffered.
    if (handle != ReplayHandle || event == nullptr || event->kind != JournalInputReport ||
        size == nullptr || headerSize != sizeof(RawInputHeader)) {
        return RawInputReadFailed;
    }
    // A size query leaves the event buffered, so the read that follows gets this same report.
    if (data == nullptr) {
        *size = event->reportBytes;
        return 0;
    }
    // A buffer that is too small gets the needed size and the event stays buffered for a retry.
    if (*size < event->reportBytes) {
        *size = event->reportBytes;
        return RawInputReadFailed;
    }
    const uint32_t bytes = event->reportBytes;
    std::memcpy(data, event->report, bytes);
    // Consumed only after the copy, since event points into the buffer that the next peek may
    // overwrite.
    TakeReplayEvent(JournalInputReport);
    return bytes;
}

Status JournalReadGamepadState(uint32_t userIndex, GamepadState* state) {
    if (!Journal.replaying) {
        const Status status = ReadGamepadState(userIndex, state);
        // The pad is zeroed unless the status is ok, matching the encoding, which writes pad
        // fields only for an ok status.
        if (state != nullptr && userIndex < GamepadSlotCount) {
            JournalEvent event = MakeJournalEvent(JournalGamepad);
            event.slot = userIndex;
            event.status = status;
            event.pad = status == StatusOk ? *state : GamepadState{};
            RecordJournalEvent(event);
        }
        return status;
    }
    if (state == nullptr) {
        return StatusInvalidArgument;
    }
    *state = GamepadState{};
    const JournalEvent* event = PeekReplayEvent();
    if (event != nullptr && event->kind == JournalGamepad && event->slot != userIndex) {
        // Another slot's state: the program polls in another order than the recording did.
        Diverge(JournalGamepad, JournalEnd);
        return GamepadNotConnected;
    }
    event = TakeReplayEvent(JournalGamepad);
    if (event == nullptr) {
        return GamepadNotConnected;
    }
    *state = event->pad;
    return event->status;
}

int32_t JournalProcessClockMs() {
    if (Journal.replaying) {
        // With no clock event (end reached or replay diverged), the last replayed reading repeats,
        // so time stands still.
        if (const JournalEvent* event = TakeReplayEvent(JournalClock)) {
            Journal.lastClock = event->values[0];
        }
        // values[0] holds the sign-extended reading, so a stored 2^64−5 becomes −5 again through
        // int64_t.
        return static_cast<int32_t>(static_cast<int64_t>(Journal.lastClock));
    }
    const int32_t reading = ProcessClockMs();
    JournalEvent event = MakeJournalEvent(JournalClock);
    // Sign-extended through int64_t, so −5 is stored as 2^64−5 and fits the 32-bit check on
    // decoding.
    event.values[0] = static_cast<uint64_t>(static_cast<int64_t>(reading));
    RecordJournalEvent(event);
    return reading;
}

uint64_t JournalTickCountMs() {
    if (Journal.replaying) {
        if (const JournalEvent* event = TakeReplayEvent(JournalTick)) {
            Journal.lastTick = event->values[0];
        }
        // As with the clock, the last replayed count repeats once no tick event is left.
        return Journal.lastTick;
    }
    const uint64_t reading = TickCountMs();
    JournalEvent event = MakeJournalEvent(JournalTick);
    event.values[0] = reading;
    RecordJournalEvent(event);
    return reading;
}

namespace {
// A reading of up to three values that can fail, live or replayed.
template <typename LiveRead>
bool JournalReading(JournalEventKind kind, uint64_t* outputs[], int count, LiveRead live) {
    // outputs points at the caller's variables; count is at most 3, the size of values. A failed
    // or missing replayed reading leaves the outputs untouched and returns false.
    if (Journal.replaying) {
        const JournalEvent* event = TakeReplayEvent(kind);
        if (event == nullptr || !event->ok) {
            return false;
        }
        for (int i = 0; i < count; ++i) {
            *outputs[i] = event->values[i];
        }
        return true;
    }
    JournalEvent event = MakeJournalEvent(kind);
    // The live call writes through the same pointers, and they are copied into the event only when
    // it succeeded.
    event.ok = live();
    for (int i = 0; event.ok && i < count; ++i) {
        event.values[i] = *outputs[i];
    }
    RecordJournalEvent(event);
    return event.ok;
}
} // namespace

// Each wrapper lists its outputs in the platform call's order, which fixes the order of values in
// the event.
bool JournalReadSystemTimes(uint64_t* idle, uint64_t* kernel, uint64_t* user) {
    uint64_t* outputs[] = {idle, kernel, user};
    return JournalReading(JournalSystemTimes, outputs, 3,
                          [&] { return ReadSystemTimes(idle, kernel, user); });
}

bool JournalReadProcessTimes(uint64_t* kernel, uint64_t* user) {
    uint64_t* outputs[] = {kernel, user};
    return JournalReading(JournalProcessTimes, outputs, 2,
                          [&] { return ReadProcessTimes(kernel, user); });
}

bool JournalReadProcessWorkingSet(uint64_t* bytes) {
    uint64_t* outputs[] = {bytes};
    return JournalReading(JournalWorkingSet, outputs, 1,
                          [&] { return ReadProcessWorkingSet(bytes); });
}

bool JournalReadTotalPhysicalMemory(uint64_t* bytes) {
    uint64_t* outputs[] = {bytes};
    return JournalReading(JournalTotalMemory, outputs, 1,
                          [&] { return ReadTotalPhysicalMemory(bytes); });
}
