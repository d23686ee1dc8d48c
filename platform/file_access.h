#pragma once
// Regular files read and written by offset through a handle, with the identity of the file
// itself (so that two names of one file are known to be one). A write names its offset, so
// writing the same bytes twice leaves the file as writing them once: a fault handler can write
// what a worker thread may already have written.
#include <cstddef>
#include <cstdint>

using FileHandle = intptr_t;
inline constexpr FileHandle NoFile = -1;

// The file itself, whatever name reached it: the device (volume) and the file's number on it.
struct FileIdentity {
    uint64_t device = 0;
    uint64_t index = 0;
    bool operator==(const FileIdentity&) const = default;
};

enum class FileProblem : uint8_t {
    NoProblem,
    Missing,  // cannot be opened (no such file, no permission)
    NotAFile, // a folder, a FIFO, a device or a socket
    Full,     // no room: the disk is full, or the process's file-size limit is reached
    Failed,   // any other failure
};

// Opens an existing regular file to read, without waiting for a writer (a FIFO is refused at
// once), and gives its size and identity as the open found them.
FileProblem OpenFileToRead(const char* path, FileHandle* file, uint64_t* size,
                           FileIdentity* identity);
// Reads up to size bytes at offset; returns the bytes read (fewer only at the file's end or on
// a failure).
size_t ReadFileAt(FileHandle file, uint64_t offset, void* data, size_t size);

// Opens a regular file to write, made when it is missing; a file that exists keeps its bytes
// until TruncateFile. Anything but a regular file is refused without waiting (NotAFile). From
// the first call on, a write past the process's file-size limit fails (Full) instead of ending
// the process with a signal.
FileProblem OpenFileToWrite(const char* path, FileHandle* file, FileIdentity* identity);
bool TruncateFile(FileHandle file, uint64_t size);
// Writes all bytes at offset. Safe in a signal handler: no allocation, no lock.
FileProblem WriteFileAt(FileHandle file, uint64_t offset, const void* data, size_t size);
// False when the system reported a failure of earlier writes at the close.
bool CloseFile(FileHandle file);
