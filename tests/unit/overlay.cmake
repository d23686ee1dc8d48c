velmora_test(NAME overlay_tests LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/overlay_figures_test.cpp
  LIBS fake_console fake_message_box fake_process_stats fake_status)
