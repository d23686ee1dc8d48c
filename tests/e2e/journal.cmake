velmora_test(NAME journal_e2e LABEL e2e
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/journal_test.cpp
  LIBS velmora_e2e_harness)
