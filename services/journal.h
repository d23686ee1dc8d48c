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

// Reads the environment and opens the journal; before the settings are loaded, since a
// replay reads the journal's config text. Returns 0, or the exit code after a journal that
// cannot be replayed has been reported.
int OpenJournal();
// After the settings: the window size goes into a recording's header.
void JournalSettingsLoaded(int32_t windowWidth, int32_t windowHeight);
// At the top of every loop iteration, before the message drain.
void JournalBeginFrame();
// The window procedure's messages: closing and focus changes are recorded.
void JournalWindowMessage(uint32_t message);
// Finishes a recording and removes a replay's config copy; once, after the entry returns.
void CloseJournal();

bool JournalReplaying();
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
