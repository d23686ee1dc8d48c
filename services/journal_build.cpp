// The names this build gives itself in the journals it writes.
#include <build_version.h>

#include "services/journal_format.h"

const char* JournalBuildVersion() {
    return VelmoraVersion;
}

const char* JournalBuildPlatform() {
#if defined(_WIN32) && (defined(_M_X64) || defined(__x86_64__))
    return "windows-x64";
#elif defined(_WIN32)
    return "windows";
#elif defined(__linux__) && defined(__x86_64__)
    return "linux-x64";
#elif defined(__linux__) && defined(__aarch64__)
    return "linux-arm64";
#else
    return "unknown";
#endif
}
