#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>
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

// The shipped config.ini (the repository's root) shows every key the program reads at its
// default, commented out: with the ';' taken from each ";Key=value" line it must give exactly
// the settings of an empty file, each of those keys must be read where it stands (0 or 2 in
// its place changes the setting of its name), and no setting may be left out.
TEST_F(SettingsTest, ShippedConfigShowsEveryKeyAtItsDefault) {
    std::ifstream file(VELMORA_SHIPPED_CONFIG, std::ios::binary);
    ASSERT_TRUE(file) << VELMORA_SHIPPED_CONFIG;
    std::vector<std::string> lines;
    std::vector<std::pair<size_t, std::string>> keys; // the line of each shown key, its name
    for (std::string line; std::getline(file, line);) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        const size_t equals = line.find('=');
        if (line.size() > 1 && line[0] == ';' &&
            std::isalpha(static_cast<unsigned char>(line[1])) && equals != std::string::npos) {
            line.erase(0, 1);
            keys.emplace_back(lines.size(), line.substr(0, equals - 1));
        }
        lines.push_back(line);
    }
    ASSERT_FALSE(keys.empty()) << "config.ini shows no key as ;Key=value";
    auto load = [&](const std::vector<std::string>& text) {
        std::string joined;
        for (const std::string& line : text) {
            joined += line + "\n";
        }
        Settings = SettingsRecord{};
        Load(joined);
        return DescribeSettings(Settings);
    };
    const std::map<std::string, std::string> defaults = load({});
    const std::map<std::string, std::string> shipped = load(lines);
    for (const auto& [field, value] : defaults) {
        EXPECT_EQ(shipped.at(field), value) << field << ": config.ini shows another value";
    }
    std::set<std::string> shown;
    for (const auto& [at, key] : keys) {
        bool read = false;
        for (const char* other : {"0", "2"}) {
            std::vector<std::string> changed = lines;
            changed[at] = key + "=" + other;
            const std::map<std::string, std::string> seen = load(changed);
            const auto setting = seen.find(key);
            read = read || (setting != seen.end() && setting->second != defaults.at(key));
        }
        EXPECT_TRUE(read) << key << " in config.ini (line " << at + 1
                          << ") is no key the program reads there";
        shown.insert(key);
    }
    for (const auto& [field, value] : defaults) {
        // Derived from the window keys, not read.
        if (field != "ClipRect" && field != "AspectRatio") {
            EXPECT_TRUE(shown.count(field) != 0) << field << " is missing from config.ini";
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
