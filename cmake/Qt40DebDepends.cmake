# Run by CPack once the package's files are staged (CPACK_PRE_BUILD_SCRIPTS):
# adds to Depends what the staged programs and libraries link, as
# dpkg-shlibdeps finds it. CPack's own CPACK_DEBIAN_PACKAGE_SHLIBDEPS would do
# the same, but it also writes postinst and postrm scripts that run ldconfig
# for any library below /usr/lib; ours are private to the program folder and
# found through rpath $ORIGIN, so ldconfig has nothing to do for them.

set(stage ${CPACK_TEMPORARY_DIRECTORY})
file(GLOB_RECURSE staged LIST_DIRECTORIES false ${stage}/*)
set(elf_files)
foreach(file IN LISTS staged)
  if(NOT IS_SYMLINK ${file})
    file(READ ${file} magic LIMIT 4 HEX)
    if(magic STREQUAL "7f454c46")
      list(APPEND elf_files ${file})
    endif()
  endif()
endforeach()
if(NOT elf_files)
  message(FATAL_ERROR "No program or library staged in ${stage}")
endif()

# dpkg-shlibdeps reads debian/control of the package it works for: an empty
# one, beside the staged tree so that it is not packed.
set(work ${CPACK_TOPLEVEL_DIRECTORY}/shlibdeps)
file(REMOVE_RECURSE ${work})
file(WRITE ${work}/debian/control "")
execute_process(
  COMMAND dpkg-shlibdeps -O -l${stage}${CPACK_PACKAGING_INSTALL_PREFIX}/${CPACK_QT40_PROGRAM_DIR} ${elf_files}
  WORKING_DIRECTORY ${work}
  RESULT_VARIABLE status OUTPUT_VARIABLE substvars ERROR_VARIABLE errors)
file(REMOVE_RECURSE ${work})
if(NOT status EQUAL 0 OR NOT substvars MATCHES "shlibs:Depends=([^\n]+)")
  message(FATAL_ERROR "dpkg-shlibdeps failed (${status}):\n${errors}${substvars}")
endif()
if(CPACK_DEBIAN_PACKAGE_DEPENDS)
  string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", ${CMAKE_MATCH_1}")
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "${CMAKE_MATCH_1}")
endif()
