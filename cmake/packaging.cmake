# The Debian package (cpack -G DEB in the build folder): the eleven
# converters and qlxdump in /usr/bin, their manual pages in
# /usr/share/man/man1, as cmake --install puts them.
set(CPACK_PACKAGE_NAME "qlxconv")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "The Quilex BBS converter team")
set(CPACK_PACKAGE_CONTACT "Quilex BBS converter team <sysop@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Converters that move DOS BBS data into the Quilex BBS")
set(CPACK_PACKAGE_DESCRIPTION
    "Eleven command-line programs that carry the user bases, file areas, file lists, message bases and menus of other DOS bulletin board programs into the data files of the Quilex BBS, and qlxdump, which shows what they wrote.")
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "utils")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
# Without their debug information: the package is for running the programs.
set(CPACK_STRIP_FILES ON)
# The programs need only the C and C++ run-time libraries (qlxdump's JSON
# library is header-only).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6, libgcc-s1")
include(CPack)
