#include <gtest/gtest.h>

#include <cmath>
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

TEST_F(SettingsTest, MissingFileGivesEveryDefault) {
    LoadSettings();
    EXPECT_FALSE(Settings.Fullscreen);
    EXPECT_EQ(Settings.WindowWidth, 800);
    EXPECT_EQ(Settings.WindowHeight, 600);
    EXPECT_EQ(Settings.WindowX, 0);
    EXPECT_EQ(Settings.WindowY, 0);
    EXPECT_FALSE(Settings.Borderless);
    EXPECT_EQ(Settings.ClipRect.right, 800);
    EXPECT_EQ(Settings.ClipRect.bottom, 600);
    EXPECT_EQ(Settings.AspectRatio, 800.0f / 600.0f);
    EXPECT_FALSE(Settings.VSync);
    EXPECT_FALSE(Settings.TripleBuffering);
    EXPECT_FALSE(Settings.Debug);
    EXPECT_TRUE(Settings.CameraWobble);
    EXPECT_EQ(Settings.mSensibility, 0.5f);
    EXPECT_EQ(Settings.xSensibility, 0.5f);
    EXPECT_FALSE(Settings.InvertMouseXAxis || Settings.InvertMouseYAxis ||
                 Settings.InvertControllerXAxis || Settings.InvertControllerYAxis);
    EXPECT_EQ(Settings.kForward, 0x57);
    EXPECT_EQ(Settings.kBackward, 0x53);
    EXPECT_EQ(Settings.kLeft, 0x41);
    EXPECT_EQ(Settings.kRight, 0x44);
    EXPECT_EQ(Settings.kSprint, 0xA0);
    EXPECT_EQ(Settings.kJump, 0x20);
    EXPECT_EQ(Settings.kAction, 0x45);
}

TEST_F(SettingsTest, LoadingPrefillsTheCpuHistoryWithZeros) {
    LoadSettings();
    // 99 zeros after the first load; a repeated prefill stays within the limit.
    ASSERT_GE(CpuUsage.History().size(), 99u);
    ASSERT_LE(CpuUsage.History().size(), 100u);
    for (int16_t value : CpuUsage.History()) {
        EXPECT_EQ(value, 0);
    }
}

