# Graphics start-up stages and frames per second against a bare SDL2 window. Needs the GPU
# tests' display and test program (and the end-to-end harness's Xvfb), so it is built with
# the tests.
if(TARGET velmora_e2e_harness)
  add_executable(graphics_bench ${CMAKE_CURRENT_LIST_DIR}/graphics_bench.cpp
                                ${CMAKE_SOURCE_DIR}/tests/gpu/test_display.cpp
                                ${CMAKE_SOURCE_DIR}/tests/gpu/test_window.cpp
                                ${CMAKE_SOURCE_DIR}/tests/gpu/color_program.cpp)
  target_include_directories(graphics_bench PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(graphics_bench PRIVATE velmora_logic velmora_platform velmora_e2e_harness
                        PkgConfig::SDL2 PkgConfig::EPOXY benchmark::benchmark velmora_warnings)
endif()
