# Shared build rules: compiler flags, sanitizers, and helpers that every area uses.
include_guard(GLOBAL)

# Many formulas are bit-exact in single, double or x87 extended precision: never contract or reassociate.
add_compile_options(-ffp-contract=off -fno-fast-math -march=x86-64-v2 -mtune=generic
                    -Wall -Wextra -Wno-unused-parameter)
# GCC 12 at -O3 reports its own std::string insert, inlined into "text" + string, as an overlapping
# copy of 2^63 bytes (GCC bug 105329); the warning says nothing about this code there.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  add_compile_options($<$<CONFIG:Release>:-Wno-restrict>)
endif()
include_directories(${PROJECT_SOURCE_DIR})
configure_file(${PROJECT_SOURCE_DIR}/cmake/frameworkroot.h.in
               ${CMAKE_BINARY_DIR}/generated/mivra/core/frameworkroot.h @ONLY)
include_directories(${CMAKE_BINARY_DIR}/generated)

# lld links the programs and their debug information several times faster than the default linker.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld CORVANE_HAVE_LLD)
if(CORVANE_HAVE_LLD)
  add_link_options(-fuse-ld=lld)
endif()

if(CORVANE_SANITIZE)
  add_compile_options(-fsanitize=${CORVANE_SANITIZE} -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${CORVANE_SANITIZE})
  if(CORVANE_SANITIZE MATCHES "undefined")
    add_compile_options(-fno-sanitize-recover=undefined)
  endif()
endif()

# tsan and fuzz trees build only their own targets (and what those need).
if(CORVANE_SANITIZE STREQUAL "thread" OR CORVANE_FUZZ)
  set(CORVANE_PARTIAL ON)
else()
  set(CORVANE_PARTIAL OFF)
endif()

# Options of the test programs' own code (corvane_test), by tree:
# - dev: the code the tests run (libraries, tools, the plug-in) is compiled with -Og, which keeps it
#   debuggable and runs the heaviest tests under the sanitizers about a third faster; the test
#   programs stay at -O0, where their compile is quickest (-Og took a third longer).
# - release: the test programs carry no debug information: it took a third of their compile, none of
#   it reaches what users get, and a failed check names its own file and line.
set(CORVANE_TEST_OPTIONS "")
if(CMAKE_BUILD_TYPE STREQUAL "Debug")
  add_compile_options(-Og)
  set(CORVANE_TEST_OPTIONS -O0)
elseif(NOT CORVANE_SANITIZE)
  set(CORVANE_TEST_OPTIONS -g0)
endif()
# GCC 12, optimising a test program's files compiled together, reports std::string's own copy in
# string + "text" as out of bounds or overflowing (GCC bugs 105651, 105329); the warnings say nothing
# about the tests.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13
   AND NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
  list(APPEND CORVANE_TEST_OPTIONS -Wno-array-bounds -Wno-stringop-overflow -Wno-restrict)
endif()

set(CORVANE_TEST_ENV
  "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1"
  "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
  "TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1")
# The same settings, one a line, for what runs test programs outside CTest (tools/pinned-sweep).
string(REPLACE ";" "\n" _corvane_test_env_lines "${CORVANE_TEST_ENV}")
file(WRITE ${CMAKE_BINARY_DIR}/test-environment "${_corvane_test_env_lines}\n")

# corvane_add_folders([RECURSE]): adds every folder below the current one (at any depth with
# RECURSE) that has a CMakeLists.txt, in sorted order.
macro(corvane_add_folders)
  if("${ARGN}" STREQUAL "RECURSE")
    file(GLOB_RECURSE _corvane_lists CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} */CMakeLists.txt)
  else()
    file(GLOB _corvane_lists CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} */CMakeLists.txt)
  endif()
  list(SORT _corvane_lists)
  foreach(_corvane_list IN LISTS _corvane_lists)
    get_filename_component(_corvane_folder ${_corvane_list} DIRECTORY)
    add_subdirectory(${_corvane_folder})
  endforeach()
endmacro()

# corvane_library(name [SHARED|OBJECT] SOURCES ... [DEPS ...] [INCLUDES ...])
function(corvane_library name)
  cmake_parse_arguments(A "SHARED;OBJECT" "" "SOURCES;DEPS;INCLUDES" ${ARGN})
  set(kind STATIC)
  if(A_SHARED)
    set(kind SHARED)
  elseif(A_OBJECT)
    set(kind OBJECT)
  endif()
  set(exclude "")
  if(CORVANE_PARTIAL)
    set(exclude EXCLUDE_FROM_ALL)
  endif()
  add_library(${name} ${kind} ${exclude} ${A_SOURCES})
  target_link_libraries(${name} PUBLIC ${A_DEPS})
  if(A_INCLUDES)
    target_include_directories(${name} PUBLIC ${A_INCLUDES})
  endif()
