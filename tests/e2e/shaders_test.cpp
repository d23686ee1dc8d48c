#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "e2e/e2e_harness.h"

namespace {
// Waits until the program has shown `count` boxes and the last one is on the screen.
Window WaitForBox(const XvfbServer& server, const VelmoraProcess& process, size_t count) {
    for (int waited = 0; waited < 30000; waited += 50) {
        if (RecordedMessageBoxes(process).size() >= count) {
            return WaitForWindow(server.display, "Error", 10000);
        }
        SleepMs(50);
    }
    return 0;
}

TEST(ShadersEndToEnd, MissingShaderFileEndsStartUpThroughBothBoxes) {
    XvfbServer server;
    ASSERT_TRUE(StartXvfb(server));
    const std::string workDir = MakeWorkDir("[game]\nDebug=1\n");
    ASSERT_EQ(std::remove((workDir + "/Shaders/main.hlsl").c_str()), 0);
    VelmoraProcess process;
    ASSERT_TRUE(StartVelmora(process, &server, workDir));

    const Window detailed = WaitForBox(server, process, 1);
    ASSERT_NE(detailed, 0u) << ReadFile(process.stderrPath);
    PressReturnIn(server.display, detailed);
    const Window stage = WaitForBox(server, process, 2);
    ASSERT_NE(stage, 0u);
    PressReturnIn(server.display, stage);
    ASSERT_TRUE(WaitForExit(process, 20000));
    EXPECT_EQ(process.exitCode, 0);

    const std::vector<std::string> boxes = RecordedMessageBoxes(process);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0], "Error|Unable to compile shader from file.\n"
                        "Error code: The system cannot find the file specified. (0x80070002)");
    EXPECT_EQ(boxes[1], "Error|Shaders initialization failed! Program will now terminate.");
    const std::string log = ReadFile(process.stdoutPath);
    const std::string errorLines = "Loading shaders... ERROR: -2147024894\nERROR: -2147024894\n";
    ASSERT_GE(log.size(), errorLines.size()) << log;
    EXPECT_EQ(log.substr(log.size() - errorLines.size()), errorLines) << log;
    EXPECT_EQ(log.find("Entering main loop"), std::string::npos);
    EXPECT_FALSE(WindowExists(server.display, "Error"));
    StopXvfb(server);
}
} // namespace
