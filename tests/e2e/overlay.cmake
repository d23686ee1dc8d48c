velmora_test(NAME overlay_e2e LABEL e2e
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/overlay_test.cpp
  LIBS velmora_e2e_harness)
# Counts the frames of whole seconds: other programs running beside it would take frames away.
set_tests_properties(overlay_e2e PROPERTIES RUN_SERIAL TRUE)
