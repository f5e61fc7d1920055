# bench_reports: the eighteen reports on the large sample, beside reading their rows alone.
add_executable(bench_reports ${CMAKE_CURRENT_LIST_DIR}/bench_reports.cpp ${CMAKE_CURRENT_LIST_DIR}/LargeSample.cpp
               ${CMAKE_CURRENT_LIST_DIR}/LargeSample.h)
target_link_libraries(bench_reports PRIVATE kvl_documents kvl_mkdata)

# print_cups: prints a shipment and the unsettled list to a CUPS queue (run by print_cups.sh).
add_executable(print_cups ${CMAKE_CURRENT_LIST_DIR}/print_cups.cpp)
target_link_libraries(print_cups PRIVATE kvl_documents kvl_mkdata)
