# The Windows build's velmora.exe end to end under Wine, each test on its own Xvfb. Built when
# VELMORA_WINDOWS_EXE names the program (scripts/build-windows prints its path).
set(VELMORA_WINDOWS_EXE "" CACHE FILEPATH "velmora.exe of the Windows build, for the Wine tests")
if(VELMORA_WINDOWS_EXE)
  velmora_test(NAME windows_e2e LABEL wine
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/windows_e2e_test.cpp
    LIBS velmora_e2e_harness)
  # The frames of the Linux build's end-to-end test, replayed from the same session.
  velmora_test(NAME windows_frame_e2e LABEL wine
    SOURCES ${CMAKE_SOURCE_DIR}/tests/e2e/frame_test.cpp
    LIBS velmora_e2e_harness)
  # Keys typed on a German and a US layout light their caps.
  velmora_test(NAME windows_keyboard_e2e LABEL wine
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/windows_keyboard_test.cpp
    LIBS velmora_e2e_harness)
  # The kept tour journal replayed by both builds,
  # and a session the Windows build records with its frame dump running, each a test of its own.
  set(windows_journal_cases JournalParity.BothBuildsReplayTheTourToTheSameStates
      JournalParity.TheWindowsBuildsRecordedRunDumpsTheFramesItsReplayDumps)
  velmora_test(NAME windows_journal_e2e LABEL wine
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/journal_parity_test.cpp
    LIBS velmora_e2e_harness
    CASES ${windows_journal_cases})
  target_compile_definitions(windows_journal_e2e PRIVATE
    VELMORA_LINUX_BINARY="$<TARGET_FILE:velmora>")
  # Both builds replay the 4703 frames of the tour on the software renderer, one after the
  # other: alone that takes two and a half minutes, beside the other end-to-end tests (ctest
  # -j4) nearly all of the five minutes a test may take. It runs alone.
  set_tests_properties(windows_journal_e2e.BothBuildsReplayTheTourToTheSameStates
                       PROPERTIES RUN_SERIAL TRUE)
  # Making the Wine prefix takes a minute on a busy machine: a test of its own, before the others.
  # Each test runs in a copy of it of its own (tests/windows/run-under-wine), so with a
  # wineserver of its own beside the others.
  set(wine_template ${CMAKE_BINARY_DIR}/wineprefix)
  add_test(NAME wine_prefix COMMAND ${CMAKE_SOURCE_DIR}/tests/windows/run-under-wine)
  set_tests_properties(wine_prefix PROPERTIES LABELS wine FIXTURES_SETUP wine_prefix
                       ENVIRONMENT "VELMORA_WINEPREFIX=${wine_template}")
  set(windows_journal_tests windows_journal_e2e.rest)
  foreach(case ${windows_journal_cases})
    string(REGEX REPLACE "^[^.]*\\." "windows_journal_e2e." test_name ${case})
    list(APPEND windows_journal_tests ${test_name})
  endforeach()
  foreach(wine_test windows_e2e windows_frame_e2e ${windows_journal_tests} windows_keyboard_e2e)
    set_tests_properties(${wine_test} PROPERTIES FIXTURES_REQUIRED wine_prefix
      ENVIRONMENT "VELMORA_ARTIFACT_DIR=${CMAKE_BINARY_DIR}/test-artifacts/windows;VELMORA_SOURCE_DIR=${CMAKE_SOURCE_DIR};VELMORA_BINARY=${VELMORA_WINDOWS_EXE};VELMORA_LAUNCHER=${CMAKE_SOURCE_DIR}/tests/windows/run-under-wine;VELMORA_WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefixes/${wine_test};VELMORA_WINE_TEMPLATE=${wine_template}")
  endforeach()
endif()
