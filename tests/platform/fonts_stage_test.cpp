// The fonts stage where it fails before any drawing: no font to be found, no device.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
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

TEST(FontFactory, OnlyTheKnownVersion) {
    FontFactory* factory = nullptr;
    EXPECT_EQ(CreateFontFactory(0x1000, &factory), StatusInvalidArgument);
    EXPECT_EQ(factory, nullptr);
}
} // namespace
