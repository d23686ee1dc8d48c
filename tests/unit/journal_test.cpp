// The journal's file: what the writer puts in it comes back from the reader event for event,
// and every kind of damaged or hostile file is refused with its own problem, never a crash.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

#include "services/journal_events.h"
#include "services/journal_reader.h"
#include "services/journal_writer.h"
#include "unit/temp_folder.h"

#ifndef _WIN32
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#endif

namespace {
std::vector<uint8_t> ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

bool SameEvent(const JournalEvent& a, const JournalEvent& b) {
    if (a.kind != b.kind || a.ok != b.ok) {
        return false;
    }
    switch (a.kind) {
    case JournalInputReport:
        return a.reportBytes == b.reportBytes &&
               std::memcmp(a.report, b.report, a.reportBytes) == 0;
    case JournalGamepad:
        return a.slot == b.slot && a.status == b.status &&
               std::memcmp(&a.pad, &b.pad, sizeof a.pad) == 0;
    case JournalFrame:
    case JournalClose:
        return true;
    default:
        return !a.ok || (a.values[0] == b.values[0] && a.values[1] == b.values[1] &&
                         a.values[2] == b.values[2]);
    }
}

// Events of every kind with values at their edges: readings that jump back and far ahead,
// failed readings, reports of every length, controller states at their limits.
std::vector<JournalEvent> SampleEvents(uint32_t frames) {
    std::mt19937_64 random(7);
    std::vector<JournalEvent> events;
    auto add = [&](JournalEventKind kind) -> JournalEvent& {
        events.push_back(MakeJournalEvent(kind));
        return events.back();
    };
    add(JournalTotalMemory).values[0] = 25ull << 30;
    for (uint32_t slot = 0; slot < GamepadSlotCount; ++slot) {
        JournalEvent& pad = add(JournalGamepad);
        pad.slot = slot;
        pad.status = slot == 1 ? StatusOk : GamepadNotConnected;
        pad.pad = GamepadState{0xFFFFFFFFu, 0xFFFF, 255, 0, -32768, 32767, 0, -1};
        if (pad.status != StatusOk) {
            pad.pad = GamepadState{};
        }
    }
    for (uint32_t frame = 1; frame <= frames; ++frame) {
        add(JournalFrame);
        const int32_t clocks[] = {static_cast<int32_t>(frame * 3), INT32_MIN, INT32_MAX, -1};
        add(JournalClock).values[0] =
            static_cast<uint64_t>(static_cast<int64_t>(clocks[frame % 4]));
        JournalEvent& report = add(JournalInputReport);
        report.reportBytes = 1 + frame % RawInputReportCapacity;
        for (uint32_t i = 0; i < report.reportBytes; ++i) {
            report.report[i] = static_cast<uint8_t>(random());
        }
        add(JournalTick).values[0] = frame % 7 == 0 ? UINT64_MAX : random();
        JournalEvent& system = add(JournalSystemTimes);
        system.ok = frame % 5 != 0;
        for (uint64_t& v : system.values) {
            v = system.ok ? random() : 0;
        }
        JournalEvent& process = add(JournalProcessTimes);
        process.values[0] = frame;
        process.values[1] = UINT64_MAX - frame;
        JournalEvent& working = add(JournalWorkingSet);
        working.ok = frame % 3 != 0;
        working.values[0] = working.ok ? 100000000ull + frame * 4096 : 0;
        if (frame % 100 == 0) {
            add(JournalFocus).values[0] = frame % 200 == 0 ? 1 : 0;
        }
    }
    add(JournalClose);
    add(JournalQuit).values[0] = static_cast<uint64_t>(int64_t{-7});
    return events;
}

// A journal made by the real writer, through its worker thread, and its events.
struct WrittenJournal {
    std::vector<uint8_t> bytes;
    std::vector<JournalEvent> events;
};

WrittenJournal WriteJournal(const std::filesystem::path& folder, uint32_t frames,
                            const std::string& config) {
    const std::filesystem::path file = folder / "j.vjl";
    const std::string path = file.string();
    EXPECT_TRUE(StartJournalWriter(path.c_str(), reinterpret_cast<const uint8_t*>(config.data()),
                                   static_cast<uint32_t>(config.size())));
    SetJournalWindowSize(640, 480);
    WrittenJournal written{{}, SampleEvents(frames)};
    for (const JournalEvent& event : written.events) {
        if (event.kind == JournalFrame) {
            BeginJournalWriterFrame();
        } else {
            AppendJournalEvent(event);
        }
    }
    FinishJournalWriter();
    written.bytes = ReadAll(file);
    return written;
}

TEST(JournalFile, WhatTheWriterWritesTheReaderReadsBack) {
    const std::filesystem::path folder = MakeTempFolder("velmora-journal-");
    const std::string config = "[display]\r\nWindowWidth=640\r\n\xEF\xBB\xBF odd bytes \x01\xFF";
    // Enough frames for the worker to write several buffers before the last one, and few
    // enough that the loop, which here runs without any frame time, cannot fill both buffers
    // before the worker has had its turn.
    constexpr uint32_t Frames = 4000;
    const WrittenJournal written = WriteJournal(folder, Frames, config);

    JournalContents contents;
    ASSERT_EQ(ParseJournal(written.bytes.data(), written.bytes.size(), &contents),
              JournalProblem::NoProblem);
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
        {"a later format version", with(4, {2, 0}, 2), JournalProblem::BadVersion},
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
    EXPECT_FALSE(
        StartJournalWriter((folder / "no" / "such" / "folder.vjl").string().c_str(), nullptr, 0));
    EXPECT_FALSE(JournalWriterActive());
#ifndef _WIN32
    // Not a regular file: a device, or a FIFO that would hold the start until a reader came.
    EXPECT_FALSE(StartJournalWriter("/dev/full", nullptr, 0));
    EXPECT_FALSE(JournalWriterActive());
    const std::string fifo = (folder / "fifo.vjl").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(StartJournalWriter(fifo.c_str(), nullptr, 0));
    EXPECT_FALSE(StartJournalWriter(folder.string().c_str(), nullptr, 0));
#endif
    // Finishing a recording that never started does nothing.
    FinishJournalWriter();
    std::filesystem::remove_all(folder);
}

#ifndef _WIN32
TEST(JournalFile, AWriteThatFailsMidwayStopsTheRecordingOnly) {
    // A file size limit makes the worker's writes fail once the file has 20000 bytes, as a
    // full disk would (the signal such a write raises is ignored, as it is for any file).
    const std::filesystem::path folder = MakeTempFolder("velmora-journal-");
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = old;
    limited.rlim_cur = 20000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const std::string path = (folder / "full.vjl").string();
    ASSERT_TRUE(StartJournalWriter(path.c_str(), nullptr, 0));
    for (const JournalEvent& event : SampleEvents(5000)) {
        if (event.kind == JournalFrame) {
            BeginJournalWriterFrame();
        } else {
            AppendJournalEvent(event);
        }
    }
    FinishJournalWriter();
    EXPECT_FALSE(JournalWriterActive());
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    // What reached the file before the failure, without an end: the frames it holds whole.
    const std::vector<uint8_t> bytes = ReadAll(path);
    EXPECT_LE(bytes.size(), 20000u);
    JournalContents contents;
    EXPECT_EQ(ParseJournal(bytes.data(), bytes.size(), &contents), JournalProblem::NoProblem);
    EXPECT_FALSE(contents.ended);
    std::filesystem::remove_all(folder);
}
#endif
} // namespace
