# Every dependency of the build is found, or the configure step stops and
# names the Debian package that brings it: no program, tool or test is ever
# left out of a build without a word. tools/setup.sh installs them all.

# find_package(<name> <ARGN>), stopping when it is not found.
macro(qlx_require_package name debian)
  find_package(${name} ${ARGN} QUIET)
  if(NOT ${name}_FOUND)
    message(FATAL_ERROR "${name} not found: install the Debian package ${debian} "
                        "(as root: bash tools/setup.sh)")
  endif()
endmacro()

# find_program(<var> <names>), stopping when it is not found.
function(qlx_require_program var debian)
  find_program(${var} ${ARGN})
  if(NOT ${var})
    list(JOIN ARGN " or " names)
    message(FATAL_ERROR "${names} not found: install the Debian package ${debian} "
                        "(as root: bash tools/setup.sh)")
  endif()
endfunction()

# An imported target <target> for a header-only use of a C library, its
# header found or the configure step stopped.
function(qlx_require_header target debian header)
  string(MAKE_C_IDENTIFIER "QLX_HEADER_${header}" var)
  find_path(${var} ${header})
  if(NOT ${var})
    message(FATAL_ERROR "${header} not found: install the Debian package ${debian} "
                        "(as root: bash tools/setup.sh)")
  endif()
  if(NOT TARGET ${target})
    add_library(${target} INTERFACE IMPORTED GLOBAL)
    target_include_directories(${target} SYSTEM INTERFACE ${${var}})
  endif()
endfunction()
