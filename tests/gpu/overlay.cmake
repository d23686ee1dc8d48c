# Screen-space lines and outlines on the device with the shipped shaders under Xvfb.
velmora_test(NAME primitives_2d_gpu LABEL gpu
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/draw_primitives_2d_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/panel_device.cpp ${CMAKE_CURRENT_LIST_DIR}/test_display.cpp
          ${CMAKE_CURRENT_LIST_DIR}/test_window.cpp
  LIBS fake_message_box velmora_e2e_harness)
