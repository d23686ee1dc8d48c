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
    bounded.running = pthread_create(&bounded.thread, &attributes, work, argument) == 0;
    pthread_attr_destroy(&attributes);
    return bounded.running;
}

bool JoinBoundedThread(BoundedThread& bounded, int64_t timeoutMs) {
    if (!bounded.running) {
        return true;
    }
    timespec deadline{};
    clock_gettime(CLOCK_REALTIME, &deadline);
    deadline.tv_sec += static_cast<time_t>(timeoutMs / 1000);
    deadline.tv_nsec += static_cast<long>(timeoutMs % 1000) * 1000000L;
    if (deadline.tv_nsec >= 1000000000L) {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000L;
    }
    bounded.running = false;
    if (pthread_timedjoin_np(bounded.thread, nullptr, &deadline) == 0) {
        return true;
    }
    pthread_detach(bounded.thread);
    return false;
}
