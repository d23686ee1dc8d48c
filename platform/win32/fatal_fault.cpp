// An unhandled exception reaches the filter installed here before the system ends the
// process (the filter that was there before then has its turn); an abort reaches SIGABRT's
// handler, which gives the signal back to the run-time library's default.
#include "platform/fatal_fault.h"

#include <atomic>
#include <csignal>
#include <windows.h>

namespace {
std::atomic<void (*)()> LastWord{nullptr};
std::atomic<bool> Spoken{false};
LPTOP_LEVEL_EXCEPTION_FILTER PreviousFilter = nullptr;
bool Installed = false;

void Speak() {
    if (!Spoken.exchange(true)) {
        if (void (*const lastWord)() = LastWord.load()) {
            lastWord();
        }
    }
}

LONG WINAPI OnUnhandledException(EXCEPTION_POINTERS* exception) {
    Speak();
    return PreviousFilter != nullptr ? PreviousFilter(exception) : EXCEPTION_CONTINUE_SEARCH;
}

void OnAbort(int) {
    Speak();
    std::signal(SIGABRT, SIG_DFL);
    std::raise(SIGABRT);
}
} // namespace

void CallOnFatalFault(void (*lastWord)()) {
    LastWord.store(lastWord);
    if (Installed) {
        return;
    }
    Installed = true;
    PreviousFilter = SetUnhandledExceptionFilter(OnUnhandledException);
    std::signal(SIGABRT, OnAbort);
}
