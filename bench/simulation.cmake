# The simulation's per-frame cost and the cost of building the scene.
add_executable(simulation_bench ${CMAKE_CURRENT_LIST_DIR}/simulation_bench.cpp)
target_link_libraries(simulation_bench PRIVATE velmora_logic velmora_platform
                                               benchmark::benchmark velmora_warnings)
