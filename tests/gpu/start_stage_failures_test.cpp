// Start-up on a display whose GL cannot make a 4.5 core context: the device stage fails
// through its two boxes and the entry returns 0.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/entry.h"
#include "gpu/test_display.h"
#include "services/app_state.h"
#include "unit/fakes/fakes.h"

TEST(StartWithoutGl45, DeviceStageReportsUnsupportedThenTheStageBox) {
    ASSERT_TRUE(StartTestDisplay(1600, 900));
    // Mesa then offers nothing above OpenGL 3.3.
    setenv("MESA_GL_VERSION_OVERRIDE", "3.3", 1);

    EXPECT_EQ(WinMain(nullptr, nullptr, "", ShowCommandNormal), 0);

    const auto& boxes = FakeMessageBox.shown;
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].caption, L"Error");
    EXPECT_EQ(boxes[0].text, L"Unable to create swapchain.\nError code: The requested "
                             L"functionality is not supported by the device or the driver. "
                             L"(0x887A0004)");
    EXPECT_EQ(boxes[1].text, L"DirectX11 initialization failed! Program will now terminate.");
    EXPECT_EQ(LastStatus, StatusUnsupported);
    StopTestDisplay();
}
