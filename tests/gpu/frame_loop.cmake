# The real entry's frame loop on the real device under a private Xvfb, with a console of the
# test's own that marks the end of every frame.
velmora_test(NAME frame_loop_gpu LABEL gpu
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/frame_loop_test.cpp ${CMAKE_CURRENT_LIST_DIR}/test_display.cpp
  LIBS velmora_e2e_harness PkgConfig::SDL2)
