# Installation: cmake --install build --prefix DIR lays out a working program folder.
#   DIR/kvl, DIR/kvl-mkdata, DIR/KVL.CHM         the program, its tool and its help
#   DIR/kvl-help/                                the help's pages, for a browser when no viewer is there
#   DIR/KVL.DTA                                  a fresh data file, made only when none is there
#   DIR/share/applications, icons, metainfo      the launcher, for the desktop's menus
# scripts/install-user.sh installs into ~/Kavelo and registers the launcher for the user;
# `cmake --build build --target package` makes an archive of the folder (without KVL.DTA)
# and a Debian package for the whole system (component deb, below).
set(KVL_APP_ID org.kavelo.Kavelo)

install(TARGETS kvl kvl-mkdata RUNTIME DESTINATION . COMPONENT program)
if(TARGET kvl_help)
  install(FILES ${CMAKE_BINARY_DIR}/KVL.CHM DESTINATION . COMPONENT program)
  install(DIRECTORY ${CMAKE_BINARY_DIR}/kvl-help DESTINATION . COMPONENT program)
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

# The Debian package installs for every user of the machine:
#   /usr/lib/kavelo/kvl, kvl-mkdata, KVL.CHM     the program, its tool and its help
#   /usr/lib/kavelo/kvl-help/                    the help's pages, for a browser
#   /usr/lib/kavelo/system-wide                  the marker: the data file is each user's own,
#                                                in ~/.local/share/Kavelo/, made at the first start
#   /usr/bin/kavelo                              the command, a link to the program
#   /usr/share/applications, icons, metainfo     the launcher, for the desktop's menus
# Nothing of it lives in a user's folder, so removing the package leaves the data as it is.
# Its rules stay out of `cmake --install`, which lays out a per-user folder.
set(KVL_DEB_DIR lib/kavelo)
set(KVL_DEB_STAGE ${CMAKE_BINARY_DIR}/deb)
file(READ ${CMAKE_SOURCE_DIR}/packaging/${KVL_APP_ID}.desktop.in entry)
string(REGEX REPLACE "\nExec=[^\n]*" "\nExec=kavelo" entry "${entry}")
string(REGEX REPLACE "\nPath=[^\n]*" "" entry "${entry}")
string(REGEX REPLACE "\nIcon=[^\n]*" "\nIcon=${KVL_APP_ID}" entry "${entry}")
file(WRITE ${KVL_DEB_STAGE}/${KVL_APP_ID}.desktop "${entry}")
file(READ ${CMAKE_SOURCE_DIR}/packaging/${KVL_APP_ID}.metainfo.xml metainfo)
string(REPLACE "<binary>kvl</binary>" "<binary>kavelo</binary>" metainfo "${metainfo}")
file(WRITE ${KVL_DEB_STAGE}/${KVL_APP_ID}.metainfo.xml "${metainfo}")
file(WRITE ${KVL_DEB_STAGE}/system-wide
  "This program is installed for all users: each keeps the data file in ~/.local/share/Kavelo/.\n")
string(TIMESTAMP KVL_DEB_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
file(WRITE ${KVL_DEB_STAGE}/changelog "kavelo (${PROJECT_VERSION}) stable; urgency=medium

  * Release ${PROJECT_VERSION}.

 -- Kavelo <packages@kavelo.org>  ${KVL_DEB_DATE}
")

install(TARGETS kvl kvl-mkdata RUNTIME DESTINATION ${KVL_DEB_DIR} COMPONENT deb EXCLUDE_FROM_ALL)
if(TARGET kvl_help)
  install(FILES ${CMAKE_BINARY_DIR}/KVL.CHM DESTINATION ${KVL_DEB_DIR} COMPONENT deb EXCLUDE_FROM_ALL)
  install(DIRECTORY ${CMAKE_BINARY_DIR}/kvl-help DESTINATION ${KVL_DEB_DIR} COMPONENT deb EXCLUDE_FROM_ALL)
endif()
install(FILES ${KVL_DEB_STAGE}/system-wide DESTINATION ${KVL_DEB_DIR} COMPONENT deb EXCLUDE_FROM_ALL)
install(FILES ${KVL_DEB_STAGE}/${KVL_APP_ID}.desktop DESTINATION share/applications COMPONENT deb EXCLUDE_FROM_ALL)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/${KVL_APP_ID}.svg DESTINATION share/icons/hicolor/scalable/apps COMPONENT deb EXCLUDE_FROM_ALL)
install(FILES ${KVL_DEB_STAGE}/${KVL_APP_ID}.metainfo.xml DESTINATION share/metainfo COMPONENT deb EXCLUDE_FROM_ALL)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright DESTINATION share/doc/kavelo COMPONENT deb EXCLUDE_FROM_ALL)
# The command, and the compressed changelog and manual page Debian's policy asks for.
install(CODE "
  set(root \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
  file(MAKE_DIRECTORY \"\${root}/bin\" \"\${root}/share/man/man1\")
  file(CREATE_LINK ../${KVL_DEB_DIR}/kvl \"\${root}/bin/kavelo\" SYMBOLIC)
  execute_process(COMMAND gzip -9n -c \"${KVL_DEB_STAGE}/changelog\" OUTPUT_FILE \"\${root}/share/doc/kavelo/changelog.gz\")
  execute_process(COMMAND gzip -9n -c \"${CMAKE_SOURCE_DIR}/packaging/kavelo.1\" OUTPUT_FILE \"\${root}/share/man/man1/kavelo.1.gz\")
" COMPONENT deb EXCLUDE_FROM_ALL)

set(CPACK_PACKAGE_NAME kavelo)
set(CPACK_PACKAGE_VENDOR Kavelo)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "小型商贸企业的应收应付款管理 (Kavelo)")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_GENERATOR TGZ DEB)
set(CPACK_PACKAGE_FILE_NAME kavelo-${PROJECT_VERSION}-linux-${CMAKE_SYSTEM_PROCESSOR})
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
# The same for a package made of components, which the archive is: one folder, not files strewn.
set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_COMPONENTS_ALL program)
# The debug information is for the developers: 87 MB against 2.5 MB without.
set(CPACK_STRIP_FILES ON)
# The archive holds the per-user folder, the Debian package the system-wide layout.
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_SOURCE_DIR}/cmake/KvlPackageGenerator.cmake)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_NAME kavelo)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Kavelo <packages@kavelo.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_PACKAGE_DESCRIPTION "记录出货、进货与结帐，随时查看每个往来单位的应收款和应付款余额；
往来单位、商品资料与公司员工的资料管理，报表打印，数据导出、备份与恢复。
每个用户的数据文件在 ~/.local/share/Kavelo/ 中，卸载软件包时保留。")
# The libraries the program links come from dpkg-shlibdeps; these are what it loads
# or opens by name: the Chinese font, Qt's Chinese texts and the help's viewer.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-noto-cjk, qt6-translations-l10n, xchm")
# Typing Chinese needs an input method; more picture formats for the background, the
# native Wayland window and the browser for the help are welcome where they fit.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fcitx5-frontend-qt6 | ibus, qt6-image-formats-plugins, qt6-wayland, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "fcitx5-chinese-addons | ibus-libpinyin")
include(CPack)

add_test(NAME test_install COMMAND bash ${CMAKE_SOURCE_DIR}/tests/install/check_install.sh ${CMAKE_BINARY_DIR})
set_tests_properties(test_install PROPERTIES TIMEOUT 300)
