# The real console service of the SDL backend: what reaches standard output.
velmora_test(NAME platform_services_tests LABEL platform
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/console_text_test.cpp)
