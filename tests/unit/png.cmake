# The PNG writer checked with zlib, which the Linux machines have (the Windows build does not).
if(NOT WIN32)
  find_package(ZLIB REQUIRED)
  velmora_test(NAME png_writer_tests LABEL unit
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/png_writer_test.cpp
    LIBS ZLIB::ZLIB)
endif()
