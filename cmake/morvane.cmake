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

# morvane_test(NAME [DEPS targets...])
# One GoogleTest program per test file of the calling folder, test_NAME_FILE, so that each concept
# builds and fails on its own.
function(morvane_test name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(source IN LISTS sources)
    get_filename_component(stem ${source} NAME_WE)
    set(target test_${name}_${stem})
    add_executable(${target} ${source})
    target_link_libraries(${target} PRIVATE ${ARG_DEPS} GTest::gmock GTest::gtest_main)
    gtest_discover_tests(${target}
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
      DISCOVERY_MODE PRE_TEST
      PROPERTIES ENVIRONMENT "MORVANE_TEST_DATA=${CMAKE_CURRENT_SOURCE_DIR}")
  endforeach()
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
