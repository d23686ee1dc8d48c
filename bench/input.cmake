# One input report from SDL's queue to the button states, against SDL's queue alone, and the
# four controller polls of a HID report.
add_executable(input_bench ${CMAKE_CURRENT_LIST_DIR}/input_bench.cpp)
target_link_libraries(input_bench PRIVATE velmora_logic velmora_platform PkgConfig::SDL2
                                          benchmark::benchmark velmora_warnings)
# It feeds the SDL backend's queue directly: the backend's own headers.
target_include_directories(input_bench PRIVATE ${CMAKE_SOURCE_DIR})
