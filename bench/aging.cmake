# The aging analysis and the statement of account on the large sample, beside the bare engine.
add_executable(bench_aging ${CMAKE_CURRENT_LIST_DIR}/bench_aging.cpp ${CMAKE_CURRENT_LIST_DIR}/LargeSample.cpp
               ${CMAKE_CURRENT_LIST_DIR}/LargeSample.h)
target_link_libraries(bench_aging PRIVATE kvl_statistics kvl_mkdata)
# aging_shots: the aging window on the large sample and a statement's pages, under Xvfb.
add_executable(aging_shots ${CMAKE_CURRENT_LIST_DIR}/aging_shots.cpp)
target_link_libraries(aging_shots PRIVATE kvl_bench_mainwindow)
