#pragma once
// Writing a journal while the program runs. Events go into one of two buffers made at start;
// at the start of every frame the frames finished so far go to a worker thread, which writes
// them while the loop fills the other buffer, so the loop never allocates or waits on the disk.
// When the worker is still writing, the finished frames wait for the next frame's start.
//
// So a journal outlives its program: a process killed outright loses the frame under way and
// the frames the worker had not written yet (while the disk keeps up, at most the frame before
// it); a process ending on a fault or through exit() without the shutdown writes every
// finished frame first. Such a journal has no end event; a replay plays its finished frames.
//
// A recording that cannot go on (a failed write: a full disk, a file-size limit; a disk that
// did not keep up with both buffers; the largest size a journal can have) stops with one line
// on standard error, written by the worker; the program goes on, and the journal keeps what
// was written, without its end.
#include <cstdint>

#include "platform/file_access.h"
#include "services/journal_events.h"
#include "services/journal_format.h"

// What a header says about where a journal comes from: its format version and the names of
// the build that recorded it (none in version 1). A recording of a replay keeps those of the
// journal it replays, so that it is a copy of it.
struct JournalOrigin {
    uint16_t version = JournalVersion;
    const char* buildVersion = JournalBuildVersion();
    const char* buildPlatform = JournalBuildPlatform();
};

enum class JournalWriterStart : uint8_t {
    Started,
    Failed,      // the file cannot be made or written (one line on standard error says so)
    WouldReplace // it is the file given as `keep`; nothing was written to it
};

// Creates the file and writes the header's start. A file that exists and is `keep` (the
// journal being replayed, by whatever name) is left as it was.
JournalWriterStart StartJournalWriter(const char* path, const uint8_t* config,
                                      uint32_t configLength, const FileIdentity* keep = nullptr,
                                      const JournalOrigin& origin = JournalOrigin{});
// Fills in the window's size in the header.
void SetJournalWindowSize(int32_t width, int32_t height);
// Starts the next loop frame; the frames before it go to the worker.
void BeginJournalWriterFrame();
void AppendJournalEvent(const JournalEvent& event);
// Writes what is left and, unless the recording stopped early, the end event; closes the file.
void FinishJournalWriter();
bool JournalWriterActive();
