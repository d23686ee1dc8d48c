#pragma once
// The journal's file format: a header (magic, version, window size, the names of the build
// that wrote it, the config.ini text), then events, each a kind byte and a body of LEB128 varints.
// Signed values and differences are zigzag-coded, so the small steps between readings take a byte
// or two. docs/journal.md describes the format for readers of the file.
#include <cstddef>
#include <cstdint>

inline constexpr uint8_t JournalMagic[4] = {'V', 'J', 'N', 'L'};
// The format version the writer writes; a replay reads this one and every one down to
// JournalFirstVersion.
inline constexpr uint16_t JournalVersion = 2;
inline constexpr uint16_t JournalFirstVersion = 1;
// magic, version, flags (u16), window width and height (u32), config length (u32): the part of
// the header every format version has.
inline constexpr size_t JournalHeaderSize = 4 + 2 + 2 + 4 + 4 + 4;
// From version 2 on, the build's version and its platform follow, each a length byte (1 to
// this) and that many bytes of printable ASCII; then the config text.
inline constexpr size_t JournalNameCapacity = 63;
// The config text kept: what the profile reader reads of config.ini.
inline constexpr uint32_t JournalConfigCapacity = 1u << 20;
// The largest journal: a recording stops before its file would pass this (hours of busy frames
// at a thousand a second), and a larger file is refused by its size before anything of it is
// read into memory.
inline constexpr uint64_t JournalFileCapacity = 1ull << 30;

enum JournalEventKind : uint8_t {
    JournalFrame = 1,        // the next loop frame begins
    JournalClock = 2,        // process clock, ms: zigzag difference to the previous reading
    JournalTick = 3,         // tick count, ms: zigzag difference to the previous reading
    JournalSystemTimes = 4,  // ok byte; when ok, idle, kernel, user as zigzag differences
    JournalProcessTimes = 5, // ok byte; when ok, kernel, user as zigzag differences
    JournalWorkingSet = 6,   // ok byte; when ok, bytes as a zigzag difference
    JournalTotalMemory = 7,  // ok byte; when ok, bytes
    JournalInputReport = 8,  // byte count, then its 32-bit words zigzag-coded
    JournalGamepad = 9,      // slot, zigzag status; when 0, the state's fields
    JournalClose = 10,       // the window was asked to close
    JournalFocus = 11,       // 1: the window took the keyboard focus, 0: it lost it
    JournalQuit = 12,        // zigzag exit code: the quit message was taken
    JournalEnd = 13,         // frame count; the last event of a complete journal
};

// What this build writes in a header: its version ("0.5.0+<commit>") and its platform
// ("linux-x64", "windows-x64").
const char* JournalBuildVersion();
const char* JournalBuildPlatform();

// The largest encoded event: an input report of the largest size.
inline constexpr size_t JournalMaxEventSize = 64;

// Appends to a caller's byte buffer; never grows it.
struct JournalEncoder {
    uint8_t* data = nullptr;
    size_t size = 0;
    size_t capacity = 0;

    bool Room(size_t bytes) const { return capacity - size >= bytes; }
    void Byte(uint8_t value) { data[size++] = value; }
    void Varint(uint64_t value);
    void Signed(int64_t value) {
        Varint((static_cast<uint64_t>(value) << 1) ^ static_cast<uint64_t>(value >> 63));
    }
    void U16(uint16_t value);
    void U32(uint32_t value);
};

// Reads from a byte range; every read fails cleanly past the end or on an overlong varint.
struct JournalDecoder {
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t offset = 0;

    bool AtEnd() const { return offset == size; }
    bool Byte(uint8_t* value);
    bool Varint(uint64_t* value);
    bool Signed(int64_t* value);
    bool U16(uint16_t* value);
    bool U32(uint32_t* value);
};
