// The journal's file: what the writer puts in it comes back from the reader event for event,
// and every kind of damaged or hostile file is refused with its own problem, never a crash.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "services/journal_events.h"
#include "services/journal_reader.h"
#include "services/journal_writer.h"
#include "unit/journal_samples.h"
#include "unit/temp_folder.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {
TEST(JournalFile, WhatTheWriterWritesTheReaderReadsBack) {
    const std::filesystem::path folder = MakeTempFolder("velmora-journal-");
    const std::string config = "[display]\r\nWindowWidth=640\r\n\xEF\xBB\xBF odd bytes \x01\xFF";
    // Enough frames for the writer to go round its ring of 2 MiB, the loop waiting for it now
    // and then (it runs here without any frame time).
    constexpr uint32_t Frames = 40000;
    const WrittenJournal written = WriteJournal(folder, Frames, config, 4000);
    ASSERT_GT(written.bytes.size(), 2u << 20);

    JournalContents contents;
    ASSERT_EQ(ParseJournal(written.bytes.data(), written.bytes.size(), &contents),
              JournalProblem::NoProblem);
    EXPECT_EQ(contents.version, JournalVersion);
    EXPECT_STREQ(contents.buildVersion, JournalBuildVersion());
    EXPECT_STREQ(contents.buildPlatform, JournalBuildPlatform());
    EXPECT_EQ(contents.windowWidth, 640u);
    EXPECT_EQ(contents.windowHeight, 480u);
    EXPECT_EQ(contents.frames, Frames);
    ASSERT_EQ(contents.configLength, config.size());
    EXPECT_EQ(std::memcmp(contents.config, config.data(), config.size()), 0);

    JournalDecoder in{contents.events, contents.eventsSize, 0};
    JournalReadings readings;
    for (size_t i = 0; i < written.events.size(); ++i) {
        JournalEvent event;
        ASSERT_TRUE(DecodeJournalEvent(in, readings, &event)) << "event " << i;
        ASSERT_TRUE(SameEvent(event, written.events[i]))
            << "event " << i << " of kind " << int{written.events[i].kind};
    }
    JournalEvent end;
    ASSERT_TRUE(DecodeJournalEvent(in, readings, &end));
    EXPECT_EQ(end.kind, JournalEnd);
    EXPECT_TRUE(in.AtEnd());
    // A second recording in the same process starts afresh.
    const WrittenJournal again = WriteJournal(folder, 3, "");
    ASSERT_EQ(ParseJournal(again.bytes.data(), again.bytes.size(), &contents),
              JournalProblem::NoProblem);
    EXPECT_EQ(contents.frames, 3u);
    EXPECT_EQ(contents.configLength, 0u);
    std::filesystem::remove_all(folder);
}

// Hands events to the writer up to frame `frames` + 1's frame event and one event after it: the
// frames before are finished, that one is under way. Returns where it stopped in events.
size_t WriteUpToFrame(const std::vector<JournalEvent>& events, size_t from, uint64_t frames) {
    uint64_t begun = 0;
    for (size_t i = 0; i < from; ++i) {
        begun += events[i].kind == JournalFrame ? 1 : 0;
    }
    size_t at = from;
    while (at < events.size() && begun <= frames) {
        if (events[at].kind == JournalFrame) {
            BeginJournalWriterFrame();
            ++begun;
        } else {
            AppendJournalEvent(events[at]);
        }
        ++at;
    }
    if (at < events.size() && events[at].kind != JournalFrame) {
        AppendJournalEvent(events[at++]);
    }
    return at;
}

TEST(JournalFile, EveryFinishedFrameIsInTheFileOnceTheNextOneStarts) {
    // What a process killed outright leaves: the file as the worker has written it, with
    // every frame before the one under way once the worker has had its turn.
    const std::filesystem::path folder = MakeTempFolder("velmora-journal-");
    const std::filesystem::path path = folder / "j.vjl";
    const std::vector<JournalEvent> events = SampleEvents(400);
    ASSERT_EQ(StartJournalWriter(path.string().c_str(), nullptr, 0), JournalWriterStart::Started);
    size_t at = 0;
    for (const uint64_t frames : {1, 2, 3, 17, 299, 300, 301, 399}) {
        at = WriteUpToFrame(events, at, frames);
        EXPECT_TRUE(WaitForWholeFrames(path, static_cast<int64_t>(frames)))
            << "frame " << frames + 1 << " is under way; the file holds " << WholeFramesIn(path);
    }
    FinishJournalWriter();
    std::filesystem::remove_all(folder);
}

