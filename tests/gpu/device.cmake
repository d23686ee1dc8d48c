# The graphics device, draw buffers and primitives on a real GL context under Xvfb.
velmora_test(NAME gpu_device LABEL gpu
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/device_test.cpp ${CMAKE_CURRENT_LIST_DIR}/color_program.cpp
          ${CMAKE_CURRENT_LIST_DIR}/test_display.cpp ${CMAKE_CURRENT_LIST_DIR}/test_window.cpp
  LIBS fake_message_box velmora_e2e_harness)
velmora_test(NAME gpu_start_without_gl45 LABEL gpu
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/start_without_gl45_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/test_display.cpp
  LIBS fake_message_box velmora_e2e_harness)
