// Font files that are not what they seem, as the only font the machine offers: each ends the
// start-up through the font stage's two boxes, never a hang or a start without text.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "e2e/e2e_harness.h"

namespace {
// The server goes with the test, however the test ends.
class FontsEndToEnd : public ::testing::Test {
  protected:
    void TearDown() override { StopXvfb(server); }
    XvfbServer server;
};

TEST_F(FontsEndToEnd, FontFilesThatCannotDrawEndStartUpThroughBothBoxes) {
    const std::string face = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
    const struct {
        const char* what;
        std::string command; // run in the font folder
        const char* code;
    } cases[] = {
        {"a FIFO", "mkfifo LiberationSans-Regular.ttf", "0x887A0002"},
        {"the first 40 KB of a face", "head -c 40960 '" + face + "' > LiberationSans-Regular.ttf",
         "0x80004005"},
    };
    ASSERT_TRUE(StartXvfb(server));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string workDir = MakeWorkDir("[game]\nDebug=1\n");
        const std::string fonts = workDir + "/fonts";
        std::filesystem::create_directory(fonts);
        ASSERT_EQ(std::system(("cd '" + fonts + "' && " + c.command).c_str()), 0);
        std::ofstream(workDir + "/fonts.conf")
            << "<?xml version=\"1.0\"?>\n<fontconfig>\n  <dir>" << fonts << "</dir>\n"
            << "  <cachedir>" << workDir << "/font-cache</cachedir>\n</fontconfig>\n";
        VelmoraProcess process;
        process.environment.push_back("FONTCONFIG_FILE=" + workDir + "/fonts.conf");
        ASSERT_TRUE(StartVelmora(process, &server, workDir));

        ASSERT_EQ(ConfirmMessageBoxes(process, server.display, 2, 30000), 2u)
            << ReadFile(process.stdoutPath) << ReadFile(process.stderrPath);
        ASSERT_TRUE(WaitForExit(process, 20000));
        EXPECT_EQ(process.exitCode, 0);
        const std::vector<std::string> boxes = RecordedMessageBoxes(process);
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_EQ(boxes[0].rfind("Error|Unable to create font wrapper.\nError code: ", 0), 0u)
            << boxes[0];
        EXPECT_NE(boxes[0].find(std::string("(") + c.code + ")"), std::string::npos) << boxes[0];
        EXPECT_EQ(boxes[1], "Error|Fonts initialization failed! Program will now terminate.");
        const std::string log = ReadFile(process.stdoutPath);
        EXPECT_NE(log.find("Loading fonts... ERROR: "), std::string::npos) << log;
        EXPECT_EQ(log.find("Entering main loop"), std::string::npos) << log;
    }
}
} // namespace
