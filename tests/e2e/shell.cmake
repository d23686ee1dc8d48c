velmora_test(NAME shell_e2e LABEL e2e
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/shell_test.cpp
  LIBS velmora_e2e_harness)
