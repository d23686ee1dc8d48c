velmora_test(NAME shaders_e2e LABEL e2e
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/shaders_test.cpp
  LIBS velmora_e2e_harness)
