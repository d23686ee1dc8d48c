velmora_test(NAME graphics_e2e LABEL e2e
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/graphics_test.cpp
  LIBS velmora_e2e_harness)
# Each case replays a whole session of its own.
velmora_test(NAME frame_e2e LABEL e2e
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/frame_test.cpp
  LIBS velmora_e2e_harness
  CASES FrameEndToEnd.SceneMarkerAndPause FrameEndToEnd.TourBodiesStandStillBetweenPausedFrames)
