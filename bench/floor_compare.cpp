// The program's frame side by side with the floor (bench/floor_window.cpp: a bare SDL2 +
// OpenGL 4.5 window that clears and swaps) and with the limit (bench/limit_frame.cpp: the
// picture of the program's own steady frame, captured from this build at the start and drawn
// with the fewest draws; its pixels are compared with the capture's and the result printed),
// on one private Xvfb at 1600 x 900, in bracketed rounds (each run between two runs of its
// floor); prints each run's figures, then the median and spread of the per-round ratios. Every
// run is a process of its own with bench/frame_probe.cpp preloaded, which counts frames and
// allocations and ends the run. The runs of a round, each followed by its floor (the paced
// ones by the paced floor):
//   velmora, VSync off          whole frame rate, allocations per frame, start-up
//   limit, unpaced              the same figures of the limit program
//   floor, unpaced              floor rate, allocations, start-up
//   device clear and present    the program's own BeginFrame and present, nothing drawn
//   frame, frame + overlay      the program's loop in this process, the second with the
//                               performance overlay drawn once more: the difference is the
//                               overlay's cost per frame
//   floor under MangoHud        what MangoHud adds to the floor's frame
//   velmora, VSync on; limit and floor paced at 60 Hz    CPU use and resident memory at the end
//   shared limit, unpaced       the limit program of a folder given by --shared-limit DIR or
//                               VELMORA_SHARED_LIMIT (its ideal.c, built here, drawing its
//                               fs.grouped.bin without blending the opaque groups), when given
// Against the limit, each figure is taken per round as the program's ratio to its floors over
// the limit's ratio to its floors.
//   floor_compare [--rounds N] [--seconds S] [--shared-limit DIR] [--baseline BUILD]
//                 (S: length of the paced runs, default 30; BUILD: another build's folder)
//   floor_compare --limit-check    only captures the frame and checks the limit against it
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
#include <utility>
#include <vector>

#include "e2e/e2e_harness.h"
#include "paced_swap.h"

// The program's loop in this process (bench/floor_compare_frame.cpp).
int RunProgramFrame(const char* mode);
// One steady frame of the program recorded as its draws (bench/frame_capture_run.cpp).
int CaptureSteadyFrame(const char* path);

namespace {
constexpr int Width = 1600;
constexpr int Height = 900;
constexpr double FastSeconds = 5.0;
constexpr double Warmup = 2.0;

using Figures = std::map<std::string, double>;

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

// Starts argv in workDir on the display, with the given environment added. Its standard
// output goes to `output` (the run log when empty), its standard error to the run log.
pid_t Spawn(const std::vector<std::string>& argv, const std::string& workDir,
            const std::string& display, const std::string& output,
            const std::vector<std::pair<std::string, std::string>>& environment) {
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(workDir.c_str()) != 0) {
            _exit(126);
        }
        const int quiet = open((workDir + "/run.log").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        const int out =
            output.empty() ? quiet : open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, STDOUT_FILENO);
        dup2(quiet, STDERR_FILENO);
        setenv("DISPLAY", display.c_str(), 1);
        for (const auto& [name, value] : environment) {
            setenv(name.c_str(), value.c_str(), 1);
        }
        std::vector<char*> args;
        for (const std::string& arg : argv) {
            args.push_back(const_cast<char*>(arg.c_str()));
        }
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    return pid;
}

