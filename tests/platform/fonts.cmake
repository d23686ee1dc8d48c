velmora_test(NAME fonts_stage_platform LABEL platform
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/fonts_stage_test.cpp
  LIBS fake_console fake_message_box)
