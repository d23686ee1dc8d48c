#pragma once
// Reading a journal: the file into memory, then a check of the whole of it (header, every
// event, the frame count), so that a replay starts only on a journal it can finish.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/file_access.h"
#include "services/journal_format.h"

enum class JournalProblem : uint8_t {
    NoProblem,
    Missing,       // the file cannot be opened
    NotAFile,      // a folder, a FIFO, a device
    TooLarge,      // larger than a journal can be
    ReadFailed,    // reading stopped early
    BadMagic,      // not a journal
    BadVersion,    // a journal of another format version
    BadFlags,      // header flags this format does not have
    BadBuildName,  // the build's version or platform in the header is not a name
    Truncated,     // ends inside the header or before its first whole frame
    BadConfig,     // the config text claims more than the file holds
    BadEvent,      // an event of an unknown kind or with a body that does not decode
    BadFrameCount, // the end event's frame count disagrees with the frames present
    TrailingBytes, // bytes after the end event
};

// A checked journal; the pointers point into the bytes it was parsed from.
//
// A journal without its end event (its program was killed, crashed, or its recording stopped)
// is taken with the frames it holds whole: those followed by the next frame's event. Its events
// then run to the frame event of the first frame it does not hold whole, excluded.
struct JournalContents {
    uint16_t version = 0; // the format version
    // The recording build's version and platform, from a header of version 2 on (also one of
    // a later version, which keeps them where version 2 has them); empty otherwise.
    char buildVersion[JournalNameCapacity + 1] = {};
    char buildPlatform[JournalNameCapacity + 1] = {};
    uint32_t windowWidth = 0;
    uint32_t windowHeight = 0;
    const uint8_t* config = nullptr;
    uint32_t configLength = 0;
    const uint8_t* events = nullptr; // from the first event to the end event, included
    size_t eventsSize = 0;
    uint64_t frames = 0;        // loop frames recorded whole
    bool ended = false;         // the journal has its end event
    uint64_t problemOffset = 0; // where the problem was found, in bytes from the start
};

// Checks a journal held in memory.
JournalProblem ParseJournal(const uint8_t* data, size_t size, JournalContents* contents);
// Reads a journal file whole; only a regular file of at most JournalFileCapacity bytes (by its
// size, before anything is read) is taken, so a FIFO cannot block and a device or a huge file
// cannot fill memory. The file's identity goes to *identity when it is given.
JournalProblem ReadJournalFile(const char* path, std::vector<uint8_t>& bytes,
                               FileIdentity* identity = nullptr);
// A sentence for a problem, for the user.
const wchar_t* JournalProblemText(JournalProblem problem);
// A sentence naming the build that recorded a journal, as far as its header names it, and this
// build: "It was recorded by Velmora 0.5.0+0123456789ab on linux-x64; this is Velmora ... on
// windows-x64."
std::wstring JournalBuildsText(const JournalContents& contents);
