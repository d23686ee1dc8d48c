velmora_test(NAME text_buffer_tests LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/text_buffer_test.cpp
  LIBS fake_console fake_message_box)
