# The HUD panels' layouts, transforms, colours and disc geometry, computed through the real
# code with no device.
velmora_test(NAME hud_layout_tests LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/hud_layout_test.cpp)
