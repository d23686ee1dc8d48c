// Files through CreateFileA (the path in the process's code page, as the C library's fopen
// takes it), positioned reads and writes through OVERLAPPED offsets, and the identity from
// GetFileInformationByHandle: the volume's serial number and the file index.
#include "platform/file_access.h"

#include <windows.h>

namespace {
HANDLE Handle(FileHandle file) {
    return reinterpret_cast<HANDLE>(file);
}

// Shared by both opens: keeps the handle only for a disk file that is not a folder, closing it
// otherwise, and fills size and identity only where the caller asked. A pipe or device gives
// NotAFile, and a failed query gives Failed.
FileProblem Opened(HANDLE handle, FileHandle* file, uint64_t* size, FileIdentity* identity) {
    BY_HANDLE_FILE_INFORMATION info{};
    FileProblem problem = FileProblem::NoProblem;
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        problem = FileProblem::NotAFile;
    } else if (GetFileInformationByHandle(handle, &info) == 0) {
        problem = FileProblem::Failed;
    } else if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        problem = FileProblem::NotAFile;
    }
    if (problem != FileProblem::NoProblem) {
        CloseHandle(handle);
        return problem;
    }
    if (size != nullptr) {
        *size = (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    }
    if (identity != nullptr) {
        *identity =
            FileIdentity{info.dwVolumeSerialNumber,
                         (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
    }
    *file = reinterpret_cast<FileHandle>(handle);
    return FileProblem::NoProblem;
}

// The offset travels in the OVERLAPPED record, so each call names its own position instead of
// using the handle's file pointer; for example 5 GiB becomes OffsetHigh 1 and Offset 1073741824.
OVERLAPPED At(uint64_t offset) {
    OVERLAPPED overlapped{};
    overlapped.Offset = static_cast<DWORD>(offset);
    overlapped.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return overlapped;
}

// The largest piece one call moves.
constexpr size_t Piece = 1u << 30;
} // namespace

FileProblem OpenFileToRead(const char* path, FileHandle* file, uint64_t* size,
                           FileIdentity* identity) {
    *file = NoFile;
    // Backup semantics let a folder open, so that it is refused as a folder.
    const HANDLE handle =
        CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    // Any open failure, refused access included, reads as Missing.
    if (handle == INVALID_HANDLE_VALUE) {
        return FileProblem::Missing;
    }
    return Opened(handle, file, size, identity);
}

// Returns the number of bytes read; fewer than size means the end of the file or a failed call,
// which are not told apart.
size_t ReadFileAt(FileHandle file, uint64_t offset, void* data, size_t size) {
    size_t done = 0;
    while (done < size) {
        OVERLAPPED overlapped = At(offset + done);
        DWORD read = 0;
        // One call takes a DWORD count, so the data moves in pieces of at most Piece bytes: 3.5
        // GiB goes as 1, 1, 1 and 0.5 GiB.
        const auto piece = static_cast<DWORD>(size - done < Piece ? size - done : Piece);
        if (ReadFile(Handle(file), static_cast<char*>(data) + done, piece, &read, &overlapped) ==
                0 ||
            read == 0) {
            // A read of zero bytes is the end of the file; without this check the loop would never
            // end.
            break;
        }
        done += read;
    }
    return done;
}

FileProblem OpenFileToWrite(const char* path, FileHandle* file, FileIdentity* identity) {
    *file = NoFile;
    const DWORD attributes = GetFileAttributesA(path);
    // A folder is refused before the open, so that it reads as NotAFile and not as a failed open.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return FileProblem::NotAFile;
    }
    // OPEN_ALWAYS creates the file when it is absent and keeps the contents of an existing one;
    // TruncateFile sets its length afterwards.
    const HANDLE handle = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return FileProblem::Missing;
    }
    return Opened(handle, file, nullptr, identity);
}

// Moves the file pointer to size and ends the file there, which shortens or lengthens it.
bool TruncateFile(FileHandle file, uint64_t size) {
    LARGE_INTEGER position{};
    position.QuadPart = static_cast<LONGLONG>(size);
    return SetFilePointerEx(Handle(file), position, nullptr, FILE_BEGIN) != 0 &&
           SetEndOfFile(Handle(file)) != 0;
}

FileProblem WriteFileAt(FileHandle file, uint64_t offset, const void* data, size_t size) {
    size_t done = 0;
    while (done < size) {
        OVERLAPPED overlapped = At(offset + done);
        DWORD written = 0;
        const auto piece = static_cast<DWORD>(size - done < Piece ? size - done : Piece);
        if (WriteFile(Handle(file), static_cast<const char*>(data) + done, piece, &written,
                      &overlapped) == 0) {
            const DWORD error = GetLastError();
            // A full disk is told apart from other write failures.
            return error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL
                       ? FileProblem::Full
                       : FileProblem::Failed;
        }
        // A call that succeeds while writing nothing would repeat forever, so it counts as a
        // failure.
        if (written == 0) {
            return FileProblem::Failed;
        }
        done += written;
    }
    return FileProblem::NoProblem;
}

bool CloseFile(FileHandle file) {
    // Closing NoFile succeeds and does nothing, so a failed open needs no special case.
    return file == NoFile || CloseHandle(Handle(file)) != 0;
}
