# The SDL raw-input and gamepad services with real SDL events; SDL's dummy video driver and
# virtual controllers need no display.
velmora_test(NAME raw_input_events_tests LABEL platform
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/raw_input_events_test.cpp
  LIBS PkgConfig::SDL2)
velmora_test(NAME gamepad_virtual_tests LABEL platform
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/gamepad_virtual_test.cpp ${CMAKE_CURRENT_LIST_DIR}/input_frames.cpp ${CMAKE_CURRENT_LIST_DIR}/virtual_pad.cpp
  LIBS PkgConfig::SDL2)
# One to four controllers plugged and unplugged in a random, printed order for 100 cycles.
velmora_test(NAME gamepad_hotplug_tests LABEL platform
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/gamepad_hotplug_test.cpp ${CMAKE_CURRENT_LIST_DIR}/input_frames.cpp ${CMAKE_CURRENT_LIST_DIR}/virtual_pad.cpp
  LIBS PkgConfig::SDL2)
# Under its own Xvfb: keys and mouse through the X test extension.
velmora_test(NAME raw_input_x11_tests LABEL platform
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/raw_input_x11_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/raw_input_window.cpp
  LIBS velmora_e2e_harness PkgConfig::SDL2)
# A controller mapping file in the working folder, and files of that name that are none.
velmora_test(NAME controller_mapping_tests LABEL platform
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/controller_mappings_test.cpp ${CMAKE_CURRENT_LIST_DIR}/input_frames.cpp ${CMAKE_CURRENT_LIST_DIR}/virtual_pad.cpp
  LIBS PkgConfig::SDL2)
