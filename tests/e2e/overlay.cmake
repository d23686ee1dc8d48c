velmora_test(NAME overlay_e2e LABEL e2e
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/overlay_test.cpp
  LIBS velmora_e2e_harness)
