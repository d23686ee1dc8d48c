/*
 * Sets up SDL input on the dummy video driver and runs the frame steps of the controller tests,
 * with SetUpInputWithoutDisplay called first. DrainMessages takes every pending message, records
 * the controller change that each HID report carries, and passes each input message on to
 * HandleRawInput. EndInputFrame rolls the button states over.
 */
#include "platform/input_frames.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "input/button_states.h"
#include "input/input_tables.h"
#include "input/raw_input_handler.h"
#include "platform/sdl_gl/sdl_video.h"

bool SetUpInputWithoutDisplay() {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    if (!EnsureSdlVideo()) {
        return false;
    }
    BuildInputTables();
    for (ControllerSlot& slot : ControllerSlots) {
        BuildControllerSlot(slot);
    }
    return true;
}

std::vector<RawControllerChange> DrainMessages() {
    constexpr uint32_t headerSize = sizeof(RawInputHeader);
    std::vector<RawControllerChange> changes;
    WindowMessage message;
    while (PeekWindowMessage(&message)) {
        if (message.message != WindowMessageInput) {
            continue;
        }
        RawInputReport report;
        uint32_t size = sizeof report;
        // Only a read that returns the full size and holds a HID report is decoded; every input
        // message is still handed to the handler afterwards.
        if (ReadRawInputReport(message.lParam, &report, &size, headerSize) == size &&
            report.header.type == RawInputTypeHid) {
            EXPECT_EQ(report.data.hid.count, 1u);
            EXPECT_EQ(report.data.hid.sizeHid, sizeof(RawControllerChange));
            RawControllerChange change;
            std::memcpy(&change, report.data.hid.rawData, sizeof change);
            changes.push_back(change);
        }
        HandleRawInput(message);
    }
    return changes;
}

void EndInputFrame() {
    RollOverButtons();
}
