velmora_test(NAME message_box_platform LABEL platform
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/message_box_test.cpp
  LIBS velmora_e2e_harness GTest::gmock)
velmora_test(NAME console_status_platform LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/console_test.cpp ${CMAKE_CURRENT_LIST_DIR}/status_test.cpp)
# The checks of a shader source before the compiler sees it.
velmora_test(NAME shader_source_limits_tests LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/shader_source_limits_test.cpp)
# How the shader compiler reads its files.
velmora_test(NAME shader_reading_tests LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/shader_reading_test.cpp)
# The graphics interface without its objects: a status or nothing, never a crash.
velmora_test(NAME gpu_arguments_platform LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/gpu_arguments_test.cpp)
