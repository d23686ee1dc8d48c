#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "e2e/e2e_harness.h"
#include "e2e/slow_shader.h"

namespace {
// A missing file, and a missing folder: the path-not-found that Windows gives for it.
TEST(ShadersEndToEnd, MissingShaderFileOrFolderEndsStartUpThroughBothBoxes) {
    const struct {
        const char* what;
        bool copyShaders;
        const char* text;  // the box's error code line
        const char* error; // the log's error line
    } cases[] = {
        {"main.hlsl missing", true,
         "Error code: The system cannot find the file specified. (0x80070002)",
         "ERROR: -2147024894\n"},
        {"Shaders missing", false,
         "Error code: The system cannot find the path specified. (0x80070003)",
         "ERROR: -2147024893\n"},
    };
    XvfbServer server;
    ASSERT_TRUE(StartXvfb(server));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string workDir = MakeWorkDir("[game]\nDebug=1\n", c.copyShaders);
        if (c.copyShaders) {
            ASSERT_EQ(std::remove((workDir + "/Shaders/main.hlsl").c_str()), 0);
        }
        VelmoraProcess process;
        ASSERT_TRUE(StartVelmora(process, &server, workDir));

        ASSERT_EQ(ConfirmMessageBoxes(process, server.display, 2, 30000), 2u)
            << ReadFile(process.stderrPath);
        ASSERT_TRUE(WaitForExit(process, 20000));
        EXPECT_EQ(process.exitCode, 0);

        const std::vector<std::string> boxes = RecordedMessageBoxes(process);
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_EQ(boxes[0], std::string("Error|Unable to compile shader from file.\n") + c.text);
        EXPECT_EQ(boxes[1], "Error|Shaders initialization failed! Program will now terminate.");
        const std::string log = ReadFile(process.stdoutPath);
        const std::string errorLines = std::string("Loading shaders... ") + c.error + c.error;
        ASSERT_GE(log.size(), errorLines.size()) << log;
        EXPECT_EQ(log.substr(log.size() - errorLines.size()), errorLines) << log;
        EXPECT_EQ(log.find("Entering main loop"), std::string::npos);
        EXPECT_FALSE(WindowExists(server.display, "Error"));
    }
    StopXvfb(server);
}
// Shader files that are not what they seem: each ends the start-up through the stage's two
// boxes, with its own code, never a hang, a crash or memory without end.
TEST(ShadersEndToEnd, HostileShaderFilesEndStartUpThroughBothBoxes) {
    std::string nested = "float4 main() : SV_Target { return ";
    nested += std::string(5000, '(') + "1" + std::string(5000, ')') + "; }\n";
    // Each macro quadruples the one before: the expansion never ends in practice.
    const std::string exponential = "#define A(x) x x x x\n#define B(x) A(A(A(A(x))))\n"
                                    "#define C(x) B(B(B(B(x))))\n#define D(x) C(C(C(C(x))))\n"
                                    "float4 main() : SV_Target { return D(D(D(1))); }\n";
    const std::string slow = MakeWorkDir("", false) + "/slow.hlsl";
    std::ofstream(slow) << SlowShaderSource(12000);
    const struct {
        const char* what;
        std::string command; // run in the work folder's Shaders to make main.hlsl
        const char* code;
    } cases[] = {
        {"a FIFO", "rm main.hlsl && mkfifo main.hlsl", "0x80070005"},
        {"a link to /dev/zero", "rm main.hlsl && ln -s /dev/zero main.hlsl", "0x80070005"},
        {"a folder", "rm main.hlsl && mkdir main.hlsl", "0x80070005"},
        {"a file of 2 MiB", "head -c 2097152 /dev/zero | tr '\\0' ' ' > main.hlsl", "0x800700DF"},
        {"5000 nested parentheses", "cat > main.hlsl <<'EOF'\n" + nested + "EOF", "0x80004005"},
        {"a macro that expands without end", "cat > main.hlsl <<'EOF'\n" + exponential + "EOF",
         "0x80004005"},
        // Valid, but the driver's compiler recurses deeper than the main thread's stack goes
        // and takes longer than a compilation may.
        {"12,000 plain statements", "cp '" + slow + "' main.hlsl", "0x80004005"},
#ifndef VELMORA_SANITIZED
        // Found by the shader fuzz target: it crashes the compiler library, which then runs
        // in a process of its own (not in the sanitizer build, which compiles in the process).
        {"a malformed program that crashes the compiler",
         "cp '" + SourceDirectory() + "/tests/fuzz/shader_corpus/compiler-crash.hlsl' plain.hlsl",
         "0x80004005"},
#endif
    };
    XvfbServer server;
    ASSERT_TRUE(StartXvfb(server));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string workDir = MakeWorkDir("[game]\nDebug=1\n");
        ASSERT_EQ(std::system(("cd '" + workDir + "/Shaders' && " + c.command).c_str()), 0);
        VelmoraProcess process;
        ASSERT_TRUE(StartVelmora(process, &server, workDir));
        ASSERT_EQ(ConfirmMessageBoxes(process, server.display, 2, 30000), 2u)
            << ReadFile(process.stderrPath);
        ASSERT_TRUE(WaitForExit(process, 20000));
        EXPECT_EQ(process.exitCode, 0) << "-1: ended by a signal";
        const std::vector<std::string> boxes = RecordedMessageBoxes(process);
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_NE(boxes[0].find(std::string("(") + c.code + ")"), std::string::npos) << boxes[0];
        EXPECT_EQ(boxes[1], "Error|Shaders initialization failed! Program will now terminate.");
        EXPECT_EQ(ReadFile(process.stdoutPath).find("Entering main loop"), std::string::npos);
    }
    StopXvfb(server);
}
} // namespace
