// Replaying a journal through the journal's own boundary, with a program that reads what the
// journal holds: a journal without its end plays its whole frames and says so, a replay whose
// window closes or that stops fitting the program ends with a code of its own, and a journal
// that recording would replace, or whose header does not fit its config text, is refused.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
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

TEST_F(JournalReplay, RecordingOverTheReplayedFileIsRefusedBeforeAnythingIsWritten) {
    const std::string name = "replayed.vjl";
    const std::filesystem::path replayed = folder / name;
    const std::string sameFile[] = {
        replayed.string(),
        (folder / "." / name).string(),
        (folder / ".." / folder.filename() / name).string(),
    };
    for (const std::string& record : sameFile) {
        SCOPED_TRACE(record);
        SetVariable("VELMORA_RECORD", record);
        EXPECT_EQ(Open(written.bytes, name), ReplayRefusedExitCode);
        EXPECT_EQ(ShownText(), "The journal \"" + path +
                                   "\" cannot be replayed: VELMORA_RECORD names the same file, "
                                   "and recording would replace it.");
        EXPECT_TRUE(ReadAll(replayed) == written.bytes) << "the journal was changed";
        EXPECT_FALSE(JournalWriterActive());
        CloseJournal();
        Journal = JournalRecord{};
        FakeMessageBox.shown.clear();
    }
#ifndef _WIN32
    // Other names of the same file: a hard link and a symbolic link.
    WriteAll(replayed, written.bytes);
    std::filesystem::create_hard_link(replayed, folder / "hard.vjl");
    std::filesystem::create_symlink(replayed, folder / "soft.vjl");
    for (const char* other : {"hard.vjl", "soft.vjl"}) {
        SCOPED_TRACE(other);
        SetVariable("VELMORA_RECORD", (folder / other).string());
        EXPECT_EQ(Open(written.bytes, name), ReplayRefusedExitCode);
        EXPECT_NE(ShownText().find("VELMORA_RECORD names the same file"), std::string::npos);
        EXPECT_TRUE(ReadAll(replayed) == written.bytes) << "the journal was changed";
        CloseJournal();
        Journal = JournalRecord{};
        FakeMessageBox.shown.clear();
    }
#endif
    // Another file is recorded as usual, the replay copied into it.
    SetVariable("VELMORA_RECORD", (folder / "again.vjl").string());
    ASSERT_EQ(Open(written.bytes, name), 0) << ShownText();
    EXPECT_TRUE(JournalWriterActive());
    JournalSettingsLoaded(640, 480);
    RunReplayProgram(0, 0, 1000);
    CloseJournal();
    EXPECT_TRUE(ReadAll(folder / "again.vjl") == written.bytes);
}

TEST_F(JournalReplay, AHeaderThatDoesNotFitItsConfigTextIsRefused) {
    const struct {
        std::string config;
        uint32_t width;
        uint32_t height;
        const char* problem; // empty: replayed
    } cases[] = {
        {Config, 640, 480, ""},
        {Config, 641, 480,
         "its window size (641x480) is not the one its config.ini text gives (640x480)"},
        {Config, 640, 0,
         "its window size (640x0) is not the one its config.ini text gives (640x480)"},
        {"", 800, 600, ""},
        {"", 640, 480,
         "its window size (640x480) is not the one its config.ini text gives "
         "(800x600)"},
        {"[display]\nWindowWidth=-5\nWindowHeight=0x100\n", 800, 256, ""},
        {"[display]\nFullscreen=1\nWindowWidth=640\n", 1920, 1080, ""},
        {"[display]\nFullscreen=1\n", 0, 1080,
         "its full-screen window size (0x1080) is no window's size"},
        {"[display]\nFullscreen=1\n", 0x80000000u, 1080,
         "its full-screen window size (2147483648x1080) is no window's size"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.config + " " + std::to_string(c.width) + "x" + std::to_string(c.height));
        std::vector<uint8_t> bytes = WriteJournal(folder, 2, c.config).bytes;
        for (int i = 0; i < 4; ++i) {
            bytes[8 + i] = static_cast<uint8_t>(c.width >> (8 * i));
            bytes[12 + i] = static_cast<uint8_t>(c.height >> (8 * i));
        }
        const std::string problem = c.problem;
        EXPECT_EQ(Open(bytes), problem.empty() ? 0 : ReplayRefusedExitCode);
        EXPECT_EQ(ShownText(), problem.empty() ? ""
                                               : "The journal \"" + path +
                                                     "\" cannot be replayed: " + problem + ".");
        CloseJournal();
        Journal = JournalRecord{};
        FakeMessageBox.shown.clear();
    }
}
} // namespace

