velmora_test(NAME message_box_platform LABEL platform
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/message_box_test.cpp
  LIBS velmora_e2e_harness)