TEST_F(SettingsTest, WindowGeometryAndClipRectangle) {
    Load("[display]\nWindowX=100\nWindowY=50\nWindowWidth=640\nWindowHeight=480\n"
         "Borderless=1\nVSync=2\nTripleBuffering=1\n");
    EXPECT_EQ(Settings.ClipRect.left, 100);
    EXPECT_EQ(Settings.ClipRect.top, 50);
    EXPECT_EQ(Settings.ClipRect.right, 740);
    EXPECT_EQ(Settings.ClipRect.bottom, 530);
    EXPECT_EQ(Settings.AspectRatio, 640.0f / 480.0f);
    EXPECT_TRUE(Settings.Borderless);
    EXPECT_TRUE(Settings.VSync);
    EXPECT_TRUE(Settings.TripleBuffering);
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

// Sizes that are zero or negative fall back to the default, so the aspect ratio stays finite.
TEST_F(SettingsTest, NonPositiveSizesFallBackToTheDefault) {
    struct Case {
        const char* text;
        int32_t width;
        int32_t height;
    };
    const Case cases[] = {
        {"[display]\nWindowWidth=0\nWindowHeight=0\n", 800, 600},
        {"[display]\nWindowWidth=-640\nWindowHeight=480\n", 800, 480},
        {"[display]\nWindowWidth=640\nWindowHeight=-1\n", 640, 600},
    };
    for (const Case& c : cases) {
        Load(c.text);
        EXPECT_EQ(Settings.WindowWidth, c.width) << c.text;
        EXPECT_EQ(Settings.WindowHeight, c.height) << c.text;
        EXPECT_TRUE(std::isfinite(Settings.AspectRatio)) << c.text;
        EXPECT_GT(Settings.AspectRatio, 0.0f) << c.text;
    }
}

TEST_F(SettingsTest, KeyCodesAndSensitivitiesReadAsText) {
    struct Case {
        const char* line;
        int32_t SettingsRecord::*field;
        int32_t expected;
    };
    const Case cases[] = {
        {"kJump=32", &SettingsRecord::kJump, 0x20},
        {"kJump=0x20", &SettingsRecord::kJump, 0x20},
        {"kForward=0X26", &SettingsRecord::kForward, 0x26},
        {"kLeft=  65  ", &SettingsRecord::kLeft, 65},
        {"kRight=0x1FFFF", &SettingsRecord::kRight, 0x1FFFF},
        {"kAction=E", &SettingsRecord::kAction, 0},
        {"kSprint=-5", &SettingsRecord::kSprint, -5},
    };
    for (const Case& c : cases) {
        Load(std::string("[controls]\n") + c.line + "\n");
        EXPECT_EQ(Settings.*c.field, c.expected) << c.line;
    }
}

TEST_F(SettingsTest, SensitivityTexts) {
    struct Case {
        const char* value;
        float expected;
    };
    const Case cases[] = {
        {"abc", 0.0f}, {"1.25", 1.25f}, {"  -2", -2.0f}, {"3e-1x", 0.3f}, {"inf", 0.0f},
        {"nan", 0.0f}, {".", 0.0f},     {"7.", 7.0f},    {"0x10", 0.0f},  {"", 0.0f},
    };
    for (const Case& c : cases) {
        Load(std::string("[controls]\nmSensibility=") + c.value + "\n");
        EXPECT_EQ(Settings.mSensibility, c.expected) << c.value;
        EXPECT_EQ(Settings.xSensibility, 0.5f);
    }
}

TEST_F(SettingsTest, TextValuesAreCutTo31Characters) {
    // 31 characters are seen: "0.5" and 28 zeros; the digits after them are cut off.
    Load("[controls]\nmSensibility=0.5" + std::string(28, '0') + "9\n" +
         "kJump=" + std::string(31, '0') + "32\n");
    EXPECT_EQ(Settings.mSensibility, 0.5f);
    EXPECT_EQ(Settings.kJump, 0);
}

TEST_F(SettingsTest, ReadingRules) {
    Load("; comment line\n"
         "# another comment\n"
         "[DISPLAY]\n"
         "  windowwidth = 1024  \n"
         "WINDOWHEIGHT=768 ; trailing comment\n"
         "WindowWidth=1\n" // the first occurrence counts
         "[Game]\n"
         "debug=1\n"
         "CameraWobble=0\n"
         "[controls]\n"
         "kForward=\"0x26\"\n"
         "broken line without equals\n"
         "InvertMouseYAxis=7\n");
    EXPECT_EQ(Settings.WindowWidth, 1024);
    EXPECT_EQ(Settings.WindowHeight, 768);
    EXPECT_TRUE(Settings.Debug);
    EXPECT_FALSE(Settings.CameraWobble);
    EXPECT_EQ(Settings.kForward, 0x26);
    EXPECT_TRUE(Settings.InvertMouseYAxis);
}

TEST_F(SettingsTest, MissingSectionsAndIntegerForms) {
    struct Case {
        const char* text;
        int32_t width;
        bool debug;
    };
    const Case cases[] = {
        {"[game]\nDebug=1\n", 800, true},               // no display section
        {"[display]\nWindowWidth=640\n", 640, false},   // no game section
        {"[display]\nWindowWidth=+640\n", 640, false},  // sign
        {"[display]\nWindowWidth=640.9\n", 640, false}, // fraction stops reading
        {"[display]\nWindowWidth=abc\n", 800, false},   // not a number: 0, then default
#ifdef _WIN32
        // The system's reader keeps the low 32 bits.
        {"[display]\nWindowWidth=99999999999\n", 1215752191, false},
#else
        {"[display]\nWindowWidth=99999999999\n", 2147483647, false}, // saturates
#endif
        {"[displays]\nWindowWidth=640\n[game]\nDebug=0\n", 800, false},
    };
    for (const Case& c : cases) {
        Load(c.text);
        EXPECT_EQ(Settings.WindowWidth, c.width) << c.text;
        EXPECT_EQ(Settings.Debug, c.debug) << c.text;
    }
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
