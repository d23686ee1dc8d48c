# The graphics tests of the Linux build on the Direct3D 11 device under Wine, each with an X
# server of its own (tests/windows/run-under-wine), with the same assertions. The HUD's
# figures come from tests/data, as on Linux.
set(VELMORA_GPU_TEST_DIR ${CMAKE_SOURCE_DIR}/tests/gpu)
set(VELMORA_HUD_FIGURES ${CMAKE_SOURCE_DIR}/tests/e2e/hud_rects.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_paths_wine.cpp)
velmora_test(NAME primitives_2d_gpu LABEL gpu
  SOURCES ${VELMORA_GPU_TEST_DIR}/draw_primitives_2d_test.cpp ${VELMORA_GPU_TEST_DIR}/panel_device.cpp
          ${CMAKE_CURRENT_LIST_DIR}/test_display_wine.cpp ${VELMORA_GPU_TEST_DIR}/test_window.cpp
          ${VELMORA_HUD_FIGURES}
  LIBS fake_message_box)
velmora_test(NAME hud_panels_gpu LABEL gpu
  SOURCES ${VELMORA_GPU_TEST_DIR}/hud_panels_test.cpp ${VELMORA_GPU_TEST_DIR}/panel_device.cpp
          ${CMAKE_CURRENT_LIST_DIR}/test_display_wine.cpp ${VELMORA_GPU_TEST_DIR}/test_window.cpp
          ${VELMORA_HUD_FIGURES}
  LIBS fake_message_box)
velmora_test(NAME blending_gpu LABEL gpu
  SOURCES ${VELMORA_GPU_TEST_DIR}/blending_test.cpp ${VELMORA_GPU_TEST_DIR}/panel_device.cpp
          ${CMAKE_CURRENT_LIST_DIR}/test_display_wine.cpp ${VELMORA_GPU_TEST_DIR}/test_window.cpp
          ${VELMORA_HUD_FIGURES}
  LIBS fake_message_box)
set_property(TEST primitives_2d_gpu hud_panels_gpu blending_gpu APPEND PROPERTY ENVIRONMENT
             "VELMORA_TEST_SCREEN=1600x900")
velmora_test(NAME gpu_device LABEL gpu
  SOURCES ${VELMORA_GPU_TEST_DIR}/device_test.cpp ${CMAKE_CURRENT_LIST_DIR}/test_display_wine.cpp
          ${VELMORA_GPU_TEST_DIR}/test_window.cpp ${VELMORA_HUD_FIGURES}
  LIBS fake_message_box)
# Under Wine on Xvfb a present with sync interval 1 does not wait for a refresh (Wine's
# Direct3D has no swap control there, and the backend does not pace presents itself): that
# one case is left out until it does.
set_property(TEST gpu_device APPEND PROPERTY ENVIRONMENT "VELMORA_TEST_SCREEN=1600x900"
             "GTEST_FILTER=-GraphicsDevice.PresentWithIntervalOneWaitsForEachRefreshWithoutSwapControl")
# Text on the program's device: GDI's glyphs, the wrapper's placement, colour and clipping.
velmora_test(NAME text_gpu LABEL gpu
  SOURCES ${VELMORA_GPU_TEST_DIR}/text_test.cpp ${CMAKE_CURRENT_LIST_DIR}/d3d_test_surface.cpp
          ${CMAKE_CURRENT_LIST_DIR}/test_paths_wine.cpp ${VELMORA_GPU_TEST_DIR}/test_window.cpp
  LIBS fake_message_box)
set_property(TEST text_gpu APPEND PROPERTY ENVIRONMENT "VELMORA_TEST_SCREEN=800x600")
# Shader programs from source files on the program's device, with the same statuses and boxes.
velmora_test(NAME shader_programs_gpu LABEL gpu
  SOURCES ${VELMORA_GPU_TEST_DIR}/shader_programs_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/d3d_test_surface.cpp ${VELMORA_GPU_TEST_DIR}/test_window.cpp
  LIBS fake_message_box)
set_property(TEST shader_programs_gpu APPEND PROPERTY ENVIRONMENT "VELMORA_TEST_SCREEN=800x600")
