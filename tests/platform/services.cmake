# The real console and process-statistics services of the SDL backend, on this machine.
velmora_test(NAME platform_services_tests LABEL platform
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/console_text_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/process_stats_test.cpp)
