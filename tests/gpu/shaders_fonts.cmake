# Shader programs and text on a real GL context under a private Xvfb.
velmora_test(NAME shader_programs_gpu LABEL gpu
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/shader_programs_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/gl_test_surface.cpp ${CMAKE_CURRENT_LIST_DIR}/gl_test_context.cpp
  LIBS fake_message_box velmora_e2e_harness PkgConfig::SDL2 PkgConfig::EPOXY)
velmora_test(NAME text_gpu LABEL gpu
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/text_test.cpp ${CMAKE_CURRENT_LIST_DIR}/gl_test_surface.cpp
          ${CMAKE_CURRENT_LIST_DIR}/gl_test_context.cpp
  LIBS velmora_e2e_harness PkgConfig::SDL2 PkgConfig::EPOXY)
