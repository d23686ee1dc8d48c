#pragma once
// The journal at the platform boundary. Every value the system takes from the platform
// while it runs (clock readings, input reports, controller states, window messages that
// change what it does, process statistics) passes through these functions. With
// VELMORA_RECORD=FILE they are also written to a journal; with VELMORA_REPLAY=FILE they come
// from one instead of the live devices and clocks, frame for frame, and the run ends after
// the journal's last frame. With neither they are the platform's own calls.
#include <cstdint>

#include "platform/gamepad.h"
#include "platform/raw_input.h"
#include "platform/window.h"

// A replay's exit codes: 0 once every frame of the journal has been replayed, and
inline constexpr int ReplayRefusedExitCode = 1;    // the journal cannot be replayed, or stopped
                                                   // fitting the program part-way
inline constexpr int ReplayCutShortExitCode = 2;   // the journal has no end (its recorded session
                                                   // ended abnormally): every whole frame it
                                                   // holds was replayed
inline constexpr int ReplayEndedEarlyExitCode = 4; // the window was closed, or a signal ended
                                                   // the replay, before its last frame

// Reads the environment and opens the journal; before the settings are loaded, since a
// replay reads the journal's config text. Returns 0, or the exit code after a journal that
// cannot be replayed has been reported (also one that VELMORA_RECORD names too: recording
// would replace it).
int OpenJournal();
// After the settings: the window size goes into a recording's header.
void JournalSettingsLoaded(int32_t windowWidth, int32_t windowHeight);
// At the top of every loop iteration, before the message drain.
void JournalBeginFrame();
// The window procedure's messages: closing and focus changes are recorded.
void JournalWindowMessage(uint32_t message);
// The run's exit code, given the program's (its quit message's value): a replay that stopped
// fitting the program exits with ReplayRefusedExitCode also when that came in its last frame,
// after the quit message was taken, and one whose window was closed with
// ReplayEndedEarlyExitCode.
int JournalExitCode(int programExitCode);
// Finishes a recording and removes a replay's config copy; once, after the entry returns. A
// replay that ended before its journal's end, or at the end of a journal without one, says so
// in one line on standard error.
void CloseJournal();

bool JournalReplaying();
// A recording is under way (also the recording of a replay).
bool JournalRecording();
// The loop frame under way: 1 in the first frame, 0 during start-up.
uint64_t JournalFrameNumber();
// The loop frames of the replayed journal; 0 without a replay.
uint64_t JournalReplayFrames();

// The platform calls, through the journal.
bool JournalPeekMessage(WindowMessage* message);
uint32_t JournalReadRawInputReport(RawInputHandle handle, void* data, uint32_t* size,
                                   uint32_t headerSize);
Status JournalReadGamepadState(uint32_t userIndex, GamepadState* state);
int32_t JournalProcessClockMs();
uint64_t JournalTickCountMs();
bool JournalReadSystemTimes(uint64_t* idle, uint64_t* kernel, uint64_t* user);
bool JournalReadProcessTimes(uint64_t* kernel, uint64_t* user);
bool JournalReadProcessWorkingSet(uint64_t* bytes);
bool JournalReadTotalPhysicalMemory(uint64_t* bytes);
