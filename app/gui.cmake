# The desktop program: window builders, application object, main window.

# Builders that turn the resource module's templates into wx windows; every
# dialog of the program uses them.
file(GLOB UITEMPLATE_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/ui/*.cpp)
add_library(qt40_ui STATIC ${UITEMPLATE_SOURCES})
target_include_directories(qt40_ui PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(qt40_ui PUBLIC qt40_platform)
qt40_use_wxgui(qt40_ui)

# Everything of the program but its entry point, so that tests can start the
# application object in their own process.
file(GLOB GUI_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp
     ${CMAKE_CURRENT_SOURCE_DIR}/lineview/*.cpp)
list(FILTER GUI_SOURCES EXCLUDE REGEX "/Main\\.cpp$")
add_library(qt40_gui STATIC ${GUI_SOURCES})
target_include_directories(qt40_gui PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(qt40_gui PUBLIC qt40_ui qt40_document qt40_platform qt40sim qt40_fleet)
foreach(lib qt40_appcore qt40_project qt40_comm)
  if(TARGET ${lib})
    target_link_libraries(qt40_gui PUBLIC ${lib})
  endif()
endforeach()
qt40_use_wxgui(qt40_gui)

if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/Main.cpp)
  add_executable(QT40_new ${CMAKE_CURRENT_SOURCE_DIR}/Main.cpp)
  target_link_libraries(QT40_new PRIVATE qt40_gui)
  if(COMMAND qt40_add_program_resources AND EXISTS ${CMAKE_SOURCE_DIR}/resources/QT40_new.rc)
    qt40_add_program_resources(QT40_new RC ${CMAKE_SOURCE_DIR}/resources/QT40_new.rc)
  endif()
  # The program loads these from beside itself at run time.
  foreach(dep QT40L2g uiselect isolnk fldcom)
    if(TARGET ${dep})
      add_dependencies(QT40_new ${dep})
    endif()
  endforeach()
endif()
