# The graphics device, draw buffers and primitives on a real GL context under Xvfb.
velmora_test(NAME gpu_device LABEL gpu
  SOURCES gpu/device_test.cpp gpu/color_program.cpp support/recording_message_box.cpp
          support/xvfb_display.cpp support/screen_pixels.cpp
  LIBS X11)
velmora_test(NAME gpu_start_without_gl45 LABEL gpu
  SOURCES gpu/start_without_gl45_test.cpp support/recording_message_box.cpp
          support/xvfb_display.cpp)