// A journal that does not fit (refused as it is read, or a replay that stops fitting) names the
// build that recorded it and this build after its reason; one of another build that fits is
// replayed as one of this build is.
TEST_F(JournalReplay, AJournalThatDoesNotFitNamesTheBuildThatRecordedIt) {
    const std::string here =
        std::string("is Velmora ") + JournalBuildVersion() + " on " + JournalBuildPlatform() + ".";
    const std::vector<uint8_t> other =
        Reheaded(written.bytes, 2, HeaderNames("0.4.2+0123456789ab", "windows-x64"));
    std::vector<uint8_t> damaged = Reheaded(written.bytes, 1, {});
    damaged.insert(damaged.begin() + 20 + static_cast<long>(Config.size()), 0x7F);
    std::vector<uint8_t> notAJournal = written.bytes;
    std::memcpy(notAJournal.data(), "GIF8", 4);
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        uint64_t strayFrame; // 0: the program reads what the journal holds
        int code;            // the open's when it refuses, else JournalExitCode's
        std::string problem; // the start of the reason; empty: replayed whole
        std::string builds;  // the sentence after the reason
    } cases[] = {
        {"another build's journal that fits", other, 0, 0, "", ""},
        {"another build's journal that stops fitting", other, 7, ReplayRefusedExitCode,
         "it does not fit this program: in frame 7 ",
         "It was recorded by Velmora 0.4.2+0123456789ab on windows-x64; this " + here},
        {"this build's journal that stops fitting", written.bytes, 7, ReplayRefusedExitCode,
         "it does not fit this program: in frame 7 ",
         std::string("It was recorded by Velmora ") + JournalBuildVersion() + " on " +
             JournalBuildPlatform() + "; this " + here},
        {"a journal of format version 1 that stops fitting", Reheaded(written.bytes, 1, {}), 7,
         ReplayRefusedExitCode, "it does not fit this program: in frame 7 ",
         "It was recorded by a build that does not name itself (journal format 1); this " + here},
        {"a journal of a later format version",
         Reheaded(written.bytes, 3, HeaderNames("0.9.0+fedcba987654", "linux-arm64")), 0,
         ReplayRefusedExitCode, "it was written in another journal format version.",
         "It was recorded by Velmora 0.9.0+fedcba987654 on linux-arm64; this " + here},
        {"a damaged journal of format version 1", damaged, 0, ReplayRefusedExitCode,
         "it holds an event that is unknown or damaged.",
         "It was recorded by a build that does not name itself (journal format 1); this " + here},
        {"not a journal", notAJournal, 0, ReplayRefusedExitCode, "it is not a Velmora journal.",
         "This " + here},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int opened = Open(c.bytes);
        if (c.strayFrame == 0 && !c.problem.empty()) {
            EXPECT_EQ(opened, c.code);
        } else {
            ASSERT_EQ(opened, 0) << ShownText();
            const ReplayProgramRun run = RunReplayProgram(c.strayFrame, 0, 1000);
            EXPECT_EQ(JournalExitCode(run.exitCode), c.code);
        }
        const std::string text = ShownText();
        if (c.problem.empty()) {
            EXPECT_EQ(text, "");
        } else {
            const std::string start = "The journal \"" + path + "\" cannot be replayed: ";
            EXPECT_EQ(text.rfind(start + c.problem, 0), 0u) << text;
            if (!c.builds.empty()) {
                EXPECT_TRUE(text.ends_with(". " + c.builds)) << text;
            }
        }
        CloseJournal();
        Journal = JournalRecord{};
        FakeMessageBox.shown.clear();
    }
}

// A replay recorded again is a copy of the journal it replays, header and all: a journal of
// format version 1 stays one, one of another build keeps that build's names.
TEST_F(JournalReplay, ARecordedReplayCopiesTheHeaderOfItsJournal) {
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"this build's journal", written.bytes},
        {"a journal of format version 1", Reheaded(written.bytes, 1, {})},
        {"another build's journal",
         Reheaded(written.bytes, 2, HeaderNames("0.4.2+0123456789ab.dirty", "windows-x64"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::filesystem::path again = folder / "again.vjl";
        SetVariable("VELMORA_RECORD", again.string());
        ASSERT_EQ(Open(c.bytes), 0) << ShownText();
        JournalSettingsLoaded(640, 480);
        EXPECT_EQ(JournalExitCode(RunReplayProgram(0, 0, 1000).exitCode), 0);
        CloseJournal();
        EXPECT_TRUE(ReadAll(again) == c.bytes) << "the copy differs from the replayed journal";
        Journal = JournalRecord{};
        SetVariable("VELMORA_RECORD", "");
    }
}
