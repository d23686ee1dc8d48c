# Fails when a source above platform/ includes what its layer may not use: another layer's
# header outside its row of cmake/layers.cmake, a backend's own header (platform/sdl_gl/,
# platform/win32/, platform/glyph_atlas/: above platform/ only platform/NAME.h), a system
# library that only a backend may use (SDL, OpenGL, epoxy, FreeType, fontconfig, X11,
# Wayland, Windows, the shader compilers), or Bullet outside the simulation. The platform's
# own headers, platform/NAME.h, are held to the same: they are what the layers above see.
#   cmake -DSOURCE_DIR=... [-DSTAMP=file] -P check-includes.cmake
#   cmake -DSOURCE_DIR=... -DLAYER=graphics -DFILES=a.cpp;b.h -P check-includes.cmake
# The second form checks the given files as if they were in that layer's folder.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/layers.cmake)
set(VELMORA_MAY_USE_platform)

# System headers only a backend may include: a label, then a regular expression over the
# header's name in lower case.
set(backend_libraries
    "SDL" "^sdl2?/|^sdl[a-z0-9_]*\\.h$"
    "OpenGL" "^(gl|gles[0-9]*|egl|khr)/"
    "epoxy" "^epoxy/"
    "FreeType" "^ft2build\\.h$|^freetype2?/"
    "fontconfig" "^fontconfig/"
    "X11" "^x11/|^xcb/|^xkbcommon/"
    "Wayland" "^wayland[-/]|-client-protocol\\.h$"
    "the shader compilers" "^shaderc/|^spirv_cross/|^spirv-tools/|^glslang/"
    "Windows" "^wrl/|^(windows|windowsx|winuser|winbase|windef|wingdi|winnt|winerror|winreg|winsock2?|ws2tcpip|mmsystem|timeapi|shellapi|shlwapi|shlobj|psapi|objbase|combaseapi|unknwn|commctrl|dwmapi|hidsdi|hidpi|hidusage|tlhelp32|processthreadsapi|synchapi|fileapi|handleapi|memoryapi|versionhelpers|dbghelp|wrl|comdef|ole2|d3d[0-9a-z_]*|dxgi[0-9a-z_]*|d2d1[a-z_]*|dwrite[0-9a-z_]*|xinput[0-9a-z_]*|wincodec)\\.h$")
set(bullet_headers "^bt[a-z0-9_]*\\.h$|^(bulletcollision|bulletdynamics|linearmath|bulletsoftbody)/")

set(problems)

# check_file(FILE LAYER): appends to problems what FILE, as a source of LAYER, may not include.
function(check_file file layer)
  file(RELATIVE_PATH shown ${SOURCE_DIR} ${file})
  if(shown MATCHES "^\\.\\./")
    set(shown ${file})
  endif()
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include")
  set(found)
  foreach(line ${lines})
    if(NOT line MATCHES "^[ \t]*#[ \t]*include")
      continue()
    endif()
    if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]+)[\">]")
      set(header ${CMAKE_MATCH_1})
    else()
      list(APPEND found "${shown}: '${line}': an include through a macro cannot be checked, name the header")
      continue()
    endif()
    string(TOLOWER "${header}" lower)
    if(header MATCHES "^([a-z_]+)/")
      set(top ${CMAKE_MATCH_1})
      if(top STREQUAL "platform" OR top IN_LIST VELMORA_LAYERS)
        if(top STREQUAL "platform" AND NOT header MATCHES "^platform/[a-z0-9_]+\\.h$")
          list(APPEND found "${shown}: includes \"${header}\": a backend's own header (above platform/ only platform/NAME.h)")
        elseif(NOT top STREQUAL layer AND NOT top IN_LIST VELMORA_MAY_USE_${layer})
          list(APPEND found "${shown}: includes \"${header}\": ${layer}/ may not use ${top}/ (cmake/layers.cmake)")
        endif()
        continue()
      endif()
    endif()
    set(rest ${backend_libraries})
    while(rest)
      list(POP_FRONT rest label pattern)
      if(lower MATCHES "${pattern}")
        list(APPEND found "${shown}: includes <${header}>: ${label} is for the platform's backends only")
      endif()
    endwhile()
    if(lower MATCHES "${bullet_headers}" AND NOT layer IN_LIST VELMORA_MAY_LINK_bullet)
      list(APPEND found "${shown}: includes <${header}>: Bullet is for the simulation only")
    endif()
  endforeach()
  set(problems ${problems} ${found} PARENT_SCOPE)
endfunction()

if(DEFINED FILES)
  foreach(file ${FILES})
    check_file(${file} ${LAYER})
  endforeach()
else()
  foreach(layer ${VELMORA_LAYERS})
    file(GLOB_RECURSE sources ${SOURCE_DIR}/${layer}/*.cpp ${SOURCE_DIR}/${layer}/*.h)
    foreach(file ${sources})
      check_file(${file} ${layer})
    endforeach()
  endforeach()
  file(GLOB headers ${SOURCE_DIR}/platform/*.h)
  foreach(file ${headers})
    check_file(${file} platform)
  endforeach()
endif()

if(problems)
  list(JOIN problems "\n  " text)
  message(FATAL_ERROR "Includes across the layers (docs/architecture.md):\n  ${text}")
endif()
if(STAMP)
  file(TOUCH ${STAMP})
endif()
