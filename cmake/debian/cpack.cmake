# Read by cpack for every package it makes: a Debian package takes its
# dependencies from dpkg-shlibdeps, without which CPack would quietly make
# one that depends on nothing.
if(CPACK_GENERATOR STREQUAL "DEB")
  find_program(QLX_DPKG_SHLIBDEPS dpkg-shlibdeps)
  if(NOT QLX_DPKG_SHLIBDEPS)
    message(FATAL_ERROR "dpkg-shlibdeps not found: install the Debian package dpkg-dev "
                        "(as root: bash scripts/setup.sh)")
  endif()
endif()
