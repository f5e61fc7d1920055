# Read by cpack for each generator: the archive packs the per-user folder (component
# program) inside one top folder, the Debian package the system-wide layout (component
# deb) from the root, where a top folder would put the files under ./kavelo-<version>/usr.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_COMPONENTS_ALL deb)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
  set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY OFF)
endif()
