# The hardening Debian asks of what it ships (dpkg-buildflags with
# hardening=+all): position-independent executables, the strong stack
# protector, fortified C library calls, read-only relocations bound at start,
# and the stack clash protection of later Debian releases where the compiler
# has it. No control-flow protection (-fcf-protection): Debian 12's C start
# files carry no IBT/SHSTK marks, so no program linked here could be marked as
# protected, and the extra instructions would buy nothing.
#
# It goes on what is installed and on every library of the tree that links
# into it (qt40_harden), so the tests run the shipped code as shipped; the
# test, benchmark and fuzz programs' own sources keep the plain flags.
#
# Left out where it cannot work: the sanitizer and fuzz builds (ASan replaces
# the same C library calls that fortification checks), and _FORTIFY_SOURCE in
# an unoptimised (Debug) build, where the C library refuses it with a warning.

include(CheckCXXCompilerFlag)
include(CheckPIESupported)

if(QT40_HARDENING AND NOT (QT40_SANITIZE OR QT40_FUZZ))
  set(QT40_HARDENING_ACTIVE ON)
  check_pie_supported(LANGUAGES C CXX)
  set(QT40_HARDENING_FLAGS -fstack-protector-strong)
  check_cxx_compiler_flag(-fstack-clash-protection QT40_HAS_STACK_CLASH_PROTECTION)
  if(QT40_HAS_STACK_CLASH_PROTECTION)
    list(APPEND QT40_HARDENING_FLAGS -fstack-clash-protection)
  endif()
else()
  set(QT40_HARDENING_ACTIVE OFF)
endif()

# Hardens the given targets and every target of the tree they link or take
# the objects of, directly or through others.
function(qt40_harden)
  if(NOT QT40_HARDENING_ACTIVE)
    return()
  endif()
  set(pending ${ARGN})
  set(done)
  while(pending)
    list(POP_FRONT pending target)
    if(NOT TARGET "${target}")
      continue()  # a system library, a linker flag, a generator expression
    endif()
    get_target_property(aliased ${target} ALIASED_TARGET)
    if(aliased)
      set(target ${aliased})
    endif()
    get_target_property(imported ${target} IMPORTED)
    if(imported OR target IN_LIST done)
      continue()
    endif()
    list(APPEND done ${target})
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
      continue()
    endif()
    foreach(flag ${QT40_HARDENING_FLAGS})
      target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:C,CXX>:${flag}>)
    endforeach()
    target_compile_definitions(${target} PRIVATE
      $<$<AND:$<COMPILE_LANGUAGE:C,CXX>,$<NOT:$<CONFIG:Debug>>>:_FORTIFY_SOURCE=2>)
    if(type MATCHES "^(EXECUTABLE|SHARED_LIBRARY|MODULE_LIBRARY)$")
      target_link_options(${target} PRIVATE -Wl,-z,relro -Wl,-z,now)
    endif()
    get_target_property(links ${target} LINK_LIBRARIES)
    if(links)
      list(APPEND pending ${links})
    endif()
    # Object libraries come in as $<TARGET_OBJECTS:name> among the sources.
    get_target_property(sources ${target} SOURCES)
    string(REGEX MATCHALL "\\$<TARGET_OBJECTS:[^>]+>" objects "${sources}")
    foreach(object ${objects})
      string(REGEX REPLACE "^\\$<TARGET_OBJECTS:(.+)>$" "\\1" object "${object}")
      list(APPEND pending ${object})
    endforeach()
  endwhile()
endfunction()
