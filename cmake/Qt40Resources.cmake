# Resource scripts compiled with llvm-rc into .res bytes, which are carried in
# an allocated ELF section ".rsrc" of a library (a resource module) or of a
# program. The reader in platform/ResourceModule.cpp finds them through the
# section headers.
#
#   qt40_add_resource_module(<target> RC <file.rc> OUTPUT_NAME <name>
#                            [DEPENDS <files or targets>...] [INCLUDE_DIRS <dirs>...]
#                            [OUTPUT_DIR <dir>])
#     -> <OUTPUT_DIR or build/bin>/<name>.so, no code, no exported symbols.
#        The .res path is the target property QT40_RES_FILE.
#
#   qt40_add_program_resources(<target> RC <file.rc>
#                              [DEPENDS ...] [INCLUDE_DIRS ...])
#     -> the executable <target> gets its own ".rsrc" section.
#
#   qt40_compile_resource_script(<output.res> RC <file.rc>
#                                [DEPENDS ...] [INCLUDE_DIRS ...])
#     -> a custom command producing <output.res> (used by the two above).

find_program(QT40_LLVM_RC NAMES llvm-rc-14 llvm-rc REQUIRED)
find_program(QT40_RC_PREPROCESSOR NAMES clang-14 clang REQUIRED)

# The scripts, ids header (QT40Ids.h) and constants header (RcConstants.h).
get_filename_component(QT40_RESOURCES_DIR ${CMAKE_CURRENT_LIST_DIR}/../resources ABSOLUTE)

function(qt40_compile_resource_script res)
  cmake_parse_arguments(R "" "RC" "DEPENDS;INCLUDE_DIRS" ${ARGN})
  if(NOT R_RC)
    message(FATAL_ERROR "qt40_compile_resource_script: RC <file.rc> is required")
  endif()
  get_filename_component(rc "${R_RC}" ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  get_filename_component(rc_dir "${rc}" DIRECTORY)
  get_filename_component(res "${res}" ABSOLUTE BASE_DIR ${CMAKE_CURRENT_BINARY_DIR})
  set(cpp_includes -I${rc_dir})
  set(rc_includes /I ${rc_dir})
  foreach(dir ${R_INCLUDE_DIRS})
    get_filename_component(dir "${dir}" ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND cpp_includes -I${dir})
    list(APPEND rc_includes /I ${dir})
  endforeach()
  # llvm-rc reads a free argument that begins with "/" as an option when its
  # first letter is one (a checkout under /check or /home would lose its input
  # to /C or /H), so the preprocessed script is named relative to its folder.
  get_filename_component(res_dir "${res}" DIRECTORY)
  get_filename_component(res_name "${res}" NAME)
  # llvm-rc 14 would itself run "clang --driver-mode=gcc -target
  # x86_64-pc-windows-msvc-coff -E -xc -DRC_INVOKED" on the script; doing that
  # step here pins the preprocessor to clang-14 and yields a depfile for the
  # headers. Files named in the script (icons, bitmaps, data) are searched
  # beside the script and in the include folders, and belong in DEPENDS; the
  # pictures and manifests of resources/ (QT40_RESOURCE_INPUTS) always do.
  add_custom_command(OUTPUT ${res}
    COMMAND ${QT40_RC_PREPROCESSOR} --driver-mode=gcc -target x86_64-pc-windows-msvc-coff
            -E -xc -DRC_INVOKED ${cpp_includes} -MD -MF ${res}.d -MT ${res}
            ${rc} -o ${res}.rc
    COMMAND ${QT40_LLVM_RC} /no-preprocess /C 65001 ${rc_includes} /FO ${res} ${res_name}.rc
    MAIN_DEPENDENCY ${rc}
    DEPENDS ${R_DEPENDS} ${QT40_RESOURCE_INPUTS}
    DEPFILE ${res}.d
    WORKING_DIRECTORY ${res_dir}
    COMMENT "Compiling resource script ${R_RC}"
    VERBATIM)
endfunction()

# A one-line assembly file that places the .res bytes in an allocated section.
function(_qt40_rsrc_assembly res out_var)
  get_filename_component(name "${res}" NAME_WE)
  set(asm ${CMAKE_CURRENT_BINARY_DIR}/${name}_rsrc.S)
  file(CONFIGURE OUTPUT ${asm} CONTENT
"\t.section .rsrc,\"a\",@progbits
\t.balign 16
\t.incbin \"@res@\"
\t.section .note.GNU-stack,\"\",@progbits
" @ONLY)
  set_source_files_properties(${asm} PROPERTIES OBJECT_DEPENDS ${res})
  set(${out_var} ${asm} PARENT_SCOPE)
endfunction()

function(qt40_add_resource_module target)
  cmake_parse_arguments(R "" "RC;OUTPUT_NAME;OUTPUT_DIR" "DEPENDS;INCLUDE_DIRS" ${ARGN})
  if(NOT R_OUTPUT_NAME)
    set(R_OUTPUT_NAME ${target})
  endif()
  if(NOT R_OUTPUT_DIR)
    set(R_OUTPUT_DIR ${QT40_BIN_DIR})
  endif()
  set(res ${CMAKE_CURRENT_BINARY_DIR}/${R_OUTPUT_NAME}.res)
  qt40_compile_resource_script(${res} RC ${R_RC} DEPENDS ${R_DEPENDS} INCLUDE_DIRS ${R_INCLUDE_DIRS})
  _qt40_rsrc_assembly(${res} asm)
  add_library(${target} SHARED ${asm})
  # The module carries data only: no start files, no C library, no
  # constructors, and none of the build's sanitizer or warning options.
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME ${R_OUTPUT_NAME} PREFIX "" SUFFIX ".so" NO_SONAME ON
    LIBRARY_OUTPUT_DIRECTORY ${R_OUTPUT_DIR}
    LINKER_LANGUAGE C SKIP_BUILD_RPATH ON INSTALL_RPATH ""
    COMPILE_OPTIONS "" LINK_OPTIONS ""
    QT40_RES_FILE ${res})
  target_link_options(${target} PRIVATE -nostdlib -nostartfiles -Wl,-z,noexecstack)
endfunction()

function(qt40_add_program_resources target)
  cmake_parse_arguments(R "" "RC" "DEPENDS;INCLUDE_DIRS" ${ARGN})
  set(res ${CMAKE_CURRENT_BINARY_DIR}/${target}_program.res)
  qt40_compile_resource_script(${res} RC ${R_RC} DEPENDS ${R_DEPENDS} INCLUDE_DIRS ${R_INCLUDE_DIRS})
  _qt40_rsrc_assembly(${res} asm)
  add_library(${target}_rsrc OBJECT ${asm})
  set_target_properties(${target}_rsrc PROPERTIES COMPILE_OPTIONS "")
  target_sources(${target} PRIVATE $<TARGET_OBJECTS:${target}_rsrc>)
  set_target_properties(${target} PROPERTIES QT40_RES_FILE ${res})
endfunction()
