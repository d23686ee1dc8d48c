#include "platform/fatal_fault.h"

#include <atomic>
#include <csignal>
#include <cstddef>

namespace {
constexpr int FatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr size_t FatalSignalCount = sizeof FatalSignals / sizeof FatalSignals[0];

std::atomic<void (*)()> LastWord{nullptr};
std::atomic<bool> Spoken{false};
struct sigaction Previous[FatalSignalCount];
bool Installed = false;
// The main thread's own stack for the handler, so that a stack overflow there still reaches it.
alignas(16) char HandlerStack[64 * 1024];

void OnFatalSignal(int signal, siginfo_t* info, void*) {
    // A second thread faulting meanwhile goes straight to the end.
    if (!Spoken.exchange(true)) {
        if (void (*const lastWord)() = LastWord.load()) {
            lastWord();
        }
    }
    for (size_t i = 0; i < FatalSignalCount; ++i) {
        if (FatalSignals[i] == signal) {
            sigaction(signal, &Previous[i], nullptr);
        }
    }
    // A fault of the instruction itself comes again when the handler returns, now to the
    // previous handler with its own details; a signal that was sent is sent again (it is held
    // until the handler returns).
    const bool fromTheInstruction = info != nullptr && info->si_code > 0 && signal != SIGABRT;
    if (!fromTheInstruction) {
        raise(signal);
    }
}
} // namespace

void CallOnFatalFault(void (*lastWord)()) {
    LastWord.store(lastWord);
    if (Installed) {
        return;
    }
    Installed = true;
    stack_t current{};
    if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) != 0) {
        stack_t stack{};
        stack.ss_sp = HandlerStack;
        stack.ss_size = sizeof HandlerStack;
        sigaltstack(&stack, nullptr);
    }
    struct sigaction action {};
    action.sa_sigaction = OnFatalSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < FatalSignalCount; ++i) {
        sigaction(FatalSignals[i], &action, &Previous[i]);
    }
}
