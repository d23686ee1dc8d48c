# The program's frame against the floor window, run side by side on a private Xvfb: the floor
# program, the probe preloaded into every run, and the driver that runs and compares them.
if(TARGET velmora_e2e_harness)
  add_executable(floor_window ${CMAKE_CURRENT_LIST_DIR}/floor_window.cpp)
  target_link_libraries(floor_window PRIVATE PkgConfig::SDL2 PkgConfig::EPOXY velmora_warnings)

  add_executable(limit_frame ${CMAKE_CURRENT_LIST_DIR}/limit_frame.cpp
                             ${CMAKE_CURRENT_LIST_DIR}/frame_capture.cpp)
  target_link_libraries(limit_frame PRIVATE PkgConfig::SDL2 PkgConfig::EPOXY velmora_warnings)

  add_library(frame_probe SHARED ${CMAKE_CURRENT_LIST_DIR}/frame_probe.cpp)
  target_include_directories(frame_probe PRIVATE ${SDL2_INCLUDE_DIRS})
  target_link_libraries(frame_probe PRIVATE dl velmora_warnings)

  add_executable(floor_compare ${CMAKE_CURRENT_LIST_DIR}/floor_compare.cpp
                               ${CMAKE_CURRENT_LIST_DIR}/floor_compare_frame.cpp
                               ${CMAKE_CURRENT_LIST_DIR}/frame_capture_run.cpp
                               ${CMAKE_CURRENT_LIST_DIR}/frame_capture.cpp
                               ${CMAKE_SOURCE_DIR}/tests/gpu/test_window.cpp)
  target_include_directories(floor_compare PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(floor_compare PRIVATE velmora_logic velmora_platform velmora_e2e_harness
                        PkgConfig::EPOXY velmora_warnings)
  add_dependencies(floor_compare floor_window limit_frame frame_probe velmora)
  # The limit program must draw the program's own picture: a frame captured from this build,
  # drawn again, must match it pixel for pixel.
  if(VELMORA_TESTS)
    add_test(NAME limit_frame_matches_program COMMAND floor_compare --limit-check)
    set_tests_properties(limit_frame_matches_program PROPERTIES LABELS gpu)
  endif()
endif()
