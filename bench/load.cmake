# load_clerks: ten clerks, each a process driving the rules without a window, at once on
# one server's books holding the large sample (the server started as the tests start
# theirs); the books checked afterwards. Outside the default suite.
add_executable(load_clerks ${CMAKE_CURRENT_LIST_DIR}/load_clerks.cpp ${CMAKE_CURRENT_LIST_DIR}/LargeSample.cpp
               ${CMAKE_CURRENT_LIST_DIR}/LargeSample.h)
target_link_libraries(load_clerks PRIVATE kvl_domain kvl_mkdata Qt6::Test)
target_include_directories(load_clerks PRIVATE ${CMAKE_CURRENT_LIST_DIR} ${CMAKE_SOURCE_DIR}/tests/shared)

# bench_server_speed: the common actions on the large sample in a data file and on the same
# books on a server, in the same run.
add_executable(bench_server_speed ${CMAKE_CURRENT_LIST_DIR}/bench_server_speed.cpp
               ${CMAKE_CURRENT_LIST_DIR}/LargeSample.cpp ${CMAKE_CURRENT_LIST_DIR}/LargeSample.h)
target_link_libraries(bench_server_speed PRIVATE kvl_statistics kvl_documents kvl_mkdata Qt6::Test)
target_include_directories(bench_server_speed PRIVATE ${CMAKE_CURRENT_LIST_DIR} ${CMAKE_SOURCE_DIR}/tests/shared)