// A process that ends on a fault, or through exit() without its shutdown (as a library's
// error handler ends it), leaves every frame before the one under way in the file, whether the
// worker had written them or not, and then ends as it would have.
TEST(JournalFile, AProcessThatEndsOnAFaultKeepsEveryFinishedFrame) {
    constexpr uint64_t Frames = 250;
    const std::vector<JournalEvent> events = SampleEvents(Frames + 1);
    using Predicate = std::function<bool(int)>;
    const auto bySignal = [](int signal) -> Predicate {
#ifdef _WIN32
        return [signal](int status) { return status != 0 && signal != 0; };
#else
        return [signal](int status) {
#ifdef VELMORA_SANITIZED
            // The sanitizer's own report ends a process on these, after the journal's turn.
            if ((signal == SIGSEGV || signal == SIGBUS || signal == SIGFPE) && WIFEXITED(status)) {
                return WEXITSTATUS(status) != 0;
            }
#endif
            return WIFSIGNALED(status) && WTERMSIG(status) == signal;
        };
#endif
    };
    const struct {
        const char* name;
        void (*end)();
        Predicate ended;
    } cases[] = {
        {"exit", [] { std::exit(0); }, [](int status) { return status == 0; }},
        {"abort", [] { std::abort(); }, bySignal(SIGABRT)},
#ifndef _WIN32
        {"invalid-access",
         [] {
             // An address no page holds, out of the compiler's sight.
             volatile uintptr_t nowhere = 16;
             *reinterpret_cast<volatile int*>(nowhere) = 1;
         },
         bySignal(SIGSEGV)},
        {"bus-error", [] { raise(SIGBUS); }, bySignal(SIGBUS)},
        {"floating-point-signal", [] { raise(SIGFPE); }, bySignal(SIGFPE)},
#endif
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A name of its own that the child also finds, however the death test starts it.
        const std::filesystem::path path =
            std::filesystem::temp_directory_path() /
            (std::string("velmora-journal-ending-") + c.name + ".vjl");
        std::filesystem::remove(path);
        EXPECT_EXIT(
            {
                StartJournalWriter(path.string().c_str(), nullptr, 0);
                WriteUpToFrame(events, 0, Frames);
                c.end();
            },
            c.ended, "");
        EXPECT_EQ(WholeFramesIn(path), static_cast<int64_t>(Frames));
        std::filesystem::remove(path);
    }
}

