# The Windows backend under Wine: the graphics interface without its objects, as on Linux.
velmora_test(NAME gpu_arguments_platform LABEL unit
  SOURCES ${CMAKE_SOURCE_DIR}/tests/platform/gpu_arguments_test.cpp)
# The show command a process is started with reaches its first window, which keeps the size it
# was made with, also at the desktop's size (on an X server of its own).
velmora_test(NAME show_command_platform LABEL platform
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/show_command_test.cpp)
set_property(TEST show_command_platform APPEND PROPERTY ENVIRONMENT "VELMORA_TEST_SCREEN=800x600")
# Keys injected as a keyboard driver reports them (SendInput) read as raw reports, on an X server
# of its own.
velmora_test(NAME raw_input_keys_platform LABEL platform
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/raw_input_keys_test.cpp
          ${CMAKE_SOURCE_DIR}/tests/platform/raw_input_window.cpp)
set_property(TEST raw_input_keys_platform APPEND PROPERTY ENVIRONMENT
             "VELMORA_TEST_SCREEN=800x600")
# Debug=1 with no standard output: the start-up log in a console of the program's own.
velmora_test(NAME debug_console_platform LABEL platform
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/debug_console_test.cpp)
add_dependencies(debug_console_platform velmora)
set_property(TEST debug_console_platform APPEND PROPERTY ENVIRONMENT
             "VELMORA_TEST_SCREEN=800x600")
# The debug console into a pipe that nobody reads: nothing waits, what the pipe cannot take is
# dropped and counted.
velmora_test(NAME console_pipe_platform LABEL platform
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/console_pipe_test.cpp)
