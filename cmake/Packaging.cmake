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
firmware engineers. It keeps one memory image and knows which of its bytes
were written by which file. It loads Intel HEX, Motorola S-record and raw
binary files, ELF files and UF2, DfuSe and TI-TXT containers into it inside
an address window with an optional signed offset, computes CRCs, ADLER-32,
digests and SUMs of a range and stores them into the image, fills ranges,
compares the image with a file, shows it as a hex dump, a memory map and a
hex view, and writes ranges back out as object files with a small SUM file
or exports them in forms every common reader reads alike.

The package holds the Qt desktop program, quillon, and its command-line
front end for scripts and build pipelines, quillon-batch.")

include(CPack)
