# The graphics device as the device stage sets it up, with the real shaders and fonts, under Xvfb.
velmora_test(NAME gpu_device LABEL gpu
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/device_test.cpp ${CMAKE_CURRENT_LIST_DIR}/test_display.cpp
          ${CMAKE_CURRENT_LIST_DIR}/test_window.cpp
  LIBS fake_message_box velmora_e2e_harness)
# The entry's start-up where a stage fails inside it: one process per case.
velmora_test(NAME gpu_start_stage_failures LABEL gpu
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/start_stage_failures_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/test_display.cpp
  LIBS fake_message_box fake_raw_input velmora_e2e_harness PkgConfig::EPOXY)
# The HUD panels on the device with the real shaders.
velmora_test(NAME hud_panels_gpu LABEL gpu
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/hud_panels_test.cpp ${CMAKE_CURRENT_LIST_DIR}/panel_device.cpp
          ${CMAKE_CURRENT_LIST_DIR}/test_window.cpp ${CMAKE_CURRENT_LIST_DIR}/test_display.cpp
  LIBS fake_message_box velmora_e2e_harness)
velmora_test(NAME controller_panel_gamepad_gpu LABEL gpu
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/controller_panel_gamepad_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/panel_device.cpp ${CMAKE_CURRENT_LIST_DIR}/test_window.cpp
          ${CMAKE_CURRENT_LIST_DIR}/test_display.cpp
          ${CMAKE_SOURCE_DIR}/tests/platform/virtual_pad.cpp
  LIBS fake_message_box velmora_e2e_harness PkgConfig::SDL2)
# Blending only for translucent draws, checked against blending everything.
velmora_test(NAME blending_gpu LABEL gpu
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/blending_test.cpp ${CMAKE_CURRENT_LIST_DIR}/panel_device.cpp
          ${CMAKE_CURRENT_LIST_DIR}/test_window.cpp ${CMAKE_CURRENT_LIST_DIR}/test_display.cpp
  LIBS fake_message_box velmora_e2e_harness)
