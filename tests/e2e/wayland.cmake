# The program on a headless Wayland compositor (sway). Its keyboard and pointer come from a
# small client of the compositor's virtual-device protocols, whose code wayland-scanner makes
# from the protocol descriptions in wayland/.
find_program(VELMORA_WAYLAND_SCANNER wayland-scanner REQUIRED)
pkg_check_modules(WAYLAND_INPUT_DEPS REQUIRED IMPORTED_TARGET wayland-client xkbcommon)
set(velmora_wayland_protocol_headers)
set(velmora_wayland_protocol_code)
foreach(protocol virtual_keyboard virtual_pointer)
  set(xml ${CMAKE_CURRENT_LIST_DIR}/wayland/${protocol}.xml)
  set(header ${CMAKE_CURRENT_BINARY_DIR}/test_${protocol}-client-protocol.h)
  set(code ${CMAKE_CURRENT_BINARY_DIR}/test_${protocol}-protocol.c)
  add_custom_command(OUTPUT ${header} ${code}
    COMMAND ${VELMORA_WAYLAND_SCANNER} client-header ${xml} ${header}
    COMMAND ${VELMORA_WAYLAND_SCANNER} private-code ${xml} ${code}
    DEPENDS ${xml} VERBATIM)
  list(APPEND velmora_wayland_protocol_headers ${header})
  list(APPEND velmora_wayland_protocol_code ${code})
endforeach()
# The generated code is C and not ours: built without the project's warning options.
add_library(wayland_input_protocols OBJECT ${velmora_wayland_protocol_code})
target_link_libraries(wayland_input_protocols PRIVATE PkgConfig::WAYLAND_INPUT_DEPS)
add_executable(wayland_input ${CMAKE_CURRENT_LIST_DIR}/wayland_input.cpp
                             ${velmora_wayland_protocol_headers})
target_include_directories(wayland_input PRIVATE ${CMAKE_CURRENT_BINARY_DIR})
target_link_libraries(wayland_input PRIVATE wayland_input_protocols PkgConfig::WAYLAND_INPUT_DEPS
                                            velmora_warnings)

velmora_test(NAME wayland_e2e LABEL e2e
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/wayland_test.cpp ${CMAKE_CURRENT_LIST_DIR}/sway_session.cpp
  LIBS velmora_e2e_harness)
target_compile_definitions(wayland_e2e PRIVATE
  VELMORA_WAYLAND_INPUT="$<TARGET_FILE:wayland_input>")
add_dependencies(wayland_e2e wayland_input)
