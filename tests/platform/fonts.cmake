velmora_test(NAME fonts_stage_platform LABEL platform
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/fonts_stage_test.cpp
  LIBS fake_console fake_message_box)
# The face chosen for a family under font configurations of the test's own.
velmora_test(NAME font_faces_platform LABEL platform
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/font_faces_test.cpp
  LIBS PkgConfig::FONTCONFIG)
