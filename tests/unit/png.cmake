# The PNG writer checked with zlib, which the Linux machines have (the Windows build does not).
if(NOT WIN32)
  find_package(ZLIB REQUIRED)
  velmora_test(NAME png_writer_tests LABEL unit
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/png_writer_test.cpp
    LIBS ZLIB::ZLIB)
endif()
if(NOT WIN32)
  velmora_test(NAME png_reader_tests LABEL unit
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/png_reader_test.cpp
            ${CMAKE_SOURCE_DIR}/tests/e2e/png_reader.cpp
    LIBS ZLIB::ZLIB)
endif()
