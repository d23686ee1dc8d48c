velmora_test(NAME fonts_e2e LABEL e2e
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/fonts_test.cpp
  LIBS velmora_e2e_harness)
