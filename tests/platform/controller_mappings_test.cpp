// The controller mapping file: a gamecontrollerdb.txt in the working folder gives a joystick
// SDL has no layout for a controller mapping when the controller service starts, so it fills
// a slot; a missing, malformed or special file changes nothing and the start still succeeds.
//
// Each case runs in a process of its own, since the file is read once, when the service
// starts: a virtual joystick of no known kind is plugged in first so its GUID can be written
// into the file, then the input stage's registration starts the services.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "input/input_stage.h"
#include "input/input_state.h"
#include "platform/gamepad.h"
#include "platform/input_frames.h"
#include "platform/virtual_pad.h"

namespace {
constexpr const char* PadName = "Velmora Test Stick";

enum class FileKind { None, Mapping, Malformed, Directory, Pipe, Large, BeyondLimit };

struct MappingCase {
    const char* name;
    FileKind file;
    bool mapped; // whether the joystick must read as a controller
};

// Failures in the child process: printed for the parent to show, counted for the exit code.
int ChildFailures = 0;

void Fail(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputc('\n', stderr);
    ++ChildFailures;
}

std::string GuidOf(const VirtualPad& pad) {
    char text[33] = {};
    SDL_JoystickGetGUIDString(SDL_JoystickGetGUID(pad.joystick), text, sizeof text);
    return text;
}

void WriteMappingFile(FileKind kind, const std::string& guid) {
    const char* path = "gamecontrollerdb.txt";
    switch (kind) {
    case FileKind::None:
        break;
    case FileKind::Mapping:
        // A comment and another platform's line are passed over; the Linux line is taken.
        std::ofstream(path) << "# Velmora test mappings\n"
                            << guid << ",Elsewhere,a:b0,platform:Windows,\n"
                            << guid << "," << PadName
                            << ",a:b3,b:b2,x:b1,y:b0,start:b6,leftx:a0,lefty:a1,"
                               "platform:Linux,\n";
        break;
    case FileKind::Malformed:
        std::ofstream(path, std::ios::binary)
            << "not a mapping\n"
            << guid << ",\n"
            << guid << "," << PadName << ",a:zz9,b:,:,platform:Linux\n"
            << std::string(5000, 'x') << "\n"
            << std::string("\0\xff\xfe,,,\n", 8);
        break;
    case FileKind::Large:
    case FileKind::BeyondLimit: {
        // Lines of other controllers, each a valid mapping for this platform, with Windows
        // line ends: 25,000 after the pad's line (1.7 MB, near the size limit), or 2048 before it
        // (beyond what is taken).
        std::ofstream file(path, std::ios::binary);
        const auto others = [&](int count) {
            char other[33];
            for (int i = 0; i < count; ++i) {
                std::snprintf(other, sizeof other, "03000000%08x0000%012x", i, i);
                file << other << ",Other " << i << ",a:b0,b:b1,leftx:a0,platform:Linux,\r\n";
            }
        };
        if (kind == FileKind::BeyondLimit) {
            others(2048);
        }
        file << guid << "," << PadName
             << ",a:b3,b:b2,x:b1,y:b0,start:b6,leftx:a0,lefty:a1,platform:Linux,\r\n";
        if (kind == FileKind::Large) {
            others(25000);
        }
        break;
    }
    case FileKind::Directory:
        mkdir(path, 0700);
        break;
    case FileKind::Pipe:
        mkfifo(path, 0600);
        break;
    }
}

// Plugs, writes the file, starts the services, and reads the slots.
void CheckCase(const MappingCase& mappingCase) {
    if (!SetUpInputWithoutDisplay() || SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) {
        Fail("SDL did not start: %s", SDL_GetError());
        return;
    }
    VirtualPad early = Attach(PadName, SDL_JOYSTICK_TYPE_UNKNOWN);
    WriteMappingFile(mappingCase.file, GuidOf(early));

    if (RegisterInputDevices() != StatusOk) {
        Fail("the input stage failed");
    }
    if (SDL_IsGameController(0) != (mappingCase.mapped ? SDL_TRUE : SDL_FALSE)) {
        Fail("SDL %s the joystick as a controller", mappingCase.mapped ? "does not see" : "sees");
    }
    if ((ControllerSlots[0].connected != 0) != mappingCase.mapped) {
        Fail("slot 0 connected: %d", ControllerSlots[0].connected);
    }
    // Through the mapping, the joystick's button 3 is A and its button 6 is Start.
    SDL_JoystickSetVirtualButton(early.joystick, 3, 1);
    SDL_JoystickSetVirtualButton(early.joystick, 6, 1);
    DrainMessages();
    GamepadState state;
    const Status status = ReadGamepadState(0, &state);
    if (mappingCase.mapped && (status != StatusOk || state.buttons != (0x1000 | 0x0010))) {
        Fail("slot 0: status %d, buttons 0x%04x", status, state.buttons);
    }
    if (!mappingCase.mapped && status != GamepadNotConnected) {
        Fail("slot 0 reads a controller: status %d", status);
    }

    // A second joystick of the same kind plugged in while the program runs.
    VirtualPad late = Attach(PadName, SDL_JOYSTICK_TYPE_UNKNOWN);
    DrainMessages();
    if ((ControllerSlots[1].connected != 0) != mappingCase.mapped) {
        Fail("slot 1 connected: %d", ControllerSlots[1].connected);
    }
    Detach(late);
    Detach(early);
    DrainMessages();
    if (ControllerSlots[0].connected != 0 || ControllerSlots[1].connected != 0) {
        Fail("a slot stays connected after unplugging");
    }
}

// Runs in the child process, in a working folder of its own.
[[noreturn]] void RunCase(const MappingCase& mappingCase) {
    alarm(20); // a start that blocks on the file ends the child instead of the test
    char folder[] = "/tmp/velmora-mappings-XXXXXX";
    if (mkdtemp(folder) == nullptr || chdir(folder) != 0) {
        Fail("no working folder");
    } else {
        CheckCase(mappingCase);
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    std::_Exit(ChildFailures == 0 ? 0 : 1);
}

const MappingCase Cases[] = {
    {"mapping file", FileKind::Mapping, true},
    {"no file", FileKind::None, false},
    {"malformed file", FileKind::Malformed, false},
    {"directory of that name", FileKind::Directory, false},
    {"pipe of that name", FileKind::Pipe, false},
    {"25,000 other controllers after it", FileKind::Large, true},
    {"2048 other controllers before it", FileKind::BeyondLimit, false},
};

TEST(ControllerMappingFile, TakenWhenItHoldsMappingsAndHarmlessOtherwise) {
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    for (const MappingCase& mappingCase : Cases) {
        SCOPED_TRACE(mappingCase.name);
        EXPECT_EXIT(RunCase(mappingCase), ::testing::ExitedWithCode(0), "");
    }
}
} // namespace
