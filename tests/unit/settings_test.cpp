#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "platform/profile.h"
#include "services/cpu_usage_sampler.h"
#include "services/settings.h"
#include "unit/config_cases.h"
#include "unit/temp_folder.h"

namespace fs = std::filesystem;

namespace {
// Runs LoadSettings in a working folder of its own, with or without a config.ini.
class SettingsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        previous = fs::current_path();
        folder = MakeTempFolder("velmora-settings-");
        fs::current_path(folder);
        Settings = SettingsRecord{};
    }
    void TearDown() override {
        fs::current_path(previous);
        fs::remove_all(folder);
    }
    void Load(const std::string& text) {
        std::ofstream("config.ini") << text;
        LoadSettings();
    }

    fs::path previous;
    fs::path folder;
};

TEST_F(SettingsTest, LoadingPrefillsTheCpuHistoryWithZeros) {
    LoadSettings();
    // 99 zeros after the first load; a repeated prefill stays within the limit.
    ASSERT_GE(CpuUsage.History().size(), 99u);
    ASSERT_LE(CpuUsage.History().size(), 100u);
    for (int16_t value : CpuUsage.History()) {
        EXPECT_EQ(value, 0);
    }
}

TEST_F(SettingsTest, FullscreenIgnoresTheWindowKeysAndBorderless) {
    Load("[display]\nFullscreen=1\nWindowWidth=1234\nWindowHeight=567\nWindowX=9\n"
         "Borderless=1\n");
    EXPECT_TRUE(Settings.Fullscreen);
    EXPECT_NE(Settings.WindowWidth, 1234);
    EXPECT_NE(Settings.WindowHeight, 567);
    EXPECT_EQ(Settings.WindowX, 0);
    EXPECT_FALSE(Settings.Borderless);
}

// The shared table: each file gives exactly the settings listed, every other one its default.
TEST_F(SettingsTest, TableOfConfigFiles) {
    std::vector<std::string> errors;
    const std::vector<ConfigCase> cases = ReadConfigCases(VELMORA_CONFIG_CASES, &errors);
    for (const std::string& error : errors) {
        ADD_FAILURE() << error;
    }
    ASSERT_FALSE(cases.empty());
    for (const ConfigCase& c : cases) {
        SCOPED_TRACE("case at line " + std::to_string(c.line) + ": " + c.name);
        fs::remove_all("config.ini");
        if (c.hasFile) {
            std::ofstream("config.ini", std::ios::binary) << c.bytes;
        }
        Settings = SettingsRecord{};
        LoadSettings();
        const std::map<std::string, std::string> seen = DescribeSettings(Settings);
        for (const auto& [field, value] : c.expected) {
            EXPECT_EQ(seen.at(field), value) << field;
        }
    }
}

#ifndef _WIN32
// What is not a regular file reads as a missing one, at once: a FIFO would block the open
// for ever, /dev/zero never ends, a folder has no text.
TEST_F(SettingsTest, AHeldFileIsReadOnceForAllItsKeys) {
    std::ofstream("held.ini") << "[display]\nWindowWidth=1024\n[controls]\nkJump=0x41\n";
    HoldProfileFile(L"./held.ini");
    // Gone from the disk: what is read now comes from the one reading of the hold.
    fs::remove("held.ini");
    EXPECT_EQ(ReadProfileInt(L"display", L"WindowWidth", 1, L"./held.ini"), 1024);
    wchar_t text[32];
    ReadProfileString(L"controls", L"kJump", L"", text, 32, L"./held.ini");
    EXPECT_STREQ(text, L"0x41");
    // Another file is read as usual.
    EXPECT_EQ(ReadProfileInt(L"display", L"WindowWidth", 7, L"./other.ini"), 7);
    ReleaseProfileFile();
    EXPECT_EQ(ReadProfileInt(L"display", L"WindowWidth", 1, L"./held.ini"), 1);
    // A file that could not be read when held reads as missing until released.
    HoldProfileFile(L"./held.ini");
    std::ofstream("held.ini") << "[display]\nWindowWidth=640\n";
    EXPECT_EQ(ReadProfileInt(L"display", L"WindowWidth", 1, L"./held.ini"), 1);
    ReleaseProfileFile();
    EXPECT_EQ(ReadProfileInt(L"display", L"WindowWidth", 1, L"./held.ini"), 640);
}

TEST_F(SettingsTest, SpecialFilesReadAsMissing) {
    struct Case {
        const char* name;
        bool (*make)();
    };
    const Case cases[] = {
        {"FIFO", [] { return mkfifo("config.ini", 0600) == 0; }},
        {"link to /dev/zero", [] { return symlink("/dev/zero", "config.ini") == 0; }},
        {"folder", [] { return mkdir("config.ini", 0700) == 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all("config.ini");
        ASSERT_TRUE(c.make());
        // In a child that the alarm ends if reading hangs; it exits 0 with every default.
        EXPECT_EXIT(
            {
                alarm(10);
                Settings = SettingsRecord{};
                LoadSettings();
                const bool defaults = Settings.WindowWidth == 800 && Settings.kJump == 0x20 &&
                                      Settings.CameraWobble && !Settings.Debug;
                std::_Exit(defaults ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "");
    }
}
#endif
} // namespace
