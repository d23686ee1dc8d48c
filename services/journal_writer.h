#pragma once
// Writing a journal while the program runs. Events go into one of two buffers made at start;
// a worker thread writes a full buffer out while the loop fills the other, so the loop never
// allocates or waits on the disk. A failed write stops the recording with one line on
// standard error; the program goes on.
#include <cstdint>

#include "services/journal_events.h"

// Creates the file and writes the header's start; false (after the line on standard error)
// when it cannot be made.
bool StartJournalWriter(const char* path, const uint8_t* config, uint32_t configLength);
// Fills in the window's size in the header, which is still in the first buffer.
void SetJournalWindowSize(int32_t width, int32_t height);
// Starts the next loop frame; hands the filled buffer to the worker now and then.
void BeginJournalWriterFrame();
void AppendJournalEvent(const JournalEvent& event);
// Writes what is left and the end event, and closes the file.
void FinishJournalWriter();
bool JournalWriterActive();
