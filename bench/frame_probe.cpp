// A library preloaded into a program under measurement (LD_PRELOAD): it counts presented
// frames (SDL_GL_SwapWindow) and heap allocations of every kind, and notes which of those the
// program's own code made (the allocating call's return address lies in the executable).
// It writes its figures to the file named by VELMORA_PROBE_REPORT and ends the process once
// VELMORA_PROBE_SECONDS have passed since the first presented frame:
//   startup_ms         from VELMORA_PROBE_T0 (CLOCK_MONOTONIC ns, taken before the exec)
//                      to the return of the first present
//   fps, cpu_percent   over the frames after VELMORA_PROBE_WARMUP seconds
//   allocs_per_frame, own_allocs_per_frame   over the same frames
//   rss_kib            resident memory at the end
#include <SDL.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <new>
#include <unistd.h>

extern "C" {
// The glibc functions behind the standard allocators. Each replacement below calls one of these
// instead of malloc, so a counting wrapper never calls itself.
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);
}

namespace {
// Allocations counts every allocation that passes through a wrapper. OwnAllocations counts only
// those whose caller lies in [ExecutableStart, ExecutableEnd). Any thread may allocate, so both
// are relaxed atomics.
std::atomic<uint64_t> Allocations{0};
std::atomic<uint64_t> OwnAllocations{0};
// Both bounds stay 0 until the load-time constructor sets them. While they are 0, the test in
// Count cannot pass, so no allocation counts as the program's own.
uintptr_t ExecutableStart = 0;
uintptr_t ExecutableEnd = 0;

// With VELMORA_PROBE_CALLERS set, the allocating call sites of the measured frames are
// tallied (open addressing, no allocation) and the busiest written to the report.
constexpr size_t CallerSlots = 4096;
// Two parallel arrays: each slot holds a call-site address (0 means empty) and that site's count.
// The first slot probed is (at >> 4) % 4096; for at = 0x401230 that is 0x40123 % 0x1000 = 0x123,
// slot 291.
std::atomic<uintptr_t> CallerAddress[CallerSlots];
std::atomic<uint64_t> CallerCount[CallerSlots];
std::atomic<bool> TallyCallers{false};

void Tally(uintptr_t at) {
    // Linear probing visits each of the 4096 slots at most once. If every slot holds some other
    // address, the call is dropped without being tallied.
    for (size_t i = 0, slot = (at >> 4) % CallerSlots; i < CallerSlots;
         ++i, slot = (slot + 1) % CallerSlots) {
        uintptr_t expected = 0;
        // A slot matches in three cases: it already holds this address, the exchange claims an
        // empty slot, or the exchange lost to another thread that stored this same address. In the
        // last case, expected now holds the winner's value.
        if (CallerAddress[slot].load(std::memory_order_relaxed) == at ||
            CallerAddress[slot].compare_exchange_strong(expected, at) || expected == at) {
            CallerCount[slot].fetch_add(1, std::memory_order_relaxed);
            return;
        }
    }
}

// Every allocation wrapper calls this with its caller's return address. Per-site tallying runs
// only while TallyCallers is set, which is during the measured frames.
void Count(const void* caller) {
    Allocations.fetch_add(1, std::memory_order_relaxed);
    if (TallyCallers.load(std::memory_order_relaxed)) {
        Tally(reinterpret_cast<uintptr_t>(caller));
    }
    const auto at = reinterpret_cast<uintptr_t>(caller);
    if (at >= ExecutableStart && at < ExecutableEnd) {
        OwnAllocations.fetch_add(1, std::memory_order_relaxed);
    }
}

// Nanoseconds on the given clock. CLOCK_MONOTONIC gives wall time; CLOCK_PROCESS_CPUTIME_ID gives
// CPU time summed over all threads.
uint64_t Now(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<uint64_t>(t.tv_sec) * 1000000000ull + static_cast<uint64_t>(t.tv_nsec);
}

// atof returns 0 for text it cannot parse, so a variable that is set but not numeric yields 0
// seconds, not the fallback.
double EnvSeconds(const char* name, double fallback) {
    const char* text = getenv(name);
    return text != nullptr ? atof(text) : fallback;
}

// The start* fields snapshot the frame count, clocks and counters at the moment measuring begins.
// Finish reports the differences between those snapshots and the values at the end.
struct Probe {
    // Set only when a report path is given. Otherwise the swap hook just forwards the call.
    bool armed = false;
    uint64_t t0 = 0;
    double warmupNs = 0;
    double durationNs = 0;
    const char* report = nullptr;
    uint64_t frames = 0;
    uint64_t firstNs = 0;
    bool measuring = false;
    uint64_t startFrames = 0;
    uint64_t startNs = 0;
    uint64_t startCpuNs = 0;
    uint64_t startAllocations = 0;
    uint64_t startOwn = 0;
    double startupMs = 0.0;
} State;

// The executable segments of the main program, the first object the linker lists.
int FindExecutable(dl_phdr_info* info, size_t, void*) {
    // Takes the lowest start and the highest end over all loadable segments with execute
    // permission. Each segment's address is dlpi_addr, the load offset, plus its p_vaddr.
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        if (segment.p_type == PT_LOAD && (segment.p_flags & PF_X) != 0) {
            const uintptr_t start = info->dlpi_addr + segment.p_vaddr;
            if (ExecutableStart == 0 || start < ExecutableStart) {
                ExecutableStart = start;
            }
            if (start + segment.p_memsz > ExecutableEnd) {
                ExecutableEnd = start + segment.p_memsz;
            }
        }
    }
    // A nonzero return stops dl_iterate_phdr after the first object it reports.
    return 1; // only the first object
}

