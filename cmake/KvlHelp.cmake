# The user manual: the pages, pictures and project in help/ compiled by chmcmd
# (Debian's fp-utils) into KVL.CHM beside the program, which opens it on F1.
find_program(KVL_CHMCMD chmcmd REQUIRED)
file(GLOB_RECURSE KVL_HELP_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/help/*)
# chmcmd writes beside its project; a copy in the build folder keeps the sources clean.
# The pages say they are UTF-8; viewers read the contents and the index in the
# code page of the file's language (GBK for Chinese), so those two are converted.
find_program(KVL_ICONV iconv REQUIRED)
set(KVL_HELP_BUILD ${CMAKE_BINARY_DIR}/help)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/KVL.CHM
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${KVL_HELP_BUILD}
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/help ${KVL_HELP_BUILD}
  COMMAND ${KVL_ICONV} -f UTF-8 -t GBK -o ${KVL_HELP_BUILD}/toc.hhc ${CMAKE_SOURCE_DIR}/help/toc.hhc
  COMMAND ${KVL_ICONV} -f UTF-8 -t GBK -o ${KVL_HELP_BUILD}/index.hhk ${CMAKE_SOURCE_DIR}/help/index.hhk
  COMMAND ${CMAKE_COMMAND} -E chdir ${KVL_HELP_BUILD} ${KVL_CHMCMD} --no-html-scan --verbosity 0 kvl.hhp
  COMMAND ${CMAKE_COMMAND} -E copy ${KVL_HELP_BUILD}/KVL.CHM ${CMAKE_BINARY_DIR}/KVL.CHM
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
  DEPENDS ${KVL_HELP_SOURCES}
  COMMENT "Help file build/KVL.CHM"
  VERBATIM)
add_custom_target(kvl_help ALL DEPENDS ${CMAKE_BINARY_DIR}/KVL.CHM)

# Every page and picture of the manual is in the compiled file, and every link and
# picture a page names is one of them (read back with chmls, from the same package).
find_program(KVL_CHMLS chmls REQUIRED)
add_test(NAME test_help_file
  COMMAND python3 ${CMAKE_SOURCE_DIR}/tests/help/check_help.py ${KVL_CHMLS} ${CMAKE_BINARY_DIR}/KVL.CHM
          ${CMAKE_SOURCE_DIR}/help)