// Waits for the child until the deadline, then ends it; its exit code, or -1 when it did not
// end by itself.
int WaitUntil(pid_t pid, uint64_t deadline) {
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (MonotonicNs() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        SleepMs(50);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

using Environment = std::vector<std::pair<std::string, std::string>>;

// Runs argv in workDir with the probe preloaded and the given environment added; the probe's
// figures, empty on failure.
Figures Run(const std::vector<std::string>& argv, const std::string& workDir,
            const std::string& display, double seconds, Environment environment) {
    const std::string report = workDir + "/probe.txt";
    unlink(report.c_str());
    const uint64_t t0 = MonotonicNs();
    environment.insert(environment.end(), {{"LD_PRELOAD", SelfDirectory() + "/libframe_probe.so"},
                                           {"VELMORA_PROBE_REPORT", report},
                                           {"VELMORA_PROBE_T0", std::to_string(t0)},
                                           {"VELMORA_PROBE_WARMUP", std::to_string(Warmup)},
                                           {"VELMORA_PROBE_SECONDS", std::to_string(seconds)}});
    const pid_t pid = Spawn(argv, workDir, display, "", environment);
    // The probe ends the run; a run that hangs is ended after twice its time.
    WaitUntil(pid, t0 + static_cast<uint64_t>((seconds + Warmup) * 2e9) + 20000000000ull);
    return ParseReport(ReadFile(report));
}

// Runs argv in workDir without the probe until it ends (at most `seconds`), its standard
// output to `output`; its exit code, or -1 when it did not end by itself.
int RunToEnd(const std::vector<std::string>& argv, const std::string& workDir,
             const std::string& display, double seconds, const std::string& output) {
    const pid_t pid = Spawn(argv, workDir, display, output, {});
    return WaitUntil(pid, MonotonicNs() + static_cast<uint64_t>(seconds * 1e9));
}

std::string Config(bool vsync) {
    return "[display]\nWindowWidth=" + std::to_string(Width) +
           "\nWindowHeight=" + std::to_string(Height) + "\nVSync=" + (vsync ? "1" : "0") +
           "\n[game]\nDebug=0\n";
}

// Builds the shared limit program of `folder` (its ideal.c) into `workDir`; its path, or empty
// when the folder has none or it does not build.
std::string BuildSharedLimit(const std::string& folder, const std::string& workDir) {
    const std::string source = folder + "/ideal.c";
    if (access(source.c_str(), R_OK) != 0 ||
        access((folder + "/fs.grouped.bin").c_str(), R_OK) != 0) {
        return "";
    }
    const std::string program = workDir + "/shared_limit";
    const std::string command = "cc -O2 -o '" + program + "' '" + source +
                                "' $(pkg-config --cflags --libs sdl2 epoxy) >> '" + workDir +
                                "/run.log' 2>&1";
    return std::system(command.c_str()) == 0 ? program : "";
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
    if (argc == 3 && std::strcmp(argv[1], "--capture") == 0) {
        return CaptureSteadyFrame(argv[2]);
    }
    const bool limitCheckOnly = argc == 2 && std::strcmp(argv[1], "--limit-check") == 0;
    int rounds = 10;
    double pacedSeconds = 30.0;
    std::string baseline; // another build's folder, whose program runs in the same rounds
    const char* sharedLimitEnv = std::getenv("VELMORA_SHARED_LIMIT");
    std::string sharedLimit = sharedLimitEnv != nullptr ? sharedLimitEnv : "";
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--rounds") == 0) {
            rounds = atoi(argv[i + 1]);
        } else if (std::strcmp(argv[i], "--seconds") == 0) {
            pacedSeconds = atof(argv[i + 1]);
        } else if (std::strcmp(argv[i], "--baseline") == 0) {
            baseline = argv[i + 1];
        } else if (std::strcmp(argv[i], "--shared-limit") == 0) {
            sharedLimit = argv[i + 1];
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
    const std::string limit = SelfDirectory() + "/limit_frame";
    // The limit draws this build's own steady frame, captured first and checked pixel by pixel.
    const std::string capture = fast + "/frame.cap";
    if (RunToEnd({self, "--capture", capture}, fast, display, 600.0, fast + "/capture.txt") != 0) {
        std::fprintf(stderr, "the steady frame could not be captured (see %s/run.log)\n",
                     fast.c_str());
        StopXvfb(server);
        return 1;
    }
    std::printf("%s", ReadFile(fast + "/capture.txt").c_str());
    const int checked =
        RunToEnd({limit, capture, "--check"}, fast, display, 120.0, fast + "/check.txt");
    std::printf("%s", ReadFile(fast + "/check.txt").c_str());
    if (checked != 0) {
        std::printf("the limit program does not draw the program's picture: its figures are not "
                    "a limit for this frame\n");
    }
    std::fflush(stdout);
    if (limitCheckOnly) {
        StopXvfb(server);
        return checked == 0 ? 0 : 1;
    }
    const std::string velmora = SelfDirectory() + "/../velmora";
    const std::string w = std::to_string(Width);
    const std::string h = std::to_string(Height);
    const bool mango = access("/usr/bin/mangohud", X_OK) == 0;

    struct Case {
        const char* name;
        std::vector<std::string> argv;
        const std::string* dir;
        double seconds;
        Environment environment;
    };
    const double pacedMeasure = pacedSeconds - Warmup; // resident memory read pacedSeconds in
    std::vector<Case> cases = {
        {"velmora", {velmora}, &fast, FastSeconds, {}},
        {"floor", {floor, w, h}, &fast, FastSeconds, {}},
        {"limit", {limit, capture}, &fast, FastSeconds, {}},
        {"clear_present", {self, "--clear-present"}, &fast, FastSeconds, {}},
        {"frame", {self, "--frame"}, &fast, FastSeconds, {}},
        {"frame_overlay_11", {self, "--frame-overlay-11"}, &fast, FastSeconds, {}},
        {"velmora_60", {velmora}, &paced, pacedMeasure, {}},
        {"floor_60", {floor, w, h, "60"}, &fast, pacedMeasure, {}},
        {"limit_60", {limit, capture, "60"}, &paced, pacedMeasure, {}},
    };
    if (mango) {
        cases.insert(cases.begin() + 6, Case{"floor_mangohud",
                                             {"/usr/bin/mangohud", "--dlsym", floor, w, h},
                                             &fast,
                                             FastSeconds,
                                             {}});
    }
    // The shared limit program draws the same steady frame; it runs in the same rounds.
    const std::string sharedProgram =
        sharedLimit.empty() ? "" : BuildSharedLimit(sharedLimit, fast);
    if (sharedLimit.empty()) {
        std::printf("shared limit: not given (--shared-limit DIR or VELMORA_SHARED_LIMIT); "
                    "skipped\n");
    } else if (sharedProgram.empty()) {
        std::printf("shared limit: %s has no ideal.c and fs.grouped.bin that build (see "
                    "%s/run.log); skipped\n",
                    sharedLimit.c_str(), fast.c_str());
    } else {
        cases.push_back(Case{"shared_limit",
                             {sharedProgram, sharedLimit + "/fs.grouped.bin", w, h},
                             &fast,
                             FastSeconds,
                             {{"IDEAL_BLEND", "0"}}});
    }
    if (!baseline.empty()) {
        cases.push_back(Case{"base_velmora", {baseline + "/velmora"}, &fast, FastSeconds, {}});
        cases.push_back(Case{"base_clear_present",
                             {baseline + "/bench/floor_compare", "--clear-present"},
                             &fast,
                             FastSeconds,
                             {}});
        cases.push_back(Case{"base_velmora_60", {baseline + "/velmora"}, &paced, pacedMeasure, {}});
    }
    // Bracketed rounds: every run of the program stands between two runs of its floor (the
    // unpaced floor, or the floor paced at 60 Hz for the paced runs), and each figure is taken
    // as a ratio to the mean of those two neighbours, so a change of the machine's load across
    // a round moves the ratio far less than it moves the figures themselves.
    struct Bracketed {
        Figures before;
        Figures run;
        Figures after;
    };
    std::map<std::string, std::vector<Bracketed>> results;
    auto runCase = [&](int round, const Case& c) {
        Figures f = Run(c.argv, *c.dir, display, c.seconds, c.environment);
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
        return f;
    };
    const Case& floorCase = cases[1];
    const Case& pacedFloorCase = *std::find_if(cases.begin(), cases.end(), [](const Case& c) {
        return std::strcmp(c.name, "floor_60") == 0;
    });
    for (int round = 1; round <= rounds; ++round) {
        std::map<const Case*, Figures> lastFloor;
        for (const Case& c : cases) {
            if (&c == &floorCase || &c == &pacedFloorCase) {
                continue;
            }
            // The paced program runs are bracketed by the paced floor.
            const Case& bracket = c.dir == &paced ? pacedFloorCase : floorCase;
            if (!lastFloor.count(&bracket)) {
                lastFloor[&bracket] = runCase(round, bracket);
            }
            Bracketed b;
            b.before = lastFloor[&bracket];
            b.run = runCase(round, c);
            b.after = runCase(round, bracket);
            lastFloor[&bracket] = b.after;
            results[c.name].push_back(b);
        }
    }
    StopXvfb(server);

    // A figure of a bracketed run and the mean of its two floors; absent figures read 0.
    auto value = [](const Figures& f, const char* key) { return f.count(key) ? f.at(key) : 0.0; };
    auto floorMean = [&](const Bracketed& b, const char* key) {
        return 0.5 * (value(b.before, key) + value(b.after, key));
    };
    // Per-round ratios of a case's figure to its floors' (inverted: floor over it), then their
    // median and spread.
    struct Spread {
        double median = 0.0;
        double low = 0.0;
        double high = 0.0;
        size_t rounds = 0;
    };
    auto spreadOf = [](std::vector<double> values) {
        Spread s;
        if (values.empty()) {
            return s;
        }
        std::sort(values.begin(), values.end());
        s.median = Median(values);
        s.low = values.front();
        s.high = values.back();
        s.rounds = values.size();
        return s;
    };
    auto ratios = [&](const std::string& name, const char* key, bool inverted) {
        std::vector<double> values;
        for (const Bracketed& b : results[name]) {
            const double it = value(b.run, key);
            const double base = floorMean(b, key);
            if (it > 0.0 && base > 0.0) {
                values.push_back(inverted ? base / it : it / base);
            }
        }
        return spreadOf(values);
    };
    auto medianOf = [&](const std::string& name, const char* key) {
        std::vector<double> values;
        for (const Bracketed& b : results[name]) {
            values.push_back(value(b.run, key));
        }
        return Median(values);
    };
    auto floorMedianOf = [&](const std::string& name, const char* key) {
        std::vector<double> values;
        for (const Bracketed& b : results[name]) {
            values.push_back(floorMean(b, key));
        }
        return Median(values);
    };
    auto row = [](const char* what, double it, double base, const Spread& ratio, const char* goal) {
        std::printf("%-50s %9.2f %9.2f %7.3f [%5.3f..%5.3f] %s\n", what, it, base, ratio.median,
                    ratio.low, ratio.high, goal);
    };
    // The figures of one build: its program's runs and its clear-and-present run.
    auto table = [&](const std::string& p) {
        const std::string whole = p + "velmora";
        const std::string clear = p + "clear_present";
        const std::string pacedRun = p + "velmora_60";
        std::printf("%-50s %9s %9s %7s %15s %s\n", "figure", p.empty() ? "velmora" : "baseline",
                    "floor", "ratio", "[lowest..highest]", "goal");
        row("whole frame, fps", medianOf(whole, "fps"), floorMedianOf(whole, "fps"),
            ratios(whole, "fps", false), ">= 0.75");
        row("whole frame, processor ms per frame (floor/it)", medianOf(whole, "cpu_ms_per_frame"),
            floorMedianOf(whole, "cpu_ms_per_frame"), ratios(whole, "cpu_ms_per_frame", true),
            ">= 0.75");
        row("clear and present, fps", medianOf(clear, "fps"), floorMedianOf(clear, "fps"),
            ratios(clear, "fps", false), ">= 0.95");
        row("clear and present, processor ms per frame (floor/it)",
            medianOf(clear, "cpu_ms_per_frame"), floorMedianOf(clear, "cpu_ms_per_frame"),
            ratios(clear, "cpu_ms_per_frame", true), ">= 0.95");
        row("CPU at 60 fps, % of a core", medianOf(pacedRun, "cpu_percent"),
            floorMedianOf(pacedRun, "cpu_percent"), ratios(pacedRun, "cpu_percent", false),
            "<= 1.10");
        row("resident memory at the end of the paced run, MiB",
            medianOf(pacedRun, "rss_kib") / 1024.0, floorMedianOf(pacedRun, "rss_kib") / 1024.0,
            ratios(pacedRun, "rss_kib", false), "<= 1.15");
        row("start-up to first presented frame, ms", medianOf(whole, "startup_ms"),
            floorMedianOf(whole, "startup_ms"), ratios(whole, "startup_ms", false), "<= 1.15");
        row("heap allocations per steady frame", medianOf(whole, "allocs_per_frame"),
            floorMedianOf(whole, "allocs_per_frame"), ratios(whole, "allocs_per_frame", false),
            "<= 1.00");
        row("  of which the program's own code", medianOf(whole, "own_allocs_per_frame"),
            floorMedianOf(whole, "own_allocs_per_frame"), Spread{}, "0");
    };
    std::printf("\nratios per bracketed round, median [lowest..highest] of %d rounds "
                "(1600 x 900, VSync off unless paced)\n",
                rounds);
    table("");
    // Against the limit program: per round, the program's ratio to its floors over the limit's
    // ratio to its floors (inverted: the limit's over the program's).
    auto versus = [&](const std::string& name, const std::string& limitName, const char* key,
                      bool inverted) {
        std::vector<double> values;
        const std::vector<Bracketed>& runs = results[name];
        const std::vector<Bracketed>& limits = results[limitName];
        for (size_t i = 0; i < runs.size() && i < limits.size(); ++i) {
            const double it = value(runs[i].run, key);
            const double itFloor = floorMean(runs[i], key);
            const double bound = value(limits[i].run, key);
            const double boundFloor = floorMean(limits[i], key);
            if (it > 0.0 && itFloor > 0.0 && bound > 0.0 && boundFloor > 0.0) {
                const double ratio = (it / itFloor) / (bound / boundFloor);
                values.push_back(inverted ? 1.0 / ratio : ratio);
            }
        }
        return spreadOf(values);
    };
    std::printf(
        "\nagainst the limit program, per round (program / floors) over (limit / floors)\n");
    std::printf("%-50s %9s %9s %7s %15s %s\n", "figure", "velmora", "limit", "ratio",
                "[lowest..highest]", "goal");
    row("whole frame, fps", medianOf("velmora", "fps"), medianOf("limit", "fps"),
        versus("velmora", "limit", "fps", false), ">= 0.95");
    row("whole frame, processor ms per frame (limit/it)", medianOf("velmora", "cpu_ms_per_frame"),
        medianOf("limit", "cpu_ms_per_frame"), versus("velmora", "limit", "cpu_ms_per_frame", true),
        "");
    row("CPU at 60 fps, % of a core", medianOf("velmora_60", "cpu_percent"),
        medianOf("limit_60", "cpu_percent"), versus("velmora_60", "limit_60", "cpu_percent", false),
        "<= 1.05");
    row("resident memory at the end of the paced run, MiB",
        medianOf("velmora_60", "rss_kib") / 1024.0, medianOf("limit_60", "rss_kib") / 1024.0,
        versus("velmora_60", "limit_60", "rss_kib", false), "<= 1.05");
    row("start-up to first presented frame, ms", medianOf("velmora", "startup_ms"),
        medianOf("limit", "startup_ms"), versus("velmora", "limit", "startup_ms", false),
        "<= 1.10");
    row("heap allocations per steady frame", medianOf("velmora", "allocs_per_frame"),
        medianOf("limit", "allocs_per_frame"),
        versus("velmora", "limit", "allocs_per_frame", false), "");
    // Both limits and the program against the shared limit program, the same way (all
    // unpaced: the shared program does not pace).
    if (results.count("shared_limit") != 0) {
        std::printf("\nagainst the shared limit program, per round (it / floors) over (shared "
                    "limit / floors)\n");
        std::printf("%-50s %9s %9s %7s %15s\n", "figure", "it", "shared", "ratio",
                    "[lowest..highest]");
        struct Figure {
            const char* what;
            const char* key;
            bool inverted;
            double scale;
        };
        const Figure figures[] = {
            {"fps", "fps", false, 1.0},
            {"processor ms per frame (shared/it)", "cpu_ms_per_frame", true, 1.0},
            {"resident memory, MiB", "rss_kib", false, 1.0 / 1024.0},
            {"start-up to first presented frame, ms", "startup_ms", false, 1.0},
            {"heap allocations per steady frame", "allocs_per_frame", false, 1.0},
        };
        for (const char* name : {"velmora", "limit"}) {
            for (const Figure& f : figures) {
                const std::string what = std::string(name) + ", " + f.what;
                row(what.c_str(), medianOf(name, f.key) * f.scale,
                    medianOf("shared_limit", f.key) * f.scale,
                    versus(name, "shared_limit", f.key, f.inverted), "");
            }
        }
    }
    // The overlay's cost per frame (the frame with the overlay drawn ten times more, less the
    // frame, in the same round, over ten) against what MangoHud adds to the floor (its run less
    // the mean of its two floors), as a ratio per round.
    for (const char* key : {"cpu_ms_per_frame", "frame_ms"}) {
        std::vector<double> overlay;
        std::vector<double> mangoCost;
        std::vector<double> perRound;
        const std::vector<Bracketed>& more = results["frame_overlay_11"];
        const std::vector<Bracketed>& once = results["frame"];
        const std::vector<Bracketed>& mangoRuns = results["floor_mangohud"];
        for (size_t i = 0; i < more.size() && i < once.size(); ++i) {
            const double cost = (value(more[i].run, key) - value(once[i].run, key)) / 10.0;
            overlay.push_back(cost);
            if (i < mangoRuns.size()) {
                const double m = value(mangoRuns[i].run, key) - floorMean(mangoRuns[i], key);
                mangoCost.push_back(m);
                if (m > 0.0) {
                    perRound.push_back(cost / m);
                }
            }
        }
        const std::string what = std::string("overlay cost vs MangoHud's, ") +
                                 (key[0] == 'c' ? "processor ms" : "wall ms") + " per frame";
        row(what.c_str(), Median(overlay), Median(mangoCost), spreadOf(perRound),
            mango ? "<= 0.50" : "(MangoHud not installed)");
    }
    if (!baseline.empty()) {
        std::printf("\nthe baseline build %s in the same rounds\n", baseline.c_str());
        table("base_");
    }
    return 0;
}
