# The user manual: the pages, pictures and project in help/ compiled by chmcmd
# (Debian's fp-utils) into KVL.CHM beside the program, which opens it on F1, and the
# same pages as they are in kvl-help/ beside it, for a browser where no help viewer is
# installed. cmake/KvlHelpBuild.py says which parts the viewer reads in which encoding.
find_program(KVL_CHMCMD chmcmd REQUIRED)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
file(GLOB_RECURSE KVL_HELP_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/help/*)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/KVL.CHM
  COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/cmake/KvlHelpBuild.py ${KVL_CHMCMD} ${CMAKE_SOURCE_DIR}/help
          ${CMAKE_BINARY_DIR}/help-chm ${CMAKE_BINARY_DIR}/KVL.CHM
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${CMAKE_BINARY_DIR}/kvl-help
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/help ${CMAKE_BINARY_DIR}/kvl-help
  COMMAND ${CMAKE_COMMAND} -E rm -f ${CMAKE_BINARY_DIR}/kvl-help/kvl.hhp ${CMAKE_BINARY_DIR}/kvl-help/index.hhk
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
  DEPENDS ${KVL_HELP_SOURCES} ${CMAKE_SOURCE_DIR}/cmake/KvlHelpBuild.py
  COMMENT "Help file build/KVL.CHM and its pages build/kvl-help/"
  VERBATIM)
add_custom_target(kvl_help ALL DEPENDS ${CMAKE_BINARY_DIR}/KVL.CHM)

# Every page and picture of the manual is in the compiled file, the contents list every
# page and every section, the index's keywords and the contents read back as Chinese,
# and every link and picture a page names is one of them (read back with chmls, from
# the same package).
find_program(KVL_CHMLS chmls REQUIRED)
add_test(NAME test_help_file
  COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/tests/help/check_help.py ${KVL_CHMLS} ${CMAKE_BINARY_DIR}/KVL.CHM
          ${CMAKE_SOURCE_DIR}/help)

# F1: the page each window asks for, and the help shown by the first program that can.
kvl_add_test(test_help_f1 SOURCES ${CMAKE_SOURCE_DIR}/tests/help/test_help_f1.cpp
             LIBS kvl_documents kvl_statistics kvl_masterdata kvl_maintenance kvl_core kvl_mkdata)
target_include_directories(test_help_f1 PRIVATE ${CMAKE_SOURCE_DIR}/tests/core)