endfunction()

# corvane_executable(name SOURCES ... [DEPS ...])
function(corvane_executable name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  set(exclude "")
  if(CORVANE_PARTIAL)
    set(exclude EXCLUDE_FROM_ALL)
  endif()
  add_executable(${name} ${exclude} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_DEPS})
endfunction()

# corvane_count_allocations(target): links the allocation counter of tests/support into a test or
# benchmark program (see tests/support/allocationcounter.h).
function(corvane_count_allocations target)
  target_link_libraries(${target} PRIVATE test_support_allocations)
endfunction()

# corvane_test(name SOURCES ... [DEPS ...] [LABELS ...] [TSAN] [TSAN_ONLY] [COUNT_ALLOCATIONS] [PREFIX p])
# A GoogleTest executable; its tests are discovered when CTest runs.
# TSAN: also built in the tsan tree. TSAN_ONLY: built only there.
# COUNT_ALLOCATIONS: links the allocation counter.
function(corvane_test name)
  cmake_parse_arguments(A "TSAN;TSAN_ONLY;COUNT_ALLOCATIONS" "TIMEOUT;PREFIX" "SOURCES;DEPS;LABELS" ${ARGN})
  if(CORVANE_FUZZ)
    return()
  endif()
  if(CORVANE_SANITIZE STREQUAL "thread")
    if(NOT A_TSAN AND NOT A_TSAN_ONLY)
      return()
    endif()
  elseif(A_TSAN_ONLY)
    return()
  endif()
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 600)
  endif()
  # Programs labelled long run only when asked for: they are built by the target `long-tests`.
  set(exclude "")
  if(A_LABELS STREQUAL "long")
    set(exclude EXCLUDE_FROM_ALL)
  endif()
  add_executable(${name} ${exclude} ${A_SOURCES})
  if(exclude)
    add_dependencies(long-tests ${name})
  endif()
  target_link_libraries(${name} PRIVATE ${A_DEPS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  # Parsing the test framework took a third of a test file's compile: it is parsed once a tree, and
  # a program's test files are compiled eight to a unit, so each unit parses the project's headers
  # and makes the framework's templates once. Files of one unit share their anonymous namespace:
  # helpers of two test files of a program need names of their own (or a header they share).
  # Sources from outside tests/ stay units of their own.
  target_compile_options(${name} PRIVATE ${CORVANE_TEST_OPTIONS})
  target_precompile_headers(${name} REUSE_FROM corvane_test_headers)
  set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  foreach(source IN LISTS A_SOURCES)
    get_filename_component(path ${source} ABSOLUTE)
    if(NOT path MATCHES "^${PROJECT_SOURCE_DIR}/tests/")
      set_source_files_properties(${source} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
  if(A_COUNT_ALLOCATIONS)
    corvane_count_allocations(${name})
  endif()
  # Test properties reach the discovered tests split at every list separator, so a list value
  # (the sanitizer settings) cannot pass that way: the settings go on the command line through
  # env, which discovery uses as well. One label at most, for the same reason.
  list(LENGTH A_LABELS labelCount)
  if(labelCount GREATER 1)
    message(FATAL_ERROR "corvane_test(${name}): one label at most")
  endif()
  set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "env;${CORVANE_TEST_ENV}")
  set(properties TIMEOUT ${A_TIMEOUT})
  if(A_LABELS)
    list(APPEND properties LABELS ${A_LABELS})
  endif()
  # PREFIX keeps apart the tests of two programs built from one source (CTest keeps one test of a name).
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 TEST_PREFIX "${A_PREFIX}" PROPERTIES ${properties})
  if(exclude)
    # Unbuilt, the program is one failing test, <name>_NOT_BUILT: labelled long as well, so that a
    # run of the long tests reports it and the default runs leave it out.
    set(label ${CMAKE_CURRENT_BINARY_DIR}/${name}_unbuilt.cmake)
    file(GENERATE OUTPUT ${label} CONTENT
         "if(NOT EXISTS \"$<TARGET_FILE:${name}>\")\n  set_tests_properties(${name}_NOT_BUILT PROPERTIES LABELS long)\nendif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${label})
  endif()
endfunction()

# corvane_bench(name SOURCES ... [DEPS ...] [COUNT_ALLOCATIONS]): a Google Benchmark program in bin/,
# built by the target `benchmarks` (no test runs one, so a plain build leaves them out).
function(corvane_bench name)
  cmake_parse_arguments(A "COUNT_ALLOCATIONS" "" "SOURCES;DEPS" ${ARGN})
  if(CORVANE_PARTIAL)
    return()
  endif()
  add_executable(${name} EXCLUDE_FROM_ALL ${A_SOURCES})
  add_dependencies(benchmarks ${name})
  target_link_libraries(${name} PRIVATE ${A_DEPS} benchmark::benchmark Threads::Threads)
  if(A_COUNT_ALLOCATIONS)
    corvane_count_allocations(${name})
  endif()
endfunction()

# corvane_fuzz(name SOURCES ... [DEPS ...] [SECONDS n] [CORPUS dir]): a libFuzzer target, run for a bounded time by CTest.
set(CORVANE_FUZZ_SEED 1 CACHE STRING "libFuzzer seed of the fuzz tests (0: random)")
function(corvane_fuzz name)
  cmake_parse_arguments(A "" "SECONDS;CORPUS" "SOURCES;DEPS;ARGS" ${ARGN})
  if(NOT CORVANE_FUZZ)
    return()
  endif()
  if(NOT A_SECONDS)
    set(A_SECONDS 30)
  endif()
  add_executable(${name} ${A_SOURCES})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${A_DEPS})
  set(corpus ${CMAKE_CURRENT_BINARY_DIR}/${name}-corpus)
  file(MAKE_DIRECTORY ${corpus})
  set(seeds "")
  if(A_CORPUS)
    set(seeds ${A_CORPUS})
  endif()
  # A fixed seed makes the gate reproducible: a run under load tries a prefix of the inputs a quiet
  # run tries, never new ones. CORVANE_FUZZ_SEED (0: a new seed each run) is for exploring.
  add_test(NAME ${name} COMMAND ${name} -max_total_time=${A_SECONDS} -rss_limit_mb=2048 -timeout=10
           -seed=${CORVANE_FUZZ_SEED} ${A_ARGS} ${corpus} ${seeds})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${CORVANE_TEST_ENV}" LABELS fuzz
                       TIMEOUT 600)