__attribute__((constructor)) void StartProbe() {
    dl_iterate_phdr(FindExecutable, nullptr);
    State.report = getenv("VELMORA_PROBE_REPORT");
    const char* t0 = getenv("VELMORA_PROBE_T0");
    // Without VELMORA_PROBE_T0, startup_ms is measured from the moment this library's constructor
    // ran. Warm-up defaults to 2 s and the measured span to 6 s.
    State.t0 = t0 != nullptr ? strtoull(t0, nullptr, 10) : Now(CLOCK_MONOTONIC);
    State.warmupNs = EnvSeconds("VELMORA_PROBE_WARMUP", 2.0) * 1e9;
    State.durationNs = EnvSeconds("VELMORA_PROBE_SECONDS", 6.0) * 1e9;
    State.armed = State.report != nullptr;
}

// The second field of /proc/self/statm is the resident page count. For example, 5000 pages × 4096
// bytes / 1024 = 20000 KiB. Returns 0 if the file cannot be read.
uint64_t ResidentKib() {
    char text[128] = {};
    const int fd = open("/proc/self/statm", O_RDONLY);
    if (fd < 0) {
        return 0;
    }
    const ssize_t n = read(fd, text, sizeof text - 1);
    close(fd);
    if (n <= 0) {
        return 0;
    }
    unsigned long size = 0;
    unsigned long resident = 0;
    sscanf(text, "%lu %lu", &size, &resident);
    return resident * static_cast<uint64_t>(sysconf(_SC_PAGESIZE)) / 1024;
}

// All figures cover the measured window only. For example, 900 frames over 6.0 s gives fps 150.
// CPU time of 3.0 s over 6.0 s gives cpu_percent 50; busy threads add up, so the figure can pass
// 100.
void Finish(uint64_t now) {
    const uint64_t frames = State.frames - State.startFrames;
    const double seconds = static_cast<double>(now - State.startNs) / 1e9;
    const double cpu = static_cast<double>(Now(CLOCK_PROCESS_CPUTIME_ID) - State.startCpuNs) / 1e9;
    const double allocations = static_cast<double>(Allocations.load() - State.startAllocations) /
                               static_cast<double>(frames);
    const double own =
        static_cast<double>(OwnAllocations.load() - State.startOwn) / static_cast<double>(frames);
    char text[512];
    const int length =
        snprintf(text, sizeof text,
                 "startup_ms %.1f\nframes %llu\nfps %.2f\ncpu_percent %.2f\nrss_kib %llu\n"
                 "allocs_per_frame %.3f\nown_allocs_per_frame %.3f\n",
                 State.startupMs, static_cast<unsigned long long>(frames),
                 static_cast<double>(frames) / seconds, 100.0 * cpu / seconds,
                 static_cast<unsigned long long>(ResidentKib()), allocations, own);
    // Tallying stops before the report is opened and symbols are resolved. This keeps the report's
    // own allocations out of the table while it is being read.
    TallyCallers = false;
    const int fd = open(State.report, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
        (void)!write(fd, text, static_cast<size_t>(length));
        // Call sites with at least one allocation every ten frames, per frame.
        for (size_t slot = 0; slot < CallerSlots; ++slot) {
            const uint64_t count = CallerCount[slot].load();
            // Keeps call sites that average at least 0.1 allocations per frame. With 900 frames, a
            // site needs a count of at least 90.
            if (count * 10 < frames) {
                continue;
            }
            const uintptr_t at = CallerAddress[slot].load();
            Dl_info info{};
            char line[512];
            int n = 0;
            // When dladdr resolves the object, the address is printed as an offset from that
            // object's base, followed by the nearest symbol or "?".
            if (dladdr(reinterpret_cast<void*>(at), &info) != 0 && info.dli_fname != nullptr) {
                n = snprintf(
                    line, sizeof line, "caller %s+0x%lx %s %.2f\n", info.dli_fname,
                    static_cast<unsigned long>(at - reinterpret_cast<uintptr_t>(info.dli_fbase)),
                    info.dli_sname != nullptr ? info.dli_sname : "?",
                    static_cast<double>(count) / static_cast<double>(frames));
            } else {
                n = snprintf(line, sizeof line, "caller 0x%lx ? %.2f\n",
                             static_cast<unsigned long>(at),
                             static_cast<double>(count) / static_cast<double>(frames));
            }
            (void)!write(fd, line, static_cast<size_t>(n));
        }
        close(fd);
    }
    // _exit ends the process at once, without running the measured program's atexit handlers or
    // static destructors.
    _exit(0);
}

