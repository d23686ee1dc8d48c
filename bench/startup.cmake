# Start-up stages: shader compilation per file and the fonts stage. Needs the GL test
# context of the GPU tests (and the end-to-end harness's Xvfb), so it is built with the tests.
if(TARGET velmora_e2e_harness)
  add_executable(startup_bench ${CMAKE_CURRENT_LIST_DIR}/startup_bench.cpp
                               ${CMAKE_SOURCE_DIR}/tests/gpu/gl_test_context.cpp)
  target_include_directories(startup_bench PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(startup_bench PRIVATE VELMORA_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  target_link_libraries(startup_bench PRIVATE velmora_logic velmora_platform velmora_e2e_harness
                        PkgConfig::SDL2 PkgConfig::EPOXY benchmark::benchmark velmora_warnings)
endif()
