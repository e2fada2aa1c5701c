# morvane_library(NAME [DEPS targets...])
# One static library per area, named vx_NAME, from every .cpp file of the calling folder
# (platform files included: each area names its platform layer in its file names).
function(morvane_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    set(sources ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(vx_${name} STATIC ${sources})
  target_include_directories(vx_${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(vx_${name} PUBLIC ${ARG_DEPS})
endfunction()

# morvane_program_library(TARGET OUTPUT_NAME SOURCES...)
# A shared object of the program's own, loaded on first use: it links none of the engine, exports
# only its table, and lands in bin/morvane_libraries/, where the plug-in scan does not look. Every
# symbol is resolved at link time, except under clang's sanitizers (the fuzz build), whose runtime
# lives in the program and reaches the shared object only when it is loaded.
function(morvane_program_library target output_name)
  add_library(${target} MODULE ${ARGN})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_options(${target} PRIVATE LINKER:-O1 LINKER:--as-needed)
  if(NOT (CMAKE_CXX_COMPILER_ID MATCHES "Clang" AND CMAKE_CXX_FLAGS MATCHES "-fsanitize"))
    target_link_options(${target} PRIVATE LINKER:--no-undefined)
  endif()
  set_target_properties(${target} PROPERTIES
    PREFIX "" OUTPUT_NAME ${output_name} LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin/morvane_libraries
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
endfunction()

# morvane_test(NAME [DEPS targets...] [ENV NAME=value...])
# One GoogleTest program per test folder, test_NAME, from every test file of the folder: each case
# still runs as a test of its own, and the build links one program where it would link one per
# file. ENV adds variables to the tests' environment; those tests are listed from the source at
# configure time, since discovery at test time cannot carry a list of them.
function(morvane_test name)
  cmake_parse_arguments(ARG "" "" "DEPS;ENV" ${ARGN})
  set(environment "MORVANE_TEST_DATA=${CMAKE_CURRENT_SOURCE_DIR}" ${ARG_ENV})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(target test_${name})
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} GTest::gmock GTest::gtest_main)
  if(ARG_ENV)
    gtest_add_tests(TARGET ${target} SOURCES ${sources}
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR} TEST_LIST cases)
    set_tests_properties(${cases} PROPERTIES ENVIRONMENT "${environment}")
  else()
    # Listing a sanitizer build's cases on a loaded machine can take longer than the default
    # 5 s, and one listing that times out stops the whole test run.
    gtest_discover_tests(${target}
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 120
      PROPERTIES ENVIRONMENT "${environment}")
  endif()
endfunction()

# morvane_bench(NAME [DEPS targets...])
function(morvane_bench name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(bench_${name} ${sources})
  target_link_libraries(bench_${name} PRIVATE ${ARG_DEPS} benchmark::benchmark_main)
endfunction()

# morvane_program_test(NAME ARGS "..." EXIT code [STDOUT text...] [NOT_STDOUT text...]
#                      [STDERR text...] [WORKDIR dir])
# Runs the built morvane as a user would and checks its exit code and output (plain substrings).
function(morvane_program_test name)
  cmake_parse_arguments(ARG "" "ARGS;EXIT;WORKDIR" "STDOUT;NOT_STDOUT;STDERR" ${ARGN})
  if(NOT DEFINED ARG_EXIT)
    set(ARG_EXIT 0)
  endif()
  add_test(NAME ${name}
    COMMAND ${CMAKE_COMMAND}
      "-DPROGRAM=$<TARGET_FILE:morvane>" "-DARGS=${ARG_ARGS}" "-DEXIT=${ARG_EXIT}"
      "-DSTDOUT=${ARG_STDOUT}" "-DNOT_STDOUT=${ARG_NOT_STDOUT}" "-DSTDERR=${ARG_STDERR}"
      "-DWORKDIR=${ARG_WORKDIR}"
      -P ${CMAKE_SOURCE_DIR}/cmake/check_program.cmake)
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${MORVANE_LUA_TEST_PATH}")
endfunction()

# The Lua tests find the shared assertions of tests/lua/support/ through LuaJIT's own LUA_PATH
# (";;" keeps the default path after it).
set(MORVANE_LUA_TEST_PATH "LUA_PATH=${CMAKE_SOURCE_DIR}/tests/lua/?.lua\\;\\;")

# morvane_lua_tests([ENV VAR=value...] [SCRATCH stem...] [SHARES count])
# Every .lua file of the calling folder is a test: morvane runs it and it must exit with 0. The
# scripts named by SCRATCH run in a folder of their own, made empty for each run and removed
# after it, so that whatever they write cannot land in the source tree. With SHARES, each of them
# runs as that many tests side by side, each given its share number and the count
# (<folder>.<stem>.1 of 4 runs "script 1 4"), each in its own folder.
function(morvane_lua_tests)
  cmake_parse_arguments(ARG "" "SHARES" "ENV;SCRATCH" ${ARGN})
  if(NOT ARG_SHARES)
    set(ARG_SHARES 1)
  endif()
  file(GLOB scripts CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.lua)
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" "." prefix ${rel})
  foreach(script IN LISTS scripts)
    get_filename_component(stem ${script} NAME_WE)
    if(stem IN_LIST ARG_SCRATCH AND ARG_SHARES GREATER 1)
      foreach(share RANGE 1 ${ARG_SHARES})
        add_test(NAME ${prefix}.${stem}.${share}
          COMMAND ${CMAKE_COMMAND} "-DPROGRAM=$<TARGET_FILE:morvane>" "-DSCRIPT=${script}"
            "-DSHARE=${share}" "-DSHARES=${ARG_SHARES}" "-DFOLDER=${CMAKE_CURRENT_BINARY_DIR}/${stem}.${share}.scratch"
            -P ${CMAKE_SOURCE_DIR}/cmake/run_in_scratch_folder.cmake)
        set_tests_properties(${prefix}.${stem}.${share} PROPERTIES
          ENVIRONMENT "${MORVANE_LUA_TEST_PATH};${ARG_ENV}")
      endforeach()
      continue()
    elseif(stem IN_LIST ARG_SCRATCH)
      add_test(NAME ${prefix}.${stem}
        COMMAND ${CMAKE_COMMAND} "-DPROGRAM=$<TARGET_FILE:morvane>" "-DSCRIPT=${script}"
          "-DFOLDER=${CMAKE_CURRENT_BINARY_DIR}/${stem}.scratch"
          -P ${CMAKE_SOURCE_DIR}/cmake/run_in_scratch_folder.cmake)
    else()
      add_test(NAME ${prefix}.${stem} COMMAND $<TARGET_FILE:morvane> ${script}
        WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
    endif()
    set_tests_properties(${prefix}.${stem} PROPERTIES ENVIRONMENT "${MORVANE_LUA_TEST_PATH};${ARG_ENV}")
  endforeach()
endfunction()
