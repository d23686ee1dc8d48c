velmora_test(NAME input_tests LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/input_state_test.cpp
  LIBS fake_gamepad fake_raw_input fake_process_stats fake_console)
