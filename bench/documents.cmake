# bench_documents: the business window on the large sample, beside the bare engine;
# with --show it leaves the window open for a screenshot.
add_executable(bench_documents ${CMAKE_CURRENT_LIST_DIR}/bench_documents.cpp ${CMAKE_CURRENT_LIST_DIR}/LargeSample.cpp
               ${CMAKE_CURRENT_LIST_DIR}/LargeSample.h)
target_link_libraries(bench_documents PRIVATE kvl_documents kvl_mkdata)

# day_shots: a clerk's day in the main window, photographed step by step under Xvfb.
add_executable(day_shots ${CMAKE_CURRENT_LIST_DIR}/day_shots.cpp)
target_link_libraries(day_shots PRIVATE kvl_bench_mainwindow)

# soak_editors: random keys, clicks and cell entries in the editors and lists with real
# modal boxes; checks the data file afterwards. Build with -DKVL_SANITIZE=ON for the soak.
add_executable(soak_editors ${CMAKE_CURRENT_LIST_DIR}/soak_editors.cpp)
target_link_libraries(soak_editors PRIVATE kvl_bench_mainwindow SQLite::SQLite3)

# display_shots: the working windows, pickers and editors over a dark background picture,
# with amounts of a hundred million, photographed under Xvfb.
add_executable(display_shots ${CMAKE_CURRENT_LIST_DIR}/display_shots.cpp)
target_link_libraries(display_shots PRIVATE kvl_bench_mainwindow)

# help_shots: the manual's pictures, each window of the program on the small sample, under Xvfb.
add_executable(help_shots ${CMAKE_CURRENT_LIST_DIR}/help_shots.cpp)
target_link_libraries(help_shots PRIVATE kvl_bench_mainwindow kvl_maintenance)

# bench_books_rules: saves with the books' own rules and without them, and the consistency
# check of books coming in beside the engine's quick_check, on the large sample.
add_executable(bench_books_rules ${CMAKE_CURRENT_LIST_DIR}/bench_books_rules.cpp ${CMAKE_CURRENT_LIST_DIR}/LargeSample.cpp
               ${CMAKE_CURRENT_LIST_DIR}/LargeSample.h)
target_link_libraries(bench_books_rules PRIVATE kvl_documents kvl_mkdata)
