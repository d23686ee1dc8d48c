# What scripts/release writes into VELMORA_RELEASE_DIR, unpacked or installed and run; built
# when the folder is given (scripts/test release). The Windows archive runs under Wine in a
# prefix of its own, copied from the build's template as the Wine tests' are.
set(VELMORA_RELEASE_DIR "" CACHE PATH "Folder of scripts/release's archives and package, for the release tests")
if(VELMORA_RELEASE_DIR)
  add_executable(release_e2e ${CMAKE_CURRENT_LIST_DIR}/release_test.cpp)
  target_include_directories(release_e2e PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(release_e2e PRIVATE velmora_e2e_harness GTest::gtest GTest::gtest_main
                                            velmora_warnings)
  target_compile_definitions(release_e2e PRIVATE VELMORA_RELEASE_NUMBERS="${PROJECT_VERSION}"
    VELMORA_CMAKE="${CMAKE_COMMAND}"
    VELMORA_RUN_UNDER_WINE="${CMAKE_SOURCE_DIR}/tests/windows/run-under-wine")
  set(release_environment "VELMORA_RELEASE_DIR=${VELMORA_RELEASE_DIR}"
      "VELMORA_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
      "VELMORA_WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefixes/release_e2e"
      "VELMORA_WINE_TEMPLATE=${CMAKE_BINARY_DIR}/wineprefix")
  add_test(NAME release_e2e COMMAND release_e2e --gtest_filter=Release.*)
  # The package is installed for its cases and removed after them; installing takes the
  # system's package lock, so they run alone.
  add_test(NAME release_package_e2e
           COMMAND ${CMAKE_CURRENT_LIST_DIR}/with-package ${VELMORA_RELEASE_DIR}
                   $<TARGET_FILE:release_e2e> --gtest_filter=Package.*)
  set_tests_properties(release_e2e release_package_e2e PROPERTIES LABELS release
                       ENVIRONMENT "${release_environment}")
  set_tests_properties(release_package_e2e PROPERTIES RUN_SERIAL TRUE)
endif()
