# Includes across the layers. Each case is one source of a layer that includes one header, and
# a test that expects it to build or to fail:
#   compiler: an object library outside the default build, compiled with exactly the include
#             path the layer's own sources get; the test builds it (cmake --build).
#   check:    cmake/check-includes.cmake over the source as one of the layer's, as every build
#             runs it over the real sources (system headers are on every include path: only
#             the check keeps SDL, GL or Windows out of the layers).
# The cases that build stand beside those that fail, so a failure comes from the include and
# not from the harness.
set(velmora_case_dir ${CMAKE_CURRENT_BINARY_DIR}/layering-cases)
file(MAKE_DIRECTORY ${velmora_case_dir})

# velmora_include_case(NAME LAYER HEADER builds|fails compiler|check): HEADER is written in
# quotes when it names a project folder, in angle brackets otherwise.
function(velmora_include_case name layer header expected by)
  if(header MATCHES "^(app|graphics|simulation|input|services|math|platform)/")
    set(line "#include \"${header}\"")
  else()
    set(line "#include <${header}>")
  endif()
  set(source ${velmora_case_dir}/${name}.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "// A source of ${layer}/.\n${line}\nint IncludeCase() {\n    return 0;\n}\n")
  set(test layering.${name})
  if(by STREQUAL "compiler")
    add_library(include_case_${name} OBJECT EXCLUDE_FROM_ALL ${source})
    target_include_directories(include_case_${name} PRIVATE
                               $<TARGET_PROPERTY:velmora_${layer},INCLUDE_DIRECTORIES>)
    add_test(NAME ${test} COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR}
                                  --target include_case_${name})
    # Builds in the one build folder run one at a time.
    set_tests_properties(${test} PROPERTIES RESOURCE_LOCK velmora_build_folder)
  else()
    add_test(NAME ${test} COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR}
                                  -DLAYER=${layer} -DFILES=${source}
                                  -P ${CMAKE_SOURCE_DIR}/cmake/check-includes.cmake)
  endif()
  set_tests_properties(${test} PROPERTIES LABELS unit)
  if(expected STREQUAL "fails")
    set_tests_properties(${test} PROPERTIES WILL_FAIL TRUE)
  endif()
endfunction()

#                    name                          layer      header                               expected by
velmora_include_case(backend_header_from_graphics  graphics   platform/sdl_gl/bounded_thread.h     fails    compiler)
velmora_include_case(glyph_atlas_from_graphics     graphics   platform/glyph_atlas/glyph_atlas.h   fails    compiler)
velmora_include_case(win32_header_from_app         app        platform/win32/win32_handles.h       fails    compiler)
velmora_include_case(graphics_from_services        services   graphics/frame.h                     fails    compiler)
velmora_include_case(app_from_graphics             graphics   app/frame_loop.h                     fails    compiler)
velmora_include_case(simulation_from_input         input      simulation/camera.h                  fails    compiler)
velmora_include_case(math_from_services            services   math/matrices.h                      fails    compiler)
velmora_include_case(platform_service_from_graphics graphics  platform/gpu.h                       builds   compiler)
velmora_include_case(simulation_from_graphics      graphics   simulation/physics_world.h           builds   compiler)
velmora_include_case(services_from_input           input      services/settings.h                  builds   compiler)

velmora_include_case(sdl_from_graphics             graphics   SDL2/SDL.h                           fails    check)
velmora_include_case(bare_sdl_from_app             app        SDL.h                                fails    check)
velmora_include_case(gl_from_graphics              graphics   GL/gl.h                              fails    check)
velmora_include_case(epoxy_from_graphics           graphics   epoxy/gl.h                           fails    check)
velmora_include_case(freetype_from_graphics        graphics   ft2build.h                           fails    check)
velmora_include_case(fontconfig_from_graphics      graphics   fontconfig/fontconfig.h              fails    check)
velmora_include_case(x11_from_input                input      X11/Xlib.h                           fails    check)
velmora_include_case(wayland_from_input            input      wayland-client.h                     fails    check)
velmora_include_case(windows_from_app              app        Windows.h                            fails    check)
velmora_include_case(d3d11_from_graphics           graphics   d3d11.h                              fails    check)
velmora_include_case(bullet_from_graphics          graphics   btBulletDynamicsCommon.h             fails    check)
velmora_include_case(sdl_from_platform_service     platform   SDL2/SDL_events.h                    fails    check)
velmora_include_case(backend_header_checked        graphics   platform/sdl_gl/bounded_thread.h     fails    check)
velmora_include_case(graphics_from_services_checked services  graphics/frame.h                     fails    check)
velmora_include_case(standard_header_from_graphics graphics   cmath                                builds   check)
velmora_include_case(bullet_from_simulation        simulation btBulletDynamicsCommon.h             builds   check)
velmora_include_case(platform_service_checked      graphics   platform/gpu.h                       builds   check)
velmora_include_case(graphics_from_app             app        graphics/frame.h                     builds   check)
