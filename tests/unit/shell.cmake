velmora_test(NAME shell_tests LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/settings_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/config_cases.cpp
          ${CMAKE_CURRENT_LIST_DIR}/frame_clock_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/failure_report_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/debug_console_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/cpu_usage_sampler_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/matrices_test.cpp
  LIBS fake_console fake_message_box fake_process_stats fake_status)
target_compile_definitions(shell_tests PRIVATE
  VELMORA_CONFIG_CASES="${CMAKE_SOURCE_DIR}/tests/data/config_cases.txt"
  VELMORA_SHIPPED_CONFIG="${CMAKE_SOURCE_DIR}/config.ini")
