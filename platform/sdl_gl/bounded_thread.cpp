/*
 * Runs work on a thread with a large stack and waits for it up to a deadline, optionally asking a
 * stop callback between slices of the wait. A thread that outlasts the wait is detached instead of
 * joined. The running flag says whether the handle still needs a join or detach, and each path
 * that ends the wait clears it except Stopped.
 */
#include "platform/sdl_gl/bounded_thread.h"

#include <ctime>

bool StartBoundedThread(BoundedThread& bounded, void* (*work)(void*), void* argument,
                        size_t stackBytes) {
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) {
        return false;
    }
    // Address space only: pages are committed as the recursion reaches them.
    pthread_attr_setstacksize(&attributes, stackBytes);
    // running is true only after a successful create, so a failed start leaves nothing to join.
    bounded.running = pthread_create(&bounded.thread, &attributes, work, argument) == 0;
    pthread_attr_destroy(&attributes);
    return bounded.running;
}

namespace {
// The real-time clock's reading timeoutMs from now, as pthread_timedjoin_np takes it.
timespec RealTimeIn(int64_t timeoutMs) {
    timespec deadline{};
    clock_gettime(CLOCK_REALTIME, &deadline);
    // Whole seconds and the leftover nanoseconds are added separately. For example, 1500 ms adds 1
    // s and 500000000 ns, and any overflow past a second carries.
    deadline.tv_sec += static_cast<time_t>(timeoutMs / 1000);
    deadline.tv_nsec += static_cast<long>(timeoutMs % 1000) * 1000000L;
    if (deadline.tv_nsec >= 1000000000L) {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000L;
    }
    return deadline;
}

int64_t MonotonicMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// How often a wait asks whether to stop: well within the second a close may take.
constexpr int64_t StopPollMs = 20;
} // namespace

bool JoinBoundedThread(BoundedThread& bounded, int64_t timeoutMs) {
    return JoinBoundedThreadUnless(bounded, timeoutMs, nullptr) == ThreadWait::Finished;
}

ThreadWait JoinBoundedThreadUnless(BoundedThread& bounded, int64_t timeoutMs, bool (*stop)()) {
    if (!bounded.running) {
        return ThreadWait::Finished;
    }
    // The overall deadline uses the monotonic clock, so a change to the wall clock cannot stretch
    // it. Each slice is still converted to real time for the join call.
    const int64_t end = MonotonicMs() + timeoutMs;
    for (;;) {
        const int64_t left = end - MonotonicMs();
        // With a stop callback the wait runs in 20 ms slices and ends with the remainder. For
        // example, 50 ms left gives slices of 20, 20 and 10.
        const int64_t slice = stop != nullptr && left > StopPollMs ? StopPollMs : left;
        const timespec deadline = RealTimeIn(slice > 0 ? slice : 0);
        if (pthread_timedjoin_np(bounded.thread, nullptr, &deadline) == 0) {
            bounded.running = false;
            return ThreadWait::Finished;
        }
        // The slice that covered all the remaining time ran out, so the wait has timed out.
        if (slice >= left) {
            break;
        }
        // running stays true here, so the caller may wait again.
        if (stop != nullptr && stop()) {
            return ThreadWait::Stopped;
        }
    }
    bounded.running = false;
    // After detaching, the thread frees its own resources when it ends; it can no longer be
    // joined.
    pthread_detach(bounded.thread);
    return ThreadWait::TimedOut;
}
