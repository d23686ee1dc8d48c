# The draws of the program's steady frames, logged from GL through the real entry under Xvfb,
# against the list in tests/data/steady_frame_draws.txt.
velmora_test(NAME frame_draws_gpu LABEL gpu
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/frame_draws_test.cpp ${CMAKE_CURRENT_LIST_DIR}/gl_draw_log.cpp
          ${CMAKE_CURRENT_LIST_DIR}/test_display.cpp
  LIBS fake_message_box velmora_e2e_harness PkgConfig::SDL2 PkgConfig::EPOXY)
