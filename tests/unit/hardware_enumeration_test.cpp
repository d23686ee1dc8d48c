// The hardware enumeration stage against a display service whose modes, memory and
// failures the test sets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/hardware_enumeration.h"
#include "services/debug_console.h"
#include "services/failure_report.h"
#include "services/settings.h"
#include "unit/fakes/fake_display.h"
#include "unit/fakes/fakes.h"

namespace {
// Every global the enumeration stage reads or writes is reset here, so each run starts from a
// 1600x900 desktop, 8 GiB of physical memory and debug output going to an open console.
class HardwareEnumeration : public testing::Test {
  protected:
    // The table-driven tests below call SetUp again at the top of each case, because the cases
    // share these globals and the framework runs SetUp only once per test.
    void SetUp() override {
        Settings = SettingsRecord{};
        Settings.Debug = true;
        DebugConsole.open = true;
        FakeConsole = FakeConsoleRecord{};
        FakeMessageBox = FakeMessageBoxRecord{};
        FakeStatus = FakeStatusRecord{};
        FakeProcessStats = FakeProcessStatsRecord{};
        FakeProcessStats.totalPhysicalBytes = 8ull << 30;
        FakeDisplay = FakeDisplayRecord{};
        FakeDisplay.desktop = ScreenRect{0, 0, 1600, 900};
        HardwareInfo = HardwareInfoRecord{};
    }
};

// Only modes of exactly the desktop's width and height are expected in the log, each as its
// refresh numerator and denominator, and the last such mode is kept: in the first case 60 1 and 75
// 1 are logged and 75/1 stays. The 900x1600 mode shows that width and height are not swapped.
// Memory is logged in whole megabytes, rounded down, so (1 << 20) - 1 bytes gives 0mb and 3 << 30
// gives 3072mb.
TEST_F(HardwareEnumeration, LogsEveryModeOfTheDesktopSizeAndKeepsTheLast) {
    struct Case {
        const char* name;
        std::vector<DisplayMode> modes;
        uint64_t videoMemory;
        const wchar_t* log;
        uint32_t numerator;
        uint32_t denominator;
        int32_t videoMemoryMB;
    };
    const Case cases[] = {
        {"two matches among others",
         {{800, 600, 60, 1}, {1600, 900, 60, 1}, {1600, 900, 75, 1}, {1024, 768, 70, 1}},
         512ull << 20,
         L"Enumerating hardware... 60 1 75 1 512mb done\n",
         75,
         1,
         512},
        {"no match keeps 0/0",
         {{800, 600, 60, 1}, {1600, 1200, 60, 1}, {900, 1600, 60, 1}},
         0,
         L"Enumerating hardware... 0mb done\n",
         0,
         0,
         0},
        {"a display without a rate is kept as it reports",
         {{1600, 900, 0, 1}},
         (1ull << 20) - 1,
         L"Enumerating hardware... 0 1 0mb done\n",
         0,
         1,
         0},
        {"no modes at all", {}, 3ull << 30, L"Enumerating hardware... 3072mb done\n", 0, 0, 3072},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        FakeDisplay.modes = c.modes;
        FakeDisplay.dedicatedVideoMemory = c.videoMemory;
        EXPECT_EQ(EnumerateHardware(), StatusOk);
        EXPECT_EQ(FakeConsole.written, c.log);
        EXPECT_EQ(HardwareInfo.refreshNumerator, c.numerator);
        EXPECT_EQ(HardwareInfo.refreshDenominator, c.denominator);
        EXPECT_EQ(HardwareInfo.videoMemoryMB, c.videoMemoryMB);
        EXPECT_EQ(HardwareInfo.totalPhysicalMemory, 8ull << 30);
        // Each successful run is expected to release the display service three times, whatever
        // modes it found.
        EXPECT_EQ(FakeDisplay.releases, 3);
        EXPECT_TRUE(FakeMessageBox.shown.empty());
    }
}

// With Debug off nothing reaches the console, yet the fields match a debug run: 2 << 30 bytes
// gives 2048 MB.
TEST_F(HardwareEnumeration, FillsTheSameFieldsSilentlyWithoutDebug) {
    Settings.Debug = false;
    FakeDisplay.modes = {{1600, 900, 144, 1}};
    FakeDisplay.dedicatedVideoMemory = 2ull << 30;
    EXPECT_EQ(EnumerateHardware(), StatusOk);
    EXPECT_EQ(FakeConsole.written, L"");
    EXPECT_EQ(HardwareInfo.refreshNumerator, 144u);
    EXPECT_EQ(HardwareInfo.refreshDenominator, 1u);
    EXPECT_EQ(HardwareInfo.videoMemoryMB, 2048);
    EXPECT_EQ(HardwareInfo.totalPhysicalMemory, 8ull << 30);
}

// Each case makes one step fail and expects that status back, exactly one message box whose text
// FormatFailureText builds from the step's failure code and that status, and a log that starts the
// line but never reaches done.
TEST_F(HardwareEnumeration, AFailingStepShowsItsBoxAndReturnsItsStatus) {
    struct Case {
        const char* name;
        // A pointer to the status member of FakeDisplayRecord that the failing step reports.
        Status FakeDisplayRecord::*step; // null: the memory query fails
        int32_t lastError;
        Status expected;
        int32_t code;
        const wchar_t* logTail;
    };
    const Case cases[] = {
        {"interface", &FakeDisplayRecord::openStatus, 0, StatusNotFound, FailureFactory,
         L"ERROR: -2005270526\n"},
        {"adapter", &FakeDisplayRecord::adapterStatus, 0, StatusNotFound, FailureAdapter,
         L"ERROR: -2005270526\n"},
        {"output", &FakeDisplayRecord::outputStatus, 0, StatusNotFound, FailureOutput,
         L"ERROR: -2005270526\n"},
        {"mode count", &FakeDisplayRecord::modeCountStatus, 0, StatusFail, FailureModeCount,
         L"ERROR: -2147467259\n"},
        {"mode list", &FakeDisplayRecord::modeListStatus, 0, StatusFail, FailureModeList,
         L"ERROR: -2147467259\n"},
        {"description", &FakeDisplayRecord::descriptionStatus, 0, StatusInvalidArgument,
         FailureGpuDescription, L"ERROR: -2147024809\n"},
        {"memory with an error number", nullptr, 12, StatusFromBits(0x8007000Cu), FailureMemoryInfo,
         L"ERROR: -2147024884\n"},
        // A failed query that left no error number must not pass for a success.
        {"memory without an error number", nullptr, 0, StatusFail, FailureMemoryInfo,
         L"ERROR: -2147467259\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        FakeDisplay.modes = {{1600, 900, 60, 1}};
        if (c.step != nullptr) {
            // The expected status is also the injected one, so the test checks that the step's own
            // status passes through unchanged.
            FakeDisplay.*c.step = c.expected;
        } else {
            // Zero physical bytes makes the memory query fail; lastError is the error number left
            // behind, and 0 checks that a missing number still yields a failure status.
            FakeProcessStats.totalPhysicalBytes = 0;
            FakeStatus.lastError = c.lastError;
        }
        EXPECT_EQ(EnumerateHardware(), c.expected);
        ASSERT_EQ(FakeMessageBox.shown.size(), 1u);
        wchar_t expectedBox[FailureTextCapacity];
        FormatFailureText(c.code, c.expected, StatusText(c.expected), expectedBox);
        EXPECT_EQ(FakeMessageBox.shown[0].text, expectedBox);
        EXPECT_EQ(FakeMessageBox.shown[0].caption, L"Error");
        const std::wstring& log = FakeConsole.written;
        // rfind with a start position of 0 can only match at the front, so this checks that the
        // log begins with the prefix.
        EXPECT_EQ(log.rfind(L"Enumerating hardware... ", 0), 0u);
        EXPECT_TRUE(log.ends_with(c.logTail));
        EXPECT_EQ(log.find(L"done"), std::wstring::npos);
    }
}
} // namespace
