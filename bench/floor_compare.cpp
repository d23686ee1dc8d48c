// The program's frame side by side with the floor (bench/floor_window.cpp: a bare SDL2 +
// OpenGL 4.5 window that clears and swaps), on one private Xvfb at 1600 x 900, in interleaved
// rounds; prints each run's figures, then medians and ratios. Every run is a process of its
// own with bench/frame_probe.cpp preloaded, which counts frames and allocations and ends the
// run. The runs of a round:
//   velmora, VSync off          whole frame rate, allocations per frame, start-up
//   floor, unpaced              floor rate, allocations, start-up
//   device clear and present    the program's own BeginFrame and present, nothing drawn
//   frame, frame + overlay      the program's loop in this process, the second with the
//                               performance overlay drawn once more: the difference is the
//                               overlay's cost per frame
//   floor under MangoHud        what MangoHud adds to the floor's frame
//   velmora, VSync on; floor paced at 60 Hz    CPU use and resident memory at the end
//   floor_compare [--rounds N] [--seconds S]   (S: length of the paced runs, default 30)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <map>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "e2e/e2e_harness.h"

// The program's loop in this process (bench/floor_compare_frame.cpp).
int RunProgramFrame(const char* mode);

namespace {
constexpr int Width = 1600;
constexpr int Height = 900;
constexpr double FastSeconds = 5.0;
constexpr double Warmup = 2.0;

using Figures = std::map<std::string, double>;

uint64_t MonotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000000ull + static_cast<uint64_t>(now.tv_nsec);
}

std::string SelfDirectory() {
    char path[4096] = {};
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    std::string self(path, n > 0 ? static_cast<size_t>(n) : 0);
    return self.substr(0, self.rfind('/'));
}

Figures ParseReport(const std::string& text) {
    Figures figures;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        const std::string line = text.substr(start, end - start);
        const size_t space = line.find(' ');
        if (space != std::string::npos) {
            figures[line.substr(0, space)] = atof(line.c_str() + space + 1);
        }
        start = end + 1;
    }
    return figures;
}

// Runs argv in workDir with the probe preloaded; the probe's figures, empty on failure.
Figures Run(const std::vector<std::string>& argv, const std::string& workDir,
            const std::string& display, double seconds) {
    const std::string report = workDir + "/probe.txt";
    unlink(report.c_str());
    const std::string probe = SelfDirectory() + "/libframe_probe.so";
    const uint64_t t0 = MonotonicNs();
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(workDir.c_str()) != 0) {
            _exit(126);
        }
        const int quiet = open((workDir + "/run.log").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        dup2(quiet, STDOUT_FILENO);
        dup2(quiet, STDERR_FILENO);
        setenv("DISPLAY", display.c_str(), 1);
        setenv("LD_PRELOAD", probe.c_str(), 1);
        setenv("VELMORA_PROBE_REPORT", report.c_str(), 1);
        setenv("VELMORA_PROBE_T0", std::to_string(t0).c_str(), 1);
        setenv("VELMORA_PROBE_WARMUP", std::to_string(Warmup).c_str(), 1);
        setenv("VELMORA_PROBE_SECONDS", std::to_string(seconds).c_str(), 1);
        std::vector<char*> args;
        for (const std::string& arg : argv) {
            args.push_back(const_cast<char*>(arg.c_str()));
        }
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    // The probe ends the run; a run that hangs is ended after twice its time.
    const uint64_t deadline = t0 + static_cast<uint64_t>((seconds + Warmup) * 2e9) + 20000000000ull;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (MonotonicNs() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        SleepMs(50);
    }
    return ParseReport(ReadFile(report));
}

std::string Config(bool vsync) {
    return "[display]\nWindowWidth=" + std::to_string(Width) +
           "\nWindowHeight=" + std::to_string(Height) + "\nVSync=" + (vsync ? "1" : "0") +
           "\n[game]\nDebug=0\n";
}

