# The real process statistics the overlay shows, against /proc.
velmora_test(NAME process_stats_platform LABEL platform
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/process_stats_test.cpp)
