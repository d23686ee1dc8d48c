// The same journal replayed by the Linux build and by the Windows build under Wine: the
// same frames with the same button states, pause transitions and simulation, and the
// Windows build, recording its replay, writes the journal it read byte for byte.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/e2e_harness.h"

namespace {
constexpr int ReplayTimeoutMs = 600000;

std::vector<std::vector<std::string>> ReadFrames(const std::string& path) {
    std::vector<std::vector<std::string>> frames;
    std::istringstream in(ReadFile(path));
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::vector<std::string> fields;
        for (std::string field; words >> field;) {
            fields.push_back(field);
        }
        frames.push_back(fields);
    }
    return frames;
}

class JournalParity : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(StartXvfb(server)) << "Xvfb did not start"; }
    void TearDown() override {
        if (process.pid > 0) {
            WaitForExit(process, 0);
        }
        StopXvfb(server);
    }
    // Replays the kept tour journal with the program the environment names; returns the
    // dump folder.
    std::string Replay(const std::string& record) {
        const std::string folder = MakeWorkDir("");
        setenv("VELMORA_REPLAY", (SourceDirectory() + "/tests/data/tour.vjl").c_str(), 1);
        setenv("VELMORA_DUMP", (folder + "/dump").c_str(), 1);
        if (!record.empty()) {
            setenv("VELMORA_RECORD", record.c_str(), 1);
        }
        EXPECT_TRUE(StartVelmora(process, &server, folder));
        unsetenv("VELMORA_REPLAY");
        unsetenv("VELMORA_DUMP");
        unsetenv("VELMORA_RECORD");
        EXPECT_TRUE(WaitForExit(process, ReplayTimeoutMs)) << "the replay did not end";
        EXPECT_EQ(process.exitCode, 0) << ReadFile(process.stderrPath);
        return folder + "/dump";
    }

    XvfbServer server;
    VelmoraProcess process;
};

TEST_F(JournalParity, BothBuildsReplayTheTourToTheSameStates) {
    const std::string windowsBinary = std::getenv("VELMORA_BINARY");
    const std::string launcher = std::getenv("VELMORA_LAUNCHER");
    const std::string again = MakeWorkDir("", false) + "/again.vjl";
    const std::string windows = Replay(again);
    EXPECT_TRUE(ReadFile(again) == ReadFile(SourceDirectory() + "/tests/data/tour.vjl"))
        << "the Windows build recorded another journal than it replayed";

    setenv("VELMORA_BINARY", VELMORA_LINUX_BINARY, 1);
    unsetenv("VELMORA_LAUNCHER");
    const std::string native = Replay("");
    setenv("VELMORA_BINARY", windowsBinary.c_str(), 1);
    setenv("VELMORA_LAUNCHER", launcher.c_str(), 1);

    const auto windowsFrames = ReadFrames(windows + "/frames.txt");
    const auto linuxFrames = ReadFrames(native + "/frames.txt");
    ASSERT_EQ(windowsFrames.size(), linuxFrames.size());
    ASSERT_GT(linuxFrames.size(), 100u);
    int pauses = 0;
    for (size_t i = 0; i < linuxFrames.size(); ++i) {
        const auto& w = windowsFrames[i];
        const auto& l = linuxFrames[i];
        ASSERT_EQ(w.size(), 19u);
        ASSERT_EQ(l.size(), 19u);
        SCOPED_TRACE("frame " + l[0]);
        ASSERT_EQ(w[0], l[0]);
        ASSERT_EQ(w[7], l[7]) << "game state";
        ASSERT_EQ(w[8], l[8]) << "button states";
        ASSERT_EQ(w[18], l[18]) << "CPU sample";
        // Player, yaw, pitch, then the three cubes.
        for (const size_t field : {2, 3, 4, 5, 6, 9, 10, 11, 12, 13, 14, 15, 16, 17}) {
            ASSERT_NEAR(std::stod(w[field]), std::stod(l[field]), 1e-4) << "field " << field;
        }
        if (i > 0 && l[7] == "paused" && linuxFrames[i - 1][7] == "running") {
            ++pauses;
        }
    }
    EXPECT_EQ(pauses, 1);
}
} // namespace
