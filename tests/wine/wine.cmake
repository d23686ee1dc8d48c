# The Windows build's velmora.exe end to end under Wine, each test on its own Xvfb. Built when
# VELMORA_WINDOWS_EXE names the program (scripts/build-windows prints its path).
set(VELMORA_WINDOWS_EXE "" CACHE FILEPATH "velmora.exe of the Windows build, for the Wine tests")
if(VELMORA_WINDOWS_EXE)
  velmora_test(NAME windows_e2e LABEL wine
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/windows_e2e_test.cpp
    LIBS velmora_e2e_harness)
  set_tests_properties(windows_e2e PROPERTIES ENVIRONMENT
    "VELMORA_SOURCE_DIR=${CMAKE_SOURCE_DIR};VELMORA_BINARY=${VELMORA_WINDOWS_EXE};VELMORA_LAUNCHER=${CMAKE_SOURCE_DIR}/tests/windows/run-under-wine;VELMORA_WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix")
endif()