endfunction()

find_package(Threads REQUIRED)
# Also in the fuzz tree: its fuzz targets share the tests' support libraries.
find_package(GTest REQUIRED)
include(GoogleTest)
enable_testing()
if(NOT CORVANE_FUZZ)
  add_custom_target(long-tests)
  # The headers every test program's files start from, compiled once a tree (corvane_test reuses
  # them). An executable, so that they are compiled as the test programs are.
  add_executable(corvane_test_headers EXCLUDE_FROM_ALL ${PROJECT_SOURCE_DIR}/tests/support/testheaders.cpp)
  target_link_libraries(corvane_test_headers PRIVATE GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  target_compile_options(corvane_test_headers PRIVATE ${CORVANE_TEST_OPTIONS})
  target_precompile_headers(corvane_test_headers PRIVATE
    <gtest/gtest.h> <gmock/gmock.h>
    <algorithm> <atomic> <cmath> <cstdint> <cstdio> <cstdlib> <cstring> <functional> <limits> <memory>
    <string> <thread> <vector>)
endif()
if(NOT CORVANE_PARTIAL)
  find_package(benchmark REQUIRED)
  add_custom_target(benchmarks)
endif()
if(CORVANE_FUZZ)
  enable_testing()
  # Every library in the fuzz tree is instrumented for coverage.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# corvane_embed(target FILE path SYMBOL name NAMESPACE ns [DEPENDS ...]): compiles the bytes of a
# file (which may itself be generated) into `target` as `ns::name[]` and `ns::nameSize`.
set(CORVANE_EMBED_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/EmbedFile.cmake)
function(corvane_embed target)
  cmake_parse_arguments(A "" "FILE;SYMBOL;NAMESPACE" "DEPENDS" ${ARGN})
  set(out ${CMAKE_CURRENT_BINARY_DIR}/embed/${A_SYMBOL}.cpp)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${A_FILE} -DOUTPUT=${out} -DNAMESPACE=${A_NAMESPACE} -DSYMBOL=${A_SYMBOL}
            -P ${CORVANE_EMBED_SCRIPT}
    DEPENDS ${A_FILE} ${CORVANE_EMBED_SCRIPT} ${A_DEPENDS}
    COMMENT "Embedding ${A_FILE}" VERBATIM)
  target_sources(${target} PRIVATE ${out})
endfunction()
