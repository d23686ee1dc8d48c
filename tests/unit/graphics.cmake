velmora_test(NAME graphics_tests LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/hardware_enumeration_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/draw_constants_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/frame_test.cpp
  LIBS fake_display fake_console fake_message_box fake_process_stats fake_status)
