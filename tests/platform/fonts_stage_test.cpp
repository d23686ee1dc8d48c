// The fonts stage where it fails before any drawing: no font to be found, no device, font
// folders that hold what is no font.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "graphics/fonts.h"
#include "services/app_state.h"
#include "unit/fakes/fakes.h"

namespace {
class FontsStageTest : public ::testing::Test {
  protected:
    void SetUp() override {
        FakeMessageBox.shown.clear();
        LastStatus = StatusOk;
    }
    void TearDown() override {
        ReleaseFiles();
        unsetenv("FONTCONFIG_FILE");
    }
};

TEST_F(FontsStageTest, NoFontFamilyFoundReportsTheWrapper) {
    // A font configuration that knows no font folder at all.
    char path[] = "/tmp/velmora-fonts-XXXXXX";
    const int file = mkstemp(path);
    ASSERT_GE(file, 0);
    const std::string config = "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n";
    ASSERT_EQ(write(file, config.data(), config.size()), static_cast<ssize_t>(config.size()));
    close(file);
    setenv("FONTCONFIG_FILE", path, 1);

    EXPECT_EQ(LoadFonts(), StatusNotFound);
    std::remove(path);
    EXPECT_EQ(LastStatus, StatusNotFound);
    ASSERT_EQ(FakeMessageBox.shown.size(), 1u);
    EXPECT_EQ(FakeMessageBox.shown[0].text,
              L"Unable to create font wrapper.\nError code: The object was not found. "
              L"(0x887A0002)");
    EXPECT_NE(FontSet.factory, nullptr);
    EXPECT_EQ(FontSet.arialFont, nullptr) << "Arial comes first and stops the stage";
    EXPECT_EQ(FontSet.courierFont, nullptr);
}

TEST_F(FontsStageTest, NoDeviceReportsTheWrapper) {
    EXPECT_EQ(LoadFonts(), StatusInvalidArgument);
    ASSERT_EQ(FakeMessageBox.shown.size(), 1u);
    EXPECT_EQ(FakeMessageBox.shown[0].text,
              L"Unable to create font wrapper.\nError code: The parameter is incorrect. "
              L"(0x80070057)");
}

// Font folders of the test's own, each case's files in them, and a configuration that names
// the folders (with a cache folder of its own, so that every case is scanned anew).
TEST_F(FontsStageTest, FontFilesAreOpenedAsTheOtherFilesAndMustDrawTheSystemsStrings) {
    namespace fs = std::filesystem;
    const fs::path face = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
    const struct {
        const char* what;
        std::string command; // run in the case's folder, which holds fonts/ and other/
        Status status;       // InvalidArgument: a face was found and drawn, then no device
    } cases[] = {
        {"a FIFO as the only font", "mkfifo fonts/LiberationSans-Regular.ttf", StatusNotFound},
        {"a link to a FIFO as the only font",
         "mkfifo other/pipe && ln -s ../other/pipe fonts/LiberationSans-Regular.ttf",
         StatusNotFound},
        {"the first 40 KB of a face as the only font",
         "head -c 40960 '" + face.string() + "' > fonts/LiberationSans-Regular.ttf", StatusFail},
        {"a FIFO in another folder than the face",
         "cp '" + face.string() + "' fonts/ && mkfifo other/LiberationMono-Regular.ttf",
         StatusInvalidArgument},
        {"a FIFO in a folder below the face's",
         "cp '" + face.string() + "' fonts/ && mkdir fonts/below && mkfifo fonts/below/pipe.ttf",
         StatusInvalidArgument},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        char pattern[] = "/tmp/velmora-font-files-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        const fs::path folder = pattern;
        fs::create_directory(folder / "fonts");
        fs::create_directory(folder / "other");
        ASSERT_EQ(std::system(("cd '" + folder.string() + "' && " + c.command).c_str()), 0);
        const fs::path config = folder / "fonts.conf";
        std::ofstream(config) << "<?xml version=\"1.0\"?>\n<fontconfig>\n"
                              << "  <dir>" << (folder / "fonts").string() << "</dir>\n"
                              << "  <dir>" << (folder / "other").string() << "</dir>\n"
                              << "  <cachedir>" << (folder / "cache").string() << "</cachedir>\n"
                              << "</fontconfig>\n";
        setenv("FONTCONFIG_FILE", config.c_str(), 1);
        FakeMessageBox.shown.clear();

        alarm(60); // an open that waits on a FIFO ends the test here
        EXPECT_EQ(static_cast<uint32_t>(LoadFonts()), static_cast<uint32_t>(c.status));
        alarm(0);
        ASSERT_EQ(FakeMessageBox.shown.size(), 1u);
        EXPECT_EQ(FakeMessageBox.shown[0].text.rfind(L"Unable to create font wrapper.\n", 0), 0u)
            << std::string(FakeMessageBox.shown[0].text.begin(),
                           FakeMessageBox.shown[0].text.end());
        ReleaseFiles();
        fs::remove_all(folder);
    }
}

TEST(FontFactory, OnlyTheKnownVersion) {
    FontFactory* factory = nullptr;
    EXPECT_EQ(CreateFontFactory(0x1000, &factory), StatusInvalidArgument);
    EXPECT_EQ(factory, nullptr);
}
} // namespace
