# What `cmake --install` puts down, checked in a temporary DESTDIR: the file
# list, the desktop entry, metainfo and man page validators, and the installed
# programs. Needs the whole desktop install, so only with the desktop program.
if(QUILLON_BUILD_UI)
  add_test(NAME install_tree
    COMMAND ${PROJECT_SOURCE_DIR}/tools/check-install.sh ${PROJECT_BINARY_DIR} ${PROJECT_VERSION})
  set_tests_properties(install_tree PROPERTIES ENVIRONMENT "CMAKE=${CMAKE_COMMAND}" TIMEOUT 120)
endif()