double Median(std::vector<double> values) {
    if (values.empty()) {
        return 0.0;
    }
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strncmp(argv[1], "--clear-present", 16) == 0) {
        return RunProgramFrame(argv[1]);
    }
    if (argc == 2 && std::strncmp(argv[1], "--frame", 7) == 0) {
        return RunProgramFrame(argv[1]);
    }
    int rounds = 3;
    double pacedSeconds = 30.0;
    std::string baseline; // another build's folder, whose program runs in the same rounds
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--rounds") == 0) {
            rounds = atoi(argv[i + 1]);
        } else if (std::strcmp(argv[i], "--seconds") == 0) {
            pacedSeconds = atof(argv[i + 1]);
        } else if (std::strcmp(argv[i], "--baseline") == 0) {
            baseline = argv[i + 1];
        }
    }
    XvfbServer server;
    if (!StartXvfb(server, Width, Height)) {
        std::fprintf(stderr, "no Xvfb\n");
        return 1;
    }
    const std::string display = DisplayName(server);
    const std::string fast = MakeWorkDir(Config(false));
    const std::string paced = MakeWorkDir(Config(true));
    const std::string self = SelfDirectory() + "/floor_compare";
    const std::string floor = SelfDirectory() + "/floor_window";
    const std::string velmora = SelfDirectory() + "/../velmora";
    const std::string w = std::to_string(Width);
    const std::string h = std::to_string(Height);
    const bool mango = access("/usr/bin/mangohud", X_OK) == 0;

    struct Case {
        const char* name;
        std::vector<std::string> argv;
        const std::string* dir;
        double seconds;
    };
    const double pacedMeasure = pacedSeconds - Warmup; // resident memory read pacedSeconds in
    std::vector<Case> cases = {
        {"velmora", {velmora}, &fast, FastSeconds},
        {"floor", {floor, w, h}, &fast, FastSeconds},
        {"clear_present", {self, "--clear-present"}, &fast, FastSeconds},
        {"frame", {self, "--frame"}, &fast, FastSeconds},
        {"frame_overlay_twice", {self, "--frame-overlay-twice"}, &fast, FastSeconds},
        {"velmora_60", {velmora}, &paced, pacedMeasure},
        {"floor_60", {floor, w, h, "60"}, &fast, pacedMeasure},
    };
    if (mango) {
        cases.insert(cases.begin() + 5, Case{"floor_mangohud",
                                             {"/usr/bin/mangohud", "--dlsym", floor, w, h},
                                             &fast,
                                             FastSeconds});
    }
    if (!baseline.empty()) {
        cases.push_back(Case{"base_velmora", {baseline + "/velmora"}, &fast, FastSeconds});
        cases.push_back(Case{"base_clear_present",
                             {baseline + "/bench/floor_compare", "--clear-present"},
                             &fast,
                             FastSeconds});
        cases.push_back(Case{"base_velmora_60", {baseline + "/velmora"}, &paced, pacedMeasure});
    }
    std::map<std::string, std::vector<Figures>> results;
    for (int round = 1; round <= rounds; ++round) {
        for (const Case& c : cases) {
            Figures f = Run(c.argv, *c.dir, display, c.seconds);
            // Processor time per frame, all threads: far steadier than the rate on a machine
            // that other work shares.
            if (f.count("fps") && f.at("fps") > 0.0) {
                f["cpu_ms_per_frame"] = f.at("cpu_percent") * 10.0 / f.at("fps");
                f["frame_ms"] = 1000.0 / f.at("fps");
            }
            std::printf("round %d %-20s fps %8.1f  cpu %6.1f%% (%6.3f ms/frame)  rss %7.1f MiB  "
                        "start %6.1f ms  allocs/frame %6.2f (own %.2f)\n",
                        round, c.name, f.count("fps") ? f.at("fps") : 0.0,
                        f.count("cpu_percent") ? f.at("cpu_percent") : 0.0,
                        f.count("cpu_ms_per_frame") ? f.at("cpu_ms_per_frame") : 0.0,
                        f.count("rss_kib") ? f.at("rss_kib") / 1024.0 : 0.0,
                        f.count("startup_ms") ? f.at("startup_ms") : 0.0,
                        f.count("allocs_per_frame") ? f.at("allocs_per_frame") : 0.0,
                        f.count("own_allocs_per_frame") ? f.at("own_allocs_per_frame") : 0.0);
            std::fflush(stdout);
            results[c.name].push_back(f);
        }
    }
    StopXvfb(server);

    auto median = [&](const char* name, const char* key) {
        std::vector<double> values;
        for (const Figures& f : results[name]) {
            if (f.count(key)) {
                values.push_back(f.at(key));
            }
        }
        return Median(values);
    };
    auto frameMs = [&](const char* name) {
        const double fps = median(name, "fps");
        return fps > 0.0 ? 1000.0 / fps : 0.0;
    };
    const double floorFps = median("floor", "fps");
    const double floorCpu = median("floor", "cpu_ms_per_frame");
    auto row = [](const char* what, double a, double b, double ratio, const char* goal) {
        std::printf("%-52s %10.2f %10.2f %8.3f %s\n", what, a, b, ratio, goal);
    };
    // The figures of one build: its program's runs and its clear-and-present run.
    auto table = [&](const std::string& p) {
        const std::string whole = p + "velmora";
        const std::string clear = p + "clear_present";
        const std::string pacedRun = p + "velmora_60";
        std::printf("%-52s %10s %10s %8s %s\n", "figure", p.empty() ? "velmora" : "baseline",
                    "floor", "ratio", "goal");
        row("whole frame, fps", median(whole.c_str(), "fps"), floorFps,
            median(whole.c_str(), "fps") / floorFps, ">= 0.75");
        row("whole frame, processor ms per frame (ratio floor/it)",
            median(whole.c_str(), "cpu_ms_per_frame"), floorCpu,
            floorCpu / median(whole.c_str(), "cpu_ms_per_frame"), ">= 0.75");
        row("clear and present, fps", median(clear.c_str(), "fps"), floorFps,
            median(clear.c_str(), "fps") / floorFps, ">= 0.95");
        row("clear and present, processor ms per frame (floor/it)",
            median(clear.c_str(), "cpu_ms_per_frame"), floorCpu,
            floorCpu / median(clear.c_str(), "cpu_ms_per_frame"), ">= 0.95");
        row("CPU at 60 fps, % of a core", median(pacedRun.c_str(), "cpu_percent"),
            median("floor_60", "cpu_percent"),
            median(pacedRun.c_str(), "cpu_percent") / median("floor_60", "cpu_percent"), "<= 1.10");
        row("resident memory at the end of the paced run, MiB",
            median(pacedRun.c_str(), "rss_kib") / 1024.0, median("floor_60", "rss_kib") / 1024.0,
            median(pacedRun.c_str(), "rss_kib") / median("floor_60", "rss_kib"), "<= 1.15");
        std::vector<double> velmoraStart;
        std::vector<double> floorStart;
        for (const std::string& name : {whole, pacedRun}) {
            for (const Figures& f : results[name]) {
                velmoraStart.push_back(f.count("startup_ms") ? f.at("startup_ms") : 0.0);
            }
        }
        for (const char* name : {"floor", "floor_60"}) {
            for (const Figures& f : results[name]) {
                floorStart.push_back(f.count("startup_ms") ? f.at("startup_ms") : 0.0);
            }
        }
        row("start-up to first presented frame, ms", Median(velmoraStart), Median(floorStart),
            Median(velmoraStart) / Median(floorStart), "<= 1.15");
        row("heap allocations per steady frame", median(whole.c_str(), "allocs_per_frame"),
            median("floor", "allocs_per_frame"),
            median(whole.c_str(), "allocs_per_frame") /
                std::max(median("floor", "allocs_per_frame"), 1e-9),
            "<= 1.00");
        row("  of which the program's own code", median(whole.c_str(), "own_allocs_per_frame"),
            median("floor", "own_allocs_per_frame"), 0.0, "0");
    };
    std::printf("\nmedians of %d rounds (1600 x 900, VSync off unless paced)\n", rounds);
    table("");
    // Costs per frame as medians of the differences within each round.
    auto costMs = [&](const char* with, const char* without, const char* key) {
        std::vector<double> costs;
        const std::vector<Figures>& a = results[with];
        const std::vector<Figures>& b = results[without];
        for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
            if (a[i].count(key) && b[i].count(key)) {
                costs.push_back(a[i].at(key) - b[i].at(key));
            }
        }
        return Median(costs);
    };
    for (const char* key : {"cpu_ms_per_frame", "frame_ms"}) {
        const double overlayMs = costMs("frame_overlay_twice", "frame", key);
        const double mangoMs = mango ? costMs("floor_mangohud", "floor", key) : 0.0;
        const std::string what = std::string("overlay cost vs MangoHud's, ") +
                                 (key[0] == 'c' ? "processor ms" : "wall ms") + " per frame";
        row(what.c_str(), overlayMs, mangoMs, mangoMs > 0.0 ? overlayMs / mangoMs : 0.0,
            mango ? "<= 1.00" : "(MangoHud not installed)");
    }
    std::printf("(frame in this process %.3f ms, with the overlay drawn twice %.3f ms; "
                "floor %.3f ms, under MangoHud %.3f ms)\n",
                frameMs("frame"), frameMs("frame_overlay_twice"), frameMs("floor"),
                frameMs("floor_mangohud"));
    if (!baseline.empty()) {
        std::printf("\nthe baseline build %s in the same rounds\n", baseline.c_str());
        table("base_");
    }
    return 0;
}
