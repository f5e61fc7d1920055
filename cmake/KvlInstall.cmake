# Installation: cmake --install build --prefix DIR lays out a working program folder.
#   DIR/kvl, DIR/kvl-mkdata, DIR/KVL.CHM         the program, its tool and its help
#   DIR/KVL.DTA                                  a fresh data file, made only when none is there
#   DIR/share/applications, icons, metainfo      the launcher, for the desktop's menus
# scripts/install-user.sh installs into ~/Kavelo and registers the launcher for the user;
# `cmake --build build --target package` makes an archive of the folder (without KVL.DTA).
set(KVL_APP_ID org.kavelo.Kavelo)

install(TARGETS kvl kvl-mkdata RUNTIME DESTINATION . COMPONENT program)
if(TARGET kvl_help)
  install(FILES ${CMAKE_BINARY_DIR}/KVL.CHM DESTINATION . COMPONENT program)
endif()
install(FILES ${CMAKE_SOURCE_DIR}/packaging/${KVL_APP_ID}.svg DESTINATION share/icons/hicolor/scalable/apps COMPONENT program)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/${KVL_APP_ID}.metainfo.xml DESTINATION share/metainfo COMPONENT program)
install(PROGRAMS ${CMAKE_SOURCE_DIR}/scripts/install-user.sh DESTINATION . COMPONENT program)

# The launcher names the folder it was installed into, so it is written at install time.
install(CODE "
  set(KVL_DIR \"\${CMAKE_INSTALL_PREFIX}\")
  set(KVL_ICON \"\${CMAKE_INSTALL_PREFIX}/share/icons/hicolor/scalable/apps/${KVL_APP_ID}.svg\")
  set(entry \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/share/applications/${KVL_APP_ID}.desktop\")
  message(STATUS \"Installing: \${entry}\")
  configure_file(\"${CMAKE_SOURCE_DIR}/packaging/${KVL_APP_ID}.desktop.in\" \"\${entry}\" @ONLY)
" COMPONENT program)

# The data file stays next to the program, and an installation never replaces one: a
# fresh file only where there is none. The package leaves this component out, so
# unpacking it over an installation cannot overwrite the business's data;
# install-user.sh makes the file after unpacking.
install(CODE "
  set(dir \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
  if(NOT EXISTS \"\${dir}/KVL.DTA\")
    message(STATUS \"Installing: \${dir}/KVL.DTA (a fresh data file)\")
    execute_process(COMMAND \"\${dir}/kvl-mkdata\" \"\${dir}\" RESULT_VARIABLE rc OUTPUT_QUIET)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR \"kvl-mkdata could not write \${dir}/KVL.DTA\")
    endif()
  else()
    message(STATUS \"Kept: \${dir}/KVL.DTA (the data file already there)\")
  endif()
" COMPONENT data)

set(CPACK_PACKAGE_NAME kavelo)
set(CPACK_PACKAGE_VENDOR Kavelo)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "应收应付款管理")
set(CPACK_GENERATOR TGZ)
set(CPACK_PACKAGE_FILE_NAME kavelo-${PROJECT_VERSION}-linux-${CMAKE_SYSTEM_PROCESSOR})
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_COMPONENTS_ALL program)
include(CPack)

add_test(NAME test_install COMMAND bash ${CMAKE_SOURCE_DIR}/tests/install/check_install.sh ${CMAKE_BINARY_DIR})
set_tests_properties(test_install PROPERTIES TIMEOUT 300)