// Runs after each present while armed. With the defaults, measuring starts at the first present at
// least 2 s after the first frame. Finish runs at the first present at least 8 s after the first
// frame.
void OnPresented() {
    const uint64_t now = Now(CLOCK_MONOTONIC);
    if (State.frames++ == 0) {
        State.firstNs = now;
        State.startupMs = static_cast<double>(now - State.t0) / 1e6;
    }
    const auto since = static_cast<double>(now - State.firstNs);
    if (!State.measuring && since >= State.warmupNs) {
        State.measuring = true;
        // The frame that opens the window is already included in startFrames, so the measured
        // frames are the ones presented after it.
        State.startFrames = State.frames;
        State.startNs = now;
        State.startCpuNs = Now(CLOCK_PROCESS_CPUTIME_ID);
        State.startAllocations = Allocations.load();
        State.startOwn = OwnAllocations.load();
        TallyCallers = getenv("VELMORA_PROBE_CALLERS") != nullptr;
    } else if (State.measuring && since >= State.warmupNs + State.durationNs) {
        Finish(now);
    }
}
} // namespace

extern "C" {
void SDL_GL_SwapWindow(SDL_Window* window) {
    using Swap = void (*)(SDL_Window*);
    // The real function is looked up once, in the objects loaded after this one.
    static Swap real = reinterpret_cast<Swap>(dlsym(RTLD_NEXT, "SDL_GL_SwapWindow"));
    real(window);
    // Bookkeeping comes after the real present, so startup_ms runs to the moment the first present
    // returns.
    if (State.armed) {
        OnPresented();
    }
}

void* malloc(size_t size) {
    // Level 0 is the address in the code that called malloc. That address decides whether the
    // allocation counts as the program's own.
    Count(__builtin_return_address(0));
    return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) {
    Count(__builtin_return_address(0));
    return __libc_calloc(count, size);
}
void* realloc(void* block, size_t size) {
    Count(__builtin_return_address(0));
    return __libc_realloc(block, size);
}
void* memalign(size_t alignment, size_t size) {
    Count(__builtin_return_address(0));
    return __libc_memalign(alignment, size);
}
void* aligned_alloc(size_t alignment, size_t size) {
    Count(__builtin_return_address(0));
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** block, size_t alignment, size_t size) {
    Count(__builtin_return_address(0));
    *block = __libc_memalign(alignment, size);
    return *block != nullptr ? 0 : 12; // ENOMEM
}
// Frees are not counted; only allocations are.
void free(void* block) {
    __libc_free(block);
}
}

// The program's own allocations mostly arrive through operator new.
void* operator new(size_t size) {
    // Here the return address lies in the code that used new, so a new expression inside the
    // executable counts as its own. A zero-size request is raised to 1 byte so the call returns a
    // real block.
    Count(__builtin_return_address(0));
    void* block = __libc_malloc(size != 0 ? size : 1);
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    return block;
}
void* operator new[](size_t size) {
    Count(__builtin_return_address(0));
    void* block = __libc_malloc(size != 0 ? size : 1);
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    return block;
}
// The nothrow forms pass a null result straight back instead of throwing.
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    Count(__builtin_return_address(0));
    return __libc_malloc(size != 0 ? size : 1);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
    Count(__builtin_return_address(0));
    return __libc_malloc(size != 0 ? size : 1);
}
// Every delete form, sized or not, goes to the same glibc free; the size argument is ignored.
void operator delete(void* block) noexcept {
    __libc_free(block);
}
void operator delete[](void* block) noexcept {
    __libc_free(block);
}
void operator delete(void* block, size_t) noexcept {
    __libc_free(block);
}
void operator delete[](void* block, size_t) noexcept {
    __libc_free(block);
}
