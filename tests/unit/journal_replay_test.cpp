// Replaying a journal through the journal's own boundary, with a program that reads what the
// journal holds: a journal without its end plays its whole frames and says so, and a replay
// whose window closes or that stops fitting the program ends with a code of its own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "services/journal.h"
#include "services/journal_reader.h"
#include "services/journal_state.h"
#include "services/journal_writer.h"
#include "services/settings.h"
#include "unit/fakes/fakes.h"
#include "unit/journal_samples.h"
#include "unit/replay_program.h"
#include "unit/temp_folder.h"

namespace {
const std::string Config = "[display]\nWindowWidth=640\nWindowHeight=480\n";

void SetVariable(const char* name, const std::string& value) {
#ifdef _WIN32
    _putenv_s(name, value.c_str());
#else
    if (value.empty()) {
        unsetenv(name);
    } else {
        setenv(name, value.c_str(), 1);
    }
#endif
}

// The values a replay of the first `frames` frames hands out: what was recorded, less the
// frame events and the notes.
std::vector<JournalEvent> RecordedValues(const std::vector<JournalEvent>& events, uint64_t frames) {
    std::vector<JournalEvent> values;
    uint64_t begun = 0;
    for (const JournalEvent& event : events) {
        if (event.kind == JournalFrame && ++begun > frames) {
            break;
        }
        if (event.kind != JournalFrame && event.kind != JournalClose &&
            event.kind != JournalFocus && event.kind != JournalQuit) {
            values.push_back(event);
        }
    }
    return values;
}

class JournalReplay : public ::testing::Test {
  protected:
    void SetUp() override {
        folder = MakeTempFolder("velmora-replay-");
        written = WriteJournal(folder, 40, Config);
        FakeMessageBox.shown.clear();
    }
    void TearDown() override {
        CloseJournal();
        Journal = JournalRecord{};
        ConfigFilePath = L"./config.ini";
        SetVariable("VELMORA_REPLAY", "");
        SetVariable("VELMORA_RECORD", "");
        std::filesystem::remove_all(folder);
    }
    // Writes bytes as a journal file and opens it as the replay; the exit code of the open.
    int Open(const std::vector<uint8_t>& bytes, const std::string& name = "replayed.vjl") {
        path = (folder / name).string();
        WriteAll(path, bytes);
        SetVariable("VELMORA_REPLAY", path);
        return OpenJournal();
    }
    // Finishes the journal; what it said on standard error.
    std::string Close() {
        testing::internal::CaptureStderr();
        CloseJournal();
        return testing::internal::GetCapturedStderr();
    }
    std::string ShownText() const {
        return FakeMessageBox.shown.empty() ? std::string()
                                            : std::string(FakeMessageBox.shown.back().text.begin(),
                                                          FakeMessageBox.shown.back().text.end());
    }

    std::filesystem::path folder;
    WrittenJournal written;
    std::string path;
};

TEST_F(JournalReplay, AJournalWithoutItsEndPlaysEveryWholeFrameAndSaysSo) {
    JournalContents contents;
    ASSERT_EQ(ParseJournal(written.bytes.data(), written.bytes.size(), &contents),
              JournalProblem::NoProblem);
    const size_t events = static_cast<size_t>(contents.events - written.bytes.data());
    // Where frame 21's frame event is: its bytes up to there are frames 1 to 20.
    size_t frame21 = 0;
    {
        JournalDecoder in{contents.events, contents.eventsSize, 0};
        JournalReadings readings;
        JournalEvent event;
        uint64_t begun = 0;
        for (size_t at = 0; DecodeJournalEvent(in, readings, &event); at = in.offset) {
            if (event.kind == JournalFrame && ++begun == 21) {
                frame21 = events + at;
                break;
            }
        }
    }
    ASSERT_GT(frame21, events);
    const struct {
        const char* what;
        size_t size;
        uint64_t frames;
    } cases[] = {
        {"the whole journal", written.bytes.size(), 40},
        {"all but its end event", written.bytes.size() - 2, 39},
        {"cut after frame 21's frame event", frame21 + 1, 20},
        {"cut inside frame 21's first event", frame21 + 2, 20},
        {"cut before frame 21's frame event", frame21, 19},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> bytes(written.bytes.begin(),
                                         written.bytes.begin() + static_cast<long>(c.size));
        ASSERT_EQ(Open(bytes), 0) << ShownText();
        const bool whole = c.size == written.bytes.size();
        const int code = whole ? 0 : ReplayCutShortExitCode;
        const ReplayProgramRun run = RunReplayProgram(0, 0, 1000);
        EXPECT_EQ(run.frames, c.frames);
        EXPECT_EQ(run.exitCode, code);
        EXPECT_EQ(JournalExitCode(run.exitCode), code);
        const std::vector<JournalEvent> recorded = RecordedValues(written.events, c.frames);
        ASSERT_EQ(run.values.size(), recorded.size());
        for (size_t i = 0; i < recorded.size(); ++i) {
            ASSERT_TRUE(SameEvent(run.values[i], recorded[i])) << "value " << i;
        }
        EXPECT_EQ(Close(), whole ? std::string()
                                 : "Velmora: the replay of " + path + " ended at frame " +
                                       std::to_string(c.frames) +
                                       ", the last whole frame of its journal: the recorded "
                                       "session ended abnormally (the journal has no end).\n");
        EXPECT_TRUE(FakeMessageBox.shown.empty()) << ShownText();
        Journal = JournalRecord{};
    }
}

TEST_F(JournalReplay, AReplayThatEndsEarlyOrStopsFittingFailsWithItsOwnCode) {
    const std::string closed = " was ended at frame 12 of 40: its window was closed, by a user "
                               "or a signal.\n";
    const struct {
        const char* what;
        uint64_t strayFrame;
        uint64_t closeFrame;
        uint64_t frames;
        int code; // JournalExitCode's
        const char* box;
        bool saysClosed;
    } cases[] = {
        {"the window closed in frame 12", 0, 12, 12, ReplayEndedEarlyExitCode, "", true},
        {"a stray reading in frame 20", 20, 0, 21, ReplayRefusedExitCode, "in frame 20 ", false},
        // The quit message is taken at the start of the last frame, before the stray reading.
        {"a stray reading in the last frame", 40, 0, 40, ReplayRefusedExitCode, "in frame 40 ",
         false},
        {"the window closed after a stray reading", 5, 12, 6, ReplayRefusedExitCode, "in frame 5 ",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(Open(written.bytes), 0);
        const ReplayProgramRun run = RunReplayProgram(c.strayFrame, c.closeFrame, 1000);
        EXPECT_EQ(run.frames, c.frames);
        EXPECT_EQ(JournalExitCode(run.exitCode), c.code);
        if (c.box[0] != '\0') {
            ASSERT_EQ(FakeMessageBox.shown.size(), 1u);
            EXPECT_NE(ShownText().find(std::string("it does not fit this program: ") + c.box),
                      std::string::npos)
                << ShownText();
        } else {
            EXPECT_TRUE(FakeMessageBox.shown.empty()) << ShownText();
        }
        EXPECT_EQ(Close(), c.saysClosed ? "Velmora: the replay of " + path + closed : "");
        FakeMessageBox.shown.clear();
        Journal = JournalRecord{};
    }
}

} // namespace
