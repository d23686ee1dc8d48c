# velmora_xdrive: keys, pointer, close requests and PNG pictures of the program's window, for
# scripts/soak and scripts/tour.
add_executable(velmora_xdrive ${CMAKE_CURRENT_LIST_DIR}/xdrive.cpp)
target_include_directories(velmora_xdrive PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(velmora_xdrive PRIVATE velmora_e2e_harness velmora_warnings)
