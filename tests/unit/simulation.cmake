# The simulation on a real Bullet world: scene, movement, camera, the physics step and the
# turning marker.
velmora_test(NAME simulation_test LABEL unit SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/simulation/physics_world_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/simulation/player_movement_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/simulation/camera_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/simulation/physics_step_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/simulation/marker_test.cpp)
# Escape's pause transitions through the real raw-input handler.
velmora_test(NAME game_state_tests LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/simulation/game_state_test.cpp
  LIBS fake_gamepad fake_raw_input fake_process_stats fake_console)
