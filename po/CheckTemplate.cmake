# Makes the template afresh and compares it with the one in the tree, all
# but its creation date.
execute_process(COMMAND ${XGETTEXT} ${ARGS} -o ${OUT} ${SOURCES} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "xgettext failed")
endif()
foreach(name TEMPLATE OUT)
  file(STRINGS ${${name}} lines)
  list(FILTER lines EXCLUDE REGEX "^\"POT-Creation-Date:")
  set(${name}_LINES "${lines}")
endforeach()
if(NOT TEMPLATE_LINES STREQUAL OUT_LINES)
  message(FATAL_ERROR "po/qt40.pot is out of date: cmake --build <build> --target qt40_pot")
endif()