TEST(JournalFile, DamagedJournalsAreRefusedWithTheirProblem) {
    const std::filesystem::path folder = MakeTempFolder("velmora-journal-");
    const std::vector<uint8_t> good = WriteJournal(folder, 40, "[game]\nDebug=1\n").bytes;
    std::filesystem::remove_all(folder);
    JournalContents contents;
    ASSERT_EQ(ParseJournal(good.data(), good.size(), &contents), JournalProblem::NoProblem);
    const size_t events = static_cast<size_t>(contents.events - good.data());

    // Where each frame event starts.
    std::vector<size_t> frameEvents;
    {
        JournalDecoder in{contents.events, contents.eventsSize, 0};
        JournalReadings readings;
        JournalEvent event;
        for (size_t at = 0; DecodeJournalEvent(in, readings, &event); at = in.offset) {
            if (event.kind == JournalFrame) {
                frameEvents.push_back(events + at);
            }
        }
    }
    ASSERT_EQ(frameEvents.size(), 40u);
    // Every cut of the file, from nothing to one byte short: one that leaves no whole frame is
    // a truncated journal; any other holds the frames followed by the next one's frame event,
    // and its events end where the first frame it does not hold whole begins.
    for (size_t size = 0; size < good.size(); ++size) {
        const auto begun = static_cast<size_t>(
            std::lower_bound(frameEvents.begin(), frameEvents.end(), size) - frameEvents.begin());
        const JournalProblem problem = ParseJournal(good.data(), size, &contents);
        if (begun < 2) {
            ASSERT_EQ(problem, JournalProblem::Truncated) << "cut to " << size << " bytes";
            continue;
        }
        ASSERT_EQ(problem, JournalProblem::NoProblem) << "cut to " << size << " bytes";
        EXPECT_FALSE(contents.ended);
        ASSERT_EQ(contents.frames, begun - 1) << "cut to " << size << " bytes";
        ASSERT_EQ(contents.events + contents.eventsSize, good.data() + frameEvents[begun - 1]);
    }
    ASSERT_EQ(ParseJournal(good.data(), good.size(), &contents), JournalProblem::NoProblem);
    EXPECT_TRUE(contents.ended);

    auto with = [&](size_t at, std::vector<uint8_t> replacement, size_t replaced) {
        std::vector<uint8_t> bytes = good;
        bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                    bytes.begin() + static_cast<std::ptrdiff_t>(at + replaced));
        bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), replacement.begin(),
                     replacement.end());
        return bytes;
    };
    const size_t endEvent = good.size() - 2; // the end event: its kind and a one-byte count
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        JournalProblem problem;
    } cases[] = {
        {"another file's magic", with(0, {'P', 'N', 'G', ' '}, 4), JournalProblem::BadMagic},
        {"a later format version", with(4, {3, 0}, 2), JournalProblem::BadVersion},
        {"version 0", with(4, {0, 0}, 2), JournalProblem::BadVersion},
        {"flags of 1", with(6, {1, 0}, 2), JournalProblem::BadFlags},
        {"flags of 0x8000", with(6, {0, 0x80}, 2), JournalProblem::BadFlags},
        {"a config text of 4 GiB", with(16, {0xFF, 0xFF, 0xFF, 0xFF}, 4),
         JournalProblem::BadConfig},
        {"a config text longer than the file", with(16, {0x00, 0x00, 0x01, 0x00}, 4),
         JournalProblem::Truncated},
        {"a frame count that lies", with(endEvent, {JournalEnd, 41}, 2),
         JournalProblem::BadFrameCount},
        {"a frame count of ten billion",
         with(endEvent, {JournalEnd, 0x80, 0xC8, 0xAF, 0xA0, 0x25}, 2),
         JournalProblem::BadFrameCount},
        {"an input report longer than any report", with(events, {JournalInputReport, 200, 1}, 0),
         JournalProblem::BadEvent},
        {"an input report of no bytes", with(events, {JournalInputReport, 0}, 0),
         JournalProblem::BadEvent},
        {"an event of an unknown kind", with(events, {0x7F}, 0), JournalProblem::BadEvent},
        {"an event of kind 0", with(events, {0}, 0), JournalProblem::BadEvent},
        {"a varint of eleven bytes",
         with(events,
              {JournalTick, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}, 0),
         JournalProblem::BadEvent},
        {"a controller slot beyond the fourth", with(events, {JournalGamepad, 4, 0}, 0),
         JournalProblem::BadEvent},
        {"a clock reading beyond 32 bits",
         with(events, {JournalClock, 0x80, 0x80, 0x80, 0x80, 0x10}, 0), JournalProblem::BadEvent},
        {"a focus value of 2", with(events, {JournalFocus, 2}, 0), JournalProblem::BadEvent},
        {"bytes after the end", with(good.size(), {0}, 0), JournalProblem::TrailingBytes},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseJournal(c.bytes.data(), c.bytes.size(), &contents), c.problem) << c.what;
        EXPECT_STRNE(JournalProblemText(c.problem), L"") << c.what;
    }
}

