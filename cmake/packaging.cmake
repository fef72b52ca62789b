# The Debian package (cpack -G DEB in the build folder): every program of
# the suite in /usr/bin and its manual page, as cmake --install puts them,
# with the copyright file and the changelog Debian asks for. Its
# dependencies come from dpkg-shlibdeps, with the versions the binaries need.
set(QLX_MAINTAINER "Quilex Converter Maintainers <maintainers@qlxconv.example.org>")

# The changelog's newest entry is this version: a release changes both.
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/debian/changelog newest LIMIT_COUNT 1)
if(NOT newest MATCHES "^${PROJECT_NAME} \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "cmake/debian/changelog begins with \"${newest}\", "
                      "not with an entry for ${PROJECT_NAME} ${PROJECT_VERSION}")
endif()
set(changelog_gz ${CMAKE_BINARY_DIR}/changelog.gz)
qlx_gzip(${CMAKE_CURRENT_LIST_DIR}/debian/changelog ${changelog_gz})
add_custom_target(changelog ALL DEPENDS ${changelog_gz})
install(FILES ${CMAKE_CURRENT_LIST_DIR}/debian/copyright ${changelog_gz}
        DESTINATION share/doc/${PROJECT_NAME})

set(CPACK_PACKAGE_NAME "${PROJECT_NAME}")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "Quilex Converter Maintainers")
set(CPACK_PACKAGE_CONTACT "${QLX_MAINTAINER}")
# The synopsis and the lines below it, each within 80 columns.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "converters that move DOS BBS data into the Quilex BBS")
set(CPACK_PACKAGE_DESCRIPTION [[
Eleven command-line programs carry the user bases, file areas, file lists,
message bases and menus of other DOS bulletin board programs into the data
files of the Quilex BBS. They run as native Linux programs, find the old
board's DOS paths through drive mappings, and only read the sources.

Tools for the system operator come with them: qlxmigrate plans, checks,
backs up, runs and reports a whole migration with the converters (and undoes
it), qlxdump shows the records of the files the converters write, and
qlxsample writes a sample board to try them on. The manual page qlxconv(7)
introduces the suite.]])
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "utils")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Without their debug information: the package is for running the programs.
set(CPACK_STRIP_FILES ON)
# Read by cpack itself: stops where dpkg-shlibdeps is missing, since CPack
# would then make a package that depends on nothing.
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/debian/cpack.cmake)
include(CPack)
