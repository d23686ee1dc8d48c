# The simulation on a real Bullet world: scene, movement, camera and the physics step.
velmora_test(NAME simulation_test LABEL unit SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/simulation/physics_world_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/simulation/player_movement_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/simulation/camera_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/simulation/physics_step_test.cpp)
