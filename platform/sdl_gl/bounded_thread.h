#pragma once
// Work on a thread of its own with a large stack, waited for at most a given time: the
// shader compiler's recursive parser needs the stack, and a source can make it run for ever.
#include <cstdint>
#include <pthread.h>

struct BoundedThread {
    pthread_t thread{};
    bool running = false; // started and neither joined nor left to itself
};

// Starts work(argument) on a thread with a stack of stackBytes; false when it cannot start.
bool StartBoundedThread(BoundedThread& bounded, void* (*work)(void*), void* argument,
                        size_t stackBytes);
// Waits for the thread until timeoutMs have passed since this call. True when it finished;
// false when it is still running: it is then left to finish alone, and whatever it uses must
// stay valid for the rest of the process.
bool JoinBoundedThread(BoundedThread& bounded, int64_t timeoutMs);

enum class ThreadWait : uint8_t {
    Finished, // joined
    Stopped,  // stop() said so first; the thread still runs and may be waited for again
    TimedOut, // left to finish alone, as JoinBoundedThread leaves it
};
// JoinBoundedThread that also asks stop() every few milliseconds (on the waiting thread).
ThreadWait JoinBoundedThreadUnless(BoundedThread& bounded, int64_t timeoutMs, bool (*stop)());
