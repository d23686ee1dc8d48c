#pragma once
// Test implementations of platform services. A test program links the object library of a
// fake (fake_console, fake_message_box, fake_process_stats, fake_status) instead of the real
// service, and drives or reads it through these records.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/status.h"
#include "platform/window.h"

struct FakeConsoleRecord {
    bool opened = false;
    bool openFails = false; // OpenConsole finds nothing to write to
    std::wstring written;   // everything written, in order
};
extern FakeConsoleRecord FakeConsole;

struct ShownMessageBox {
    WindowHandle owner = nullptr;
    std::wstring text;
    std::wstring caption;
};
struct FakeMessageBoxRecord {
    std::vector<ShownMessageBox> shown;
};
extern FakeMessageBoxRecord FakeMessageBox;

struct FakeProcessStatsRecord {
    uint64_t tickMs = 1000;
    int32_t clockMs = 0;
    bool systemTimesFail = false;
    bool processTimesFail = false;
    uint64_t systemIdle = 0; // 100 ns units
    uint64_t systemKernel = 0;
    uint64_t systemUser = 0;
    uint64_t processKernel = 0;
    uint64_t processUser = 0;
    uint64_t workingSetBytes = 0;
    bool workingSetFails = false;
    uint64_t totalPhysicalBytes = 0;
};
extern FakeProcessStatsRecord FakeProcessStats;

struct FakeStatusRecord {
    std::map<Status, std::wstring> texts; // the platform's texts; missing codes have none
    int32_t lastError = 0;
};
extern FakeStatusRecord FakeStatus;
