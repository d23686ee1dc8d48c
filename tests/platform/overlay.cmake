# The real process statistics the overlay shows, against /proc.
velmora_test(NAME process_stats_platform LABEL platform
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/process_stats_test.cpp)
# Compares processor shares over whole seconds: other tests running beside it would take the
# busy thread's processor.
set_tests_properties(process_stats_platform PROPERTIES RUN_SERIAL TRUE)
