# Helpers shared by the folders of the build.

# Adds every subfolder that has a CMakeLists.txt (tests/, bench/, fuzz/).
function(qt40_add_subfolders)
  file(GLOB children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# Core targets link wxBase only, never a GUI library.
function(qt40_use_wxbase target)
  target_include_directories(${target} SYSTEM PUBLIC ${QT40_WXBASE_INCLUDE})
  target_compile_definitions(${target} PUBLIC ${QT40_WXBASE_DEFS})
  target_compile_options(${target} PUBLIC ${QT40_WXBASE_FLAGS})
  target_link_libraries(${target} PUBLIC ${QT40_WXBASE_LIBS})
endfunction()

function(qt40_use_wxgui target)
  target_include_directories(${target} SYSTEM PUBLIC ${QT40_WXGUI_INCLUDE})
  target_compile_definitions(${target} PUBLIC ${QT40_WXGUI_DEFS})
  target_compile_options(${target} PUBLIC ${QT40_WXGUI_FLAGS})
  target_link_libraries(${target} PUBLIC ${QT40_WXGUI_LIBS})
endfunction()

# A GoogleTest binary registered with CTest; tests run in the bin folder so
# that everything the program loads from beside itself is found. Every suite
# has the shared test helpers (tests/support).
# SIMULATED_PORTS: the binary reaches "SIM/MU50" without a front end that
# would register it.
function(qt40_add_gtest name)
  cmake_parse_arguments(T "SIMULATED_PORTS" "" "SOURCES;LIBS;LABELS" ${ARGN})
  if(T_SIMULATED_PORTS)
    list(APPEND T_SOURCES ${CMAKE_SOURCE_DIR}/tests/support/SimulatedPortsAtStart.cpp)
    list(APPEND T_LIBS qt40sim)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} qt40_test_support GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests
    INSTALL_RPATH "${QT40_BIN_DIR}")
  add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${QT40_BIN_DIR})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT40_BIN_DIR=${QT40_BIN_DIR};QT40_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
  if(T_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}")
  endif()
  # Window tests share one X display: never two at once, so that screenshots
  # and simulated keys meet the windows of the test that takes them.
  if("gui" IN_LIST T_LABELS)
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK x11_display)
  endif()
endfunction()
