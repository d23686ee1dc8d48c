# Writes the build's version header: the release number from the project, and the commit from
# git at build time ("unknown" where there is no git or no checkout). Run at every build; the
# header is rewritten only when its text changes, so an unchanged version rebuilds nothing.
#   cmake -DSOURCE_DIR=... -DRELEASE=1.2.3 -DOUTPUT=.../build_version.h -DTEXT_OUTPUT=...
#         [-DRC_OUTPUT=.../build_version_rc.h] -P this
# RC_OUTPUT is the same version as macros for the Windows resource compiler, which reads only
# the preprocessor's language.
set(commit "unknown")
find_program(git_program git)
if(git_program)
  execute_process(COMMAND ${git_program} -C ${SOURCE_DIR} rev-parse --short=12 HEAD
                  OUTPUT_VARIABLE head RESULT_VARIABLE head_result ERROR_QUIET
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(head_result EQUAL 0 AND head MATCHES "^[0-9a-f]+$")
    set(commit ${head})
    # Changes to tracked files not yet committed: the build is not that commit's.
    execute_process(COMMAND ${git_program} -C ${SOURCE_DIR} status --porcelain --untracked-files=no
                    OUTPUT_VARIABLE changes RESULT_VARIABLE status_result ERROR_QUIET)
    if(status_result EQUAL 0 AND NOT changes STREQUAL "")
      set(commit "${commit}.dirty")
    endif()
  endif()
endif()
set(version "${RELEASE}+${commit}")
set(text "// Written by cmake/write-build-version.cmake at build time.
#pragma once
inline constexpr char VelmoraRelease[] = \"${RELEASE}\";
inline constexpr char VelmoraCommit[] = \"${commit}\";
inline constexpr char VelmoraVersion[] = \"${version}\";
")
# Rewrites a file only when its text changes, so that what depends on it is not rebuilt.
function(write_if_changed path text)
  set(old "")
  if(EXISTS ${path})
    file(READ ${path} old)
  endif()
  if(NOT old STREQUAL text)
    file(WRITE ${path} "${text}")
  endif()
endfunction()
write_if_changed(${OUTPUT} "${text}")
if(TEXT_OUTPUT)
  write_if_changed(${TEXT_OUTPUT} "${version}\n")
endif()
if(RC_OUTPUT)
  # FILEVERSION takes four numbers: the release's, then 0.
  string(REPLACE "." ";" numbers "${RELEASE}")
  list(APPEND numbers 0 0 0 0)
  list(SUBLIST numbers 0 4 numbers)
  list(JOIN numbers "," numbers)
  write_if_changed(${RC_OUTPUT} "// Written by cmake/write-build-version.cmake at build time.
#define VELMORA_VERSION_NUMBERS ${numbers}
#define VELMORA_RELEASE_TEXT \"${RELEASE}\"
#define VELMORA_VERSION_TEXT \"${version}\"
")
endif()
