# The Debian package: `cpack -G DEB` in a build directory packs what
# `cmake --install` installs, under /usr. tools/build-deb.sh configures a
# build for it (Debian's hardening flags, no tests) and calls cpack.

set(CPACK_PACKAGE_NAME quillon)
set(CPACK_PACKAGE_VENDOR "Quillon Developers")
set(CPACK_PACKAGE_CONTACT "Quillon Developers <dev@quillon.invalid>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "prepare the memory image of a target device")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Depends comes from dpkg-shlibdeps, from the libraries the programs link.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# quillon-batch's completion is installed for bash-completion to find.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS bash-completion)
# The extended description; CPack puts the summary before it and indents it.
set(CPACK_PACKAGE_DESCRIPTION "Quillon prepares the memory contents of a target device for
firmware engineers. It keeps one memory image, loads Intel HEX, Motorola
S-record and raw binary files into it inside an address window with an
optional signed offset, computes three checksums of a range, fills ranges
with a byte, shows a hex dump, and writes ranges back out as object files
together with a small SUM file.

The package holds the Qt desktop program, quillon, and its command-line
front end for scripts and build pipelines, quillon-batch.")

include(CPack)
