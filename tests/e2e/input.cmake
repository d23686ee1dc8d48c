velmora_test(NAME input_e2e LABEL e2e
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/input_test.cpp
  LIBS velmora_e2e_harness)
