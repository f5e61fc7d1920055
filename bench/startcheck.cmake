# bench_startcheck: the quick check at start-up on the large sample, beside the bare engine
# opening the file and running the same check.
add_executable(bench_startcheck ${CMAKE_CURRENT_LIST_DIR}/bench_startcheck.cpp ${CMAKE_CURRENT_LIST_DIR}/LargeSample.cpp
               ${CMAKE_CURRENT_LIST_DIR}/LargeSample.h)
target_link_libraries(bench_startcheck PRIVATE kvl_core kvl_mkdata SQLite::SQLite3)
