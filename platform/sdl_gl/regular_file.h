#pragma once
// Reading a whole file that the program takes from its working folder (config.ini, shader
// files, the controller mappings): only a regular file, opened without waiting for a writer,
// and never more than a limit, whatever the name stands for.
#include <cstddef>
#include <string>

// Appends the file's bytes to bytes. Returns 0, or an errno value: EISDIR for a folder,
// EACCES for a FIFO, device or socket, EFBIG for a file larger than limit (unless cut is set:
// then only its first limit bytes are read), ENOENT for a missing file and ENOTDIR for one
// whose folder is missing too (Windows' file-not-found and path-not-found), or the error of
// the open or read.
int ReadRegularFile(const char* path, size_t limit, bool cut, std::string* bytes);
