# Every dependency of the build is found, or the configure step stops and
# names the Debian package that brings it: no program, tool or test is ever
# left out of a build without a word. scripts/setup.sh installs them all.

# find_package(<name> <ARGN>), stopping when it is not found.
macro(qlx_require_package name debian)
  find_package(${name} ${ARGN} QUIET)
  if(NOT ${name}_FOUND)
    message(FATAL_ERROR "${name} not found: install the Debian package ${debian} "
                        "(as root: bash scripts/setup.sh)")
  endif()
endmacro()

# find_program(<var> <names>), stopping when it is not found.
function(qlx_require_program var debian)
  find_program(${var} ${ARGN})
  if(NOT ${var})
    list(JOIN ARGN " or " names)
    message(FATAL_ERROR "${names} not found: install the Debian package ${debian} "
                        "(as root: bash scripts/setup.sh)")
  endif()
endfunction()

# A library whose Debian package brings no CMake package file: its header
# and its library found and made the imported target <name>, stopping when
# either is not found.
function(qlx_require_library name debian header library)
  if(TARGET ${name})
    return()
  endif()
  find_path(QLX_${name}_INCLUDE_DIR ${header})
  find_library(QLX_${name}_LIBRARY ${library})
  if(NOT QLX_${name}_INCLUDE_DIR OR NOT QLX_${name}_LIBRARY)
    message(FATAL_ERROR "${header} or the library ${library} not found: install the Debian package "
                        "${debian} (as root: bash scripts/setup.sh)")
  endif()
  add_library(${name} UNKNOWN IMPORTED GLOBAL)
  set_target_properties(${name} PROPERTIES IMPORTED_LOCATION ${QLX_${name}_LIBRARY}
                                           INTERFACE_INCLUDE_DIRECTORIES ${QLX_${name}_INCLUDE_DIR})
endfunction()
