# The graphics device as the device stage sets it up, with the real shaders and fonts, under Xvfb.
velmora_test(NAME gpu_device LABEL gpu
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/device_test.cpp ${CMAKE_CURRENT_LIST_DIR}/test_display.cpp
  LIBS fake_message_box velmora_e2e_harness)
velmora_test(NAME gpu_start_without_gl45 LABEL gpu
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/start_without_gl45_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/test_display.cpp
  LIBS fake_message_box velmora_e2e_harness)
