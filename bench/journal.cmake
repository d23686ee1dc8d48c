# A busy frame's journal calls with and without a recording running.
add_executable(journal_bench ${CMAKE_CURRENT_LIST_DIR}/journal_bench.cpp)
target_link_libraries(journal_bench PRIVATE velmora_logic velmora_platform benchmark::benchmark
                                            velmora_warnings)
