#pragma once
// Journals for the journal's tests: events of every kind with values at their edges, written
// by the real writer through its worker thread, and the files' bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "services/journal_events.h"
#include "services/journal_reader.h"
#include "services/journal_writer.h"
#include "unit/test_seed.h"

inline std::vector<uint8_t> ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline void WriteAll(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

inline bool SameEvent(const JournalEvent& a, const JournalEvent& b) {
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
inline std::vector<JournalEvent> SampleEvents(uint32_t frames) {
    std::mt19937_64 random(TestSeed());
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

// A build's names as a header of version 2 holds them: a length byte, then the bytes.
inline std::vector<uint8_t> HeaderNames(const std::string& version, const std::string& platform) {
    std::vector<uint8_t> bytes;
    for (const std::string& name : {version, platform}) {
        bytes.push_back(static_cast<uint8_t>(name.size()));
        bytes.insert(bytes.end(), name.begin(), name.end());
    }
    return bytes;
}

// A journal's config text and events under another header: its magic, flags and window size
// with the given format version, and `names` (the bytes after the config length) in place of
// its own build names. Version 1 with no names is the journal as an earlier build wrote it.
inline std::vector<uint8_t> Reheaded(const std::vector<uint8_t>& journal, uint16_t version,
                                     const std::vector<uint8_t>& names) {
    JournalContents contents;
    EXPECT_EQ(ParseJournal(journal.data(), journal.size(), &contents), JournalProblem::NoProblem);
    const uint8_t* end = journal.data() + journal.size();
    std::vector<uint8_t> bytes(20 + names.size() + contents.configLength +
                               static_cast<size_t>(end - contents.events));
    auto at = std::copy(journal.data(), journal.data() + 20, bytes.begin());
    at = std::copy(names.begin(), names.end(), at);
    at = std::copy(contents.config, contents.config + contents.configLength, at);
    std::copy(contents.events, end, at);
    bytes[4] = static_cast<uint8_t>(version);
    bytes[5] = static_cast<uint8_t>(version >> 8);
    return bytes;
}

// A journal made by the real writer, through its worker thread, and its events.
struct WrittenJournal {
    std::vector<uint8_t> bytes;
    std::vector<JournalEvent> events;
};

// The whole frames of a journal file without its end; -1 when it does not parse as one.
inline int64_t WholeFramesIn(const std::filesystem::path& path) {
    const std::vector<uint8_t> bytes = ReadAll(path);
    JournalContents contents;
    if (ParseJournal(bytes.data(), bytes.size(), &contents) != JournalProblem::NoProblem ||
        contents.ended) {
        return -1;
    }
    return static_cast<int64_t>(contents.frames);
}

// Waits (up to 20 s) until a journal file holds `frames` whole frames; false if it does not.
inline bool WaitForWholeFrames(const std::filesystem::path& path, int64_t frames) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (WholeFramesIn(path) != frames && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return WholeFramesIn(path) == frames;
}

// With waitEvery, the loop waits for the worker after every that many frames, so that it
// cannot run ahead of the worker by more than that however the threads are scheduled.
inline WrittenJournal WriteJournal(const std::filesystem::path& folder, uint32_t frames,
                                   const std::string& config, uint32_t waitEvery = 0) {
    const std::filesystem::path file = folder / "j.vjl";
    const std::string path = file.string();
    EXPECT_EQ(StartJournalWriter(path.c_str(), reinterpret_cast<const uint8_t*>(config.data()),
                                 static_cast<uint32_t>(config.size())),
              JournalWriterStart::Started);
    SetJournalWindowSize(640, 480);
    WrittenJournal written{{}, SampleEvents(frames)};
    uint32_t begun = 0;
    for (const JournalEvent& event : written.events) {
        if (event.kind == JournalFrame) {
            BeginJournalWriterFrame();
            if (waitEvery != 0 && ++begun % waitEvery == 0) {
                EXPECT_TRUE(WaitForWholeFrames(file, begun - 1));
            }
        } else {
            AppendJournalEvent(event);
        }
    }
    FinishJournalWriter();
    written.bytes = ReadAll(file);
    return written;
}
