#pragma once
// The journal's own record, shared by its files; the rest of the system uses journal.h.
#include <cstdint>
#include <vector>

#include "platform/raw_input.h"
#include "services/journal_events.h"
#include "services/journal_reader.h"

// The handle of a replayed input message; the report itself is the journal's next event.
constexpr RawInputHandle ReplayHandle = -2;

struct JournalRecord {
    bool recording = false;
    bool replaying = false;
    bool ended = false; // the replay has passed its end or stopped fitting the program
    const char* replayPath = "";
    std::vector<uint8_t> bytes; // the whole replayed journal
    JournalContents contents;
    JournalDecoder cursor;
    JournalReadings readings;
    JournalEvent next; // the next event, once decoded
    bool haveNext = false;
    uint64_t frame = 0;
    uint64_t lastClock = 0;
    uint64_t lastTick = 0;
    wchar_t configCopy[4096] = {}; // the replay's config text as a file; empty when none
    bool quitDue = false;          // the last recorded frame has begun
    bool quitTaken = false;        // the replay's quit message has been handed out
    int quitCode = 0;              // the replay's exit code (see journal.h)
    bool endedEarly = false;       // a quit message of the window's came first
};

extern JournalRecord Journal;

// The replay's next event that the program reads, past the events it only notes (which a
// replay that is also recorded passes on to its own journal); null once the replay ended.
const JournalEvent* PeekReplayEvent();
// Takes the replay's next event, which must be of the kind the program reads (otherwise the
// replay stops with an error); null past the end, where the program reads nothing new.
const JournalEvent* TakeReplayEvent(JournalEventKind kind);
// Adds a live reading to the recording, if one is made.
void RecordJournalEvent(const JournalEvent& event);
