# The Windows build under Wine against the Linux build, each full-screen at 1600x900 on its
# own Xvfb: start-up time and presented frames a second. Built when VELMORA_WINDOWS_EXE names
# the Windows program (see tests/wine/wine.cmake).
if(TARGET velmora_e2e_harness AND VELMORA_WINDOWS_EXE)
  pkg_check_modules(XDAMAGE REQUIRED IMPORTED_TARGET xdamage)
  add_executable(windows_bench ${CMAKE_CURRENT_LIST_DIR}/windows_bench.cpp)
  target_include_directories(windows_bench PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(windows_bench PRIVATE
    VELMORA_LINUX_BINARY="$<TARGET_FILE:velmora>" VELMORA_WINDOWS_EXE="${VELMORA_WINDOWS_EXE}"
    VELMORA_WINE_LAUNCHER="${CMAKE_SOURCE_DIR}/tests/windows/run-under-wine"
    VELMORA_WINEPREFIX="${CMAKE_BINARY_DIR}/wineprefix")
  target_link_libraries(windows_bench PRIVATE velmora_e2e_harness PkgConfig::XDAMAGE velmora_warnings)
endif()
