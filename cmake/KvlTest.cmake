# kvl_add_test(NAME SOURCES ... LIBS ...): one Qt Test executable registered with CTest.
# Every test runs offscreen, with a private HOME and Qt's test-mode standard paths,
# so no test needs a display or touches a user's settings.
set(KVL_TEST_HOME ${CMAKE_BINARY_DIR}/test-home)
file(MAKE_DIRECTORY ${KVL_TEST_HOME})
# A runtime folder as a session has one: the user's own, closed to everyone else.
set(KVL_TEST_RUNTIME ${CMAKE_BINARY_DIR}/test-runtime)
file(MAKE_DIRECTORY ${KVL_TEST_RUNTIME})
file(CHMOD ${KVL_TEST_RUNTIME} DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)

function(kvl_add_test NAME)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${NAME} ${T_SOURCES})
  target_link_libraries(${NAME} PRIVATE ${T_LIBS} Qt6::Test)
  # The helpers every folder's tests share.
  target_include_directories(${NAME} PRIVATE ${CMAKE_SOURCE_DIR}/tests/shared)
  set_target_properties(${NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_compile_definitions(${NAME} PRIVATE
    KVL_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    KVL_BINARY_DIR="${CMAKE_BINARY_DIR}")
  add_test(NAME ${NAME} COMMAND ${NAME})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set(env "QT_QPA_PLATFORM=offscreen;HOME=${KVL_TEST_HOME};XDG_RUNTIME_DIR=${KVL_TEST_RUNTIME};QT_LOGGING_RULES=qt.qpa.*=false")
  if(KVL_SANITIZE)
    # Leaks of the system libraries (fontconfig, the platform plugin) are not ours to mend.
    list(APPEND env "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1" "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
  endif()
  set_tests_properties(${NAME} PROPERTIES
    TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "${env}")
endfunction()

# kvl_add_server_run(NAME): runs the program of test NAME once more with its books in a
# database on a server the test starts itself (KVL_TEST_ENGINE=server), as NAME_server
# with the label "server" (ctest -L server runs them alone).
function(kvl_add_server_run NAME)
  add_test(NAME ${NAME}_server COMMAND ${NAME})
  get_test_property(${NAME} ENVIRONMENT env)
  get_test_property(${NAME} TIMEOUT timeout)
  set_tests_properties(${NAME}_server PROPERTIES
    ENVIRONMENT "${env};KVL_TEST_ENGINE=server"
    TIMEOUT ${timeout}
    LABELS server)
endfunction()
