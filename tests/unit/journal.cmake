velmora_test(NAME journal_tests LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/journal_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/journal_replay_test.cpp
  LIBS fake_console fake_message_box fake_process_stats fake_status)