// The build's names in the header: those of any build come back as they were written, a journal
// of format version 1 (no names) still reads to the same config and events, one of a later
// version is refused but still says which build wrote it, and names that are no names (empty,
// too long, bytes beyond printable ASCII, cut off) are refused.
TEST(JournalFile, TheHeaderNamesTheBuildThatWroteIt) {
    const std::filesystem::path folder = MakeTempFolder("velmora-journal-");
    const std::string config = "[game]\nDebug=1\n";
    const std::vector<uint8_t> good = WriteJournal(folder, 12, config).bytes;
    std::filesystem::remove_all(folder);
    JournalContents mine;
    ASSERT_EQ(ParseJournal(good.data(), good.size(), &mine), JournalProblem::NoProblem);
    ASSERT_TRUE(mine.ended);
    const std::vector<uint8_t> events(mine.events, mine.events + mine.eventsSize);
    const std::string longest(JournalNameCapacity, 'x');

    const struct {
        const char* what;
        uint16_t version;
        std::vector<uint8_t> names;
        JournalProblem problem;
        const char* buildVersion; // what the reader takes from the header
        const char* buildPlatform;
    } cases[] = {
        {"another build on the other platform", 2,
         HeaderNames("0.4.2+0123456789ab.dirty", "windows-x64"), JournalProblem::NoProblem,
         "0.4.2+0123456789ab.dirty", "windows-x64"},
        {"a build without git", 2, HeaderNames("0.5.0+unknown", "linux-x64"),
         JournalProblem::NoProblem, "0.5.0+unknown", "linux-x64"},
        {"names of the largest length", 2, HeaderNames(longest, longest), JournalProblem::NoProblem,
         longest.c_str(), longest.c_str()},
        {"format version 1, without names", 1, {}, JournalProblem::NoProblem, "", ""},
        {"a later format version", 3, HeaderNames("0.9.0+fedcba987654", "linux-arm64"),
         JournalProblem::BadVersion, "0.9.0+fedcba987654", "linux-arm64"},
        {"a version of no bytes", 2, HeaderNames("", "linux-x64"), JournalProblem::BadBuildName, "",
         ""},
        {"a platform longer than a name", 2, HeaderNames("0.5.0+unknown", longest + "x"),
         JournalProblem::BadBuildName, "", ""},
        {"a space in the version", 2, HeaderNames("0.5.0 beta", "linux-x64"),
         JournalProblem::BadBuildName, "", ""},
        {"a byte beyond ASCII in the platform", 2, HeaderNames("0.5.0+unknown", "linux-x\xC3\xA4"),
         JournalProblem::BadBuildName, "", ""},
        {"a control byte in the version", 2, HeaderNames("0.5.0\x7F", "linux-x64"),
         JournalProblem::BadBuildName, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> bytes = Reheaded(good, c.version, c.names);
        JournalContents contents;
        ASSERT_EQ(ParseJournal(bytes.data(), bytes.size(), &contents), c.problem);
        EXPECT_EQ(contents.version, c.version);
        EXPECT_STREQ(contents.buildVersion, c.buildVersion);
        EXPECT_STREQ(contents.buildPlatform, c.buildPlatform);
        if (c.problem != JournalProblem::NoProblem) {
            continue;
        }
        // The same session under either header.
        EXPECT_EQ(
            std::string(reinterpret_cast<const char*>(contents.config), contents.configLength),
            config);
        EXPECT_EQ(contents.frames, mine.frames);
        EXPECT_TRUE(contents.ended);
        EXPECT_TRUE(std::vector<uint8_t>(contents.events, contents.events + contents.eventsSize) ==
                    events);
    }
    // Cut inside the names: a journal cut short, at every byte of them.
    const std::vector<uint8_t> names = HeaderNames("0.4.0+0123456789ab", "linux-x64");
    const std::vector<uint8_t> whole = Reheaded(good, 2, names);
    for (size_t size = 20; size < 20 + names.size(); ++size) {
        JournalContents contents;
        EXPECT_EQ(ParseJournal(whole.data(), size, &contents), JournalProblem::Truncated)
            << "cut to " << size << " bytes";
    }
}

TEST(JournalFile, OnlyARegularFileIsRead) {
    const std::filesystem::path folder = MakeTempFolder("velmora-journal-");
    std::vector<uint8_t> bytes;
    EXPECT_EQ(ReadJournalFile((folder / "missing.vjl").string().c_str(), bytes),
              JournalProblem::Missing);
    EXPECT_EQ(ReadJournalFile(folder.string().c_str(), bytes), JournalProblem::NotAFile);
    WriteAll(folder / "small.vjl", {'V', 'J', 'N', 'L'});
    EXPECT_EQ(ReadJournalFile((folder / "small.vjl").string().c_str(), bytes),
              JournalProblem::NoProblem);
    EXPECT_EQ(bytes.size(), 4u);
#ifndef _WIN32
    // A FIFO with no writer would block an open for ever: it is refused before opening.
    const std::string fifo = (folder / "fifo.vjl").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(ReadJournalFile(fifo.c_str(), bytes), JournalProblem::NotAFile);
    EXPECT_EQ(ReadJournalFile("/dev/zero", bytes), JournalProblem::NotAFile);
#endif
    std::filesystem::remove_all(folder);
}

TEST(JournalFile, AFileLargerThanAnyJournalIsRefusedByItsSize) {
    // Sparse files: nothing of them is on the disk, and nothing may come into memory.
    const std::filesystem::path folder = MakeTempFolder("velmora-journal-");
    for (const uint64_t size : {JournalFileCapacity + 1, uint64_t{2} << 30, uint64_t{5} << 30}) {
        SCOPED_TRACE(size);
        const std::filesystem::path path = folder / "huge.vjl";
        WriteAll(path, {'V', 'J', 'N', 'L', 1, 0});
        std::filesystem::resize_file(path, size);
        std::vector<uint8_t> bytes;
        EXPECT_EQ(ReadJournalFile(path.string().c_str(), bytes), JournalProblem::TooLarge);
        EXPECT_EQ(bytes.capacity(), 0u);
    }
    std::filesystem::remove_all(folder);
}

TEST(JournalFile, AJournalThatCannotBeWrittenIsNotStarted) {
    const std::filesystem::path folder = MakeTempFolder("velmora-journal-");
    EXPECT_EQ(
        StartJournalWriter((folder / "no" / "such" / "folder.vjl").string().c_str(), nullptr, 0),
        JournalWriterStart::Failed);
    EXPECT_FALSE(JournalWriterActive());
#ifndef _WIN32
    // Not a regular file: a device, or a FIFO that would hold the start until a reader came.
    EXPECT_EQ(StartJournalWriter("/dev/full", nullptr, 0), JournalWriterStart::Failed);
    EXPECT_FALSE(JournalWriterActive());
    const std::string fifo = (folder / "fifo.vjl").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(StartJournalWriter(fifo.c_str(), nullptr, 0), JournalWriterStart::Failed);
    EXPECT_EQ(StartJournalWriter(folder.string().c_str(), nullptr, 0), JournalWriterStart::Failed);
#endif
    // Finishing a recording that never started does nothing.
    FinishJournalWriter();
    std::filesystem::remove_all(folder);
}

#ifndef _WIN32
// Standard error as a pipe that is full until Drain runs: a write to it blocks.
class FullStandardError {
  public:
    FullStandardError() {
        EXPECT_EQ(pipe(ends), 0);
        fcntl(ends[1], F_SETFL, O_NONBLOCK);
        const std::vector<char> block(4096, 'x');
        while (write(ends[1], block.data(), block.size()) > 0) {
        }
        fcntl(ends[1], F_SETFL, 0);
        fcntl(ends[0], F_SETFL, O_NONBLOCK);
        saved = dup(STDERR_FILENO);
        dup2(ends[1], STDERR_FILENO);
    }
    // Reads the pipe empty while `until` runs, then gives standard error back; what was
    // written past the filling comes back.
    std::string Drain(const std::function<void()>& until) {
        std::atomic<bool> finished{false};
        std::string text;
        std::thread reader([&] {
            char chunk[4096];
            for (;;) {
                const bool last = finished.load();
                ssize_t n = 0;
                while ((n = read(ends[0], chunk, sizeof chunk)) > 0) {
                    text.append(chunk, static_cast<size_t>(n));
                }
                if (last) {
                    return;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        until();
        std::fflush(stderr);
        finished.store(true);
        reader.join();
        dup2(saved, STDERR_FILENO);
        close(saved);
        close(ends[0]);
        close(ends[1]);
        text.erase(0, text.find_first_not_of('x'));
        return text;
    }

  private:
    int ends[2] = {-1, -1};
    int saved = -1;
};

TEST(JournalFile, AWriteThatFailsMidwayStopsTheRecordingOnly) {
    // A file size limit makes the worker's writes fail once the file has 20000 bytes, as a
    // full disk would, with the signal such a write raises left to its default action (the
    // end of the process). Standard error is full: its line must not hold up the frames.
    const std::filesystem::path folder = MakeTempFolder("velmora-journal-");
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_DFL);
    rlimit limited = old;
    limited.rlim_cur = 20000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const std::string path = (folder / "full.vjl").string();
    const std::vector<JournalEvent> events = SampleEvents(5000);
    FullStandardError errors;
    ASSERT_EQ(StartJournalWriter(path.c_str(), nullptr, 0), JournalWriterStart::Started);
    std::atomic<bool> framesRun{false};
    std::thread loop([&] {
        for (const JournalEvent& event : events) {
            if (event.kind == JournalFrame) {
                BeginJournalWriterFrame();
            } else {
                AppendJournalEvent(event);
            }
        }
        framesRun.store(true);
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!framesRun.load() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    const bool ranThrough = framesRun.load();
    const std::string said = errors.Drain([&] {
        loop.join();
        FinishJournalWriter();
    });
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_TRUE(ranThrough) << "the frames waited on standard error";
    EXPECT_FALSE(JournalWriterActive());
    EXPECT_EQ(said, "Velmora: recording to " + path +
                        " stopped: the disk is full or the file reached its size limit.\n");
    // What reached the file before the failure, without an end: the frames it holds whole.
    const std::vector<uint8_t> bytes = ReadAll(path);
    EXPECT_LE(bytes.size(), 20000u);
    JournalContents contents;
    ASSERT_EQ(ParseJournal(bytes.data(), bytes.size(), &contents), JournalProblem::NoProblem);
    EXPECT_FALSE(contents.ended);
    EXPECT_GT(contents.frames, 100u);
    JournalDecoder in{contents.events, contents.eventsSize, 0};
    JournalReadings readings;
    for (size_t i = 0; !in.AtEnd(); ++i) {
        JournalEvent event;
        ASSERT_TRUE(DecodeJournalEvent(in, readings, &event));
        ASSERT_TRUE(SameEvent(event, events[i])) << "event " << i;
    }
    std::filesystem::remove_all(folder);
}
#endif
} // namespace
