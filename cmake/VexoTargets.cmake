# vexo_library(NAME SOURCES ... DEPS ... [PRIVATE_DEPS ...])
#   One static library per folder; headers are included by folder path from the repo root.
function(vexo_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  vexo_target_defaults(${name})
endfunction()

# Test binaries' own sources are compiled without optimisation in the debug build: they are
# mostly expanded assertion macros, which under the sanitizers took twice as long to compile
# at -O1 and gain nothing from it at run time; the code they test keeps -O1 and every check.
set(VEXO_TEST_COMPILE_OPTIONS $<$<CONFIG:Debug>:-O0>)

# vexo_tests(NAME [EACH_TEST] SOURCES ... DEPS ...): a GoogleTest binary registered with ctest,
# one ctest test per GoogleTest test; a sanitizer build registers the binary as one test
# instead, since each instrumented process takes a second or more to start and to scan for
# leaks at exit, unless EACH_TEST asks for one each there too (tests that each run the app,
# which take longer than that start, and which ctest then runs side by side).
function(vexo_tests name)
  if(NOT VEXO_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "EACH_TEST" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} vexo_testing vexo_testing_main GTest::gmock GTest::gtest)
  target_compile_options(${name} PRIVATE ${VEXO_TEST_COMPILE_OPTIONS})
  vexo_target_defaults(${name} PCH vexo_pch_tests)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  if(VEXO_SANITIZE AND NOT ARG_EACH_TEST)
    add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
  else()
    gtest_discover_tests(${name} WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} DISCOVERY_TIMEOUT 60)
  endif()
endfunction()

# vexo_target_defaults(NAME [PCH target]): warnings, the precompiled header (vexo_pch unless
# named), the JSON templates and, for executables, the sanitizer run options.
function(vexo_target_defaults name)
  cmake_parse_arguments(ARG "" "PCH" "" ${ARGN})
  if(NOT ARG_PCH)
    set(ARG_PCH vexo_pch)
  endif()
  target_compile_options(${name} PRIVATE -Wall -Wextra)
  target_precompile_headers(${name} REUSE_FROM ${ARG_PCH})
  target_link_libraries(${name} PRIVATE vexo_json_templates)
  get_target_property(type ${name} TYPE)
  if(type STREQUAL "EXECUTABLE")
    vexo_sanitizer_defaults(${name})
  endif()
endfunction()

# A resource bundle folder installed beside the app and the test binaries (the bundle that
# holds the program's code is the executable's folder, as on the phone): copied whenever a
# file in it changes, by the target `name`.
function(vexo_resource_bundle name folder)
  get_filename_component(bundle ${folder} NAME)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS ${folder}/*)
  set(stamp ${CMAKE_BINARY_DIR}/${name}.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${folder} ${CMAKE_BINARY_DIR}/bin/${bundle}
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${folder} ${CMAKE_BINARY_DIR}/tests/${bundle}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${files}
    COMMENT "Installing ${bundle}")
  add_custom_target(${name} ALL DEPENDS ${stamp})
endfunction()
