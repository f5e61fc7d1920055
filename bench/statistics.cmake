# The refresh of the two statistics windows on the large sample, beside the bare engine.
add_executable(bench_statistics ${CMAKE_CURRENT_LIST_DIR}/bench_statistics.cpp
               ${CMAKE_CURRENT_LIST_DIR}/LargeSample.cpp ${CMAKE_CURRENT_LIST_DIR}/LargeSample.h)
target_link_libraries(bench_statistics PRIVATE kvl_statistics kvl_mkdata)
target_include_directories(bench_statistics PRIVATE ${CMAKE_CURRENT_LIST_DIR})
# statistics_shots: pictures of both statistics windows in the main window, taken under Xvfb.
add_executable(statistics_shots ${CMAKE_CURRENT_LIST_DIR}/statistics_shots.cpp)
target_link_libraries(statistics_shots PRIVATE kvl_bench_mainwindow)
# The window over ten years: resident memory, and typing replayed into each filter box.
add_executable(bench_statistics_window ${CMAKE_CURRENT_LIST_DIR}/bench_statistics_window.cpp
               ${CMAKE_CURRENT_LIST_DIR}/LargeSample.cpp ${CMAKE_CURRENT_LIST_DIR}/LargeSample.h)
target_link_libraries(bench_statistics_window PRIVATE kvl_statistics kvl_mkdata SQLite::SQLite3)
target_include_directories(bench_statistics_window PRIVATE ${CMAKE_CURRENT_LIST_DIR})
# The original statements, the yardstick, live beside the tests that check the refresh by them.
target_include_directories(bench_statistics PRIVATE ${CMAKE_SOURCE_DIR}/tests/statistics)
