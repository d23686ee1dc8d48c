# The Windows backend under Wine: the graphics interface without its objects, as on Linux.
velmora_test(NAME gpu_arguments_platform LABEL unit
  SOURCES ${CMAKE_SOURCE_DIR}/tests/platform/gpu_arguments_test.cpp)
