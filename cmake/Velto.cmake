# Shared build rules: warnings, sanitizers, folder discovery and test registration.

add_compile_options(-Wall -Wextra -Wno-unused-parameter)
# g++ 12 optimising (Release, RelWithDebInfo) reports overlapping copies inside std::string's
# operator+ and uninitialised std::variant members that cannot happen (the standard library's own
# code, inlined into ours); those two checks stay off there so that every configuration builds clean.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  add_compile_options($<$<NOT:$<CONFIG:Debug>>:-Wno-restrict> $<$<NOT:$<CONFIG:Debug>>:-Wno-maybe-uninitialized>)
endif()

# The test build (scripts/test) fails on any compiler warning.
option(VELTO_WERROR "Treat compiler warnings as errors" OFF)
if(VELTO_WERROR)
  add_compile_options(-Werror)
endif()

# ccache, when present, keeps rebuilds of several work trees of one project quick.
find_program(VELTO_CCACHE ccache)
if(VELTO_CCACHE)
  set(CMAKE_C_COMPILER_LAUNCHER ${VELTO_CCACHE})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${VELTO_CCACHE})
endif()

# mold links the large sanitized test programs several times faster than the default linker; the
# build falls back to the default one where mold is missing.
find_program(VELTO_MOLD mold)
if(VELTO_MOLD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12.1)
  add_link_options(-fuse-ld=mold)
endif()

if(VELTO_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  # A sanitized program that is position-independent relocates about a million pointers of the
  # instrumentation's data at every start, and the tests start a few thousand such processes: the
  # sanitized build links its programs at a fixed address (shared libraries stay position-independent).
  add_link_options($<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-no-pie>)
endif()

# velto_optimise_sanitized(target...): in the sanitized debug build (the test configuration) these
# targets compile with -O1. They hold the pixel loops of the Han Xin decoder, the recognition engine and
# the image files; at -O0 every vector index, min and max and small lambda is a call of its own, and the
# tests that read pages spend most of their time there. Every sanitizer check stays, and the line tables
# still name function, file and line. The two checks that g++ 12 raises falsely inside the standard
# library when optimising stay off there as in the optimised builds.
function(velto_optimise_sanitized)
  if(VELTO_SANITIZE)
    foreach(target IN LISTS ARGN)
      target_compile_options(${target} PRIVATE $<$<CONFIG:Debug>:-O1>)
      if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
        target_compile_options(${target} PRIVATE $<$<CONFIG:Debug>:-Wno-restrict -Wno-maybe-uninitialized>)
      endif()
    endforeach()
  endif()
endfunction()

# Every program and library compiles its sources in units of several files (the test programs, in
# velto_add_test, as one unit): most of a source's compile time goes to the same Qt, standard library
# and project headers, which a unit reads once. Helpers private to a source file therefore need names
# of their own within their library; g++ warns of fixtures in anonymous namespaces once their file is
# included into a unit as if it were a header.
set(CMAKE_UNITY_BUILD ON)
set(CMAKE_UNITY_BUILD_BATCH_SIZE 16)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
endif()

# Adds each folder matching the given patterns (relative to the source root) that holds a
# CMakeLists.txt, in sorted order.
function(velto_add_folders)
  foreach(pattern IN LISTS ARGN)
    file(GLOB candidates LIST_DIRECTORIES true RELATIVE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/${pattern})
    list(SORT candidates)
    foreach(dir IN LISTS candidates)
      get_property(added GLOBAL PROPERTY VELTO_ADDED_FOLDERS)
      if(IS_DIRECTORY ${CMAKE_SOURCE_DIR}/${dir} AND EXISTS ${CMAKE_SOURCE_DIR}/${dir}/CMakeLists.txt
         AND NOT dir IN_LIST added)
        set_property(GLOBAL APPEND PROPERTY VELTO_ADDED_FOLDERS ${dir})
        add_subdirectory(${CMAKE_SOURCE_DIR}/${dir} ${CMAKE_BINARY_DIR}/${dir})
      endif()
    endforeach()
  endforeach()
endfunction()

find_package(GTest QUIET)
include(GoogleTest)

# The tests' oracles import the Python modules scripts/install-deps installs for Debian's own python3
# (openpyxl, cryptography, PIL, ...). Tests run with that interpreter first on PATH, also where another
# one comes first (a pyenv shim, besides lacking the modules, takes seconds to start).
find_program(VELTO_TEST_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(NOT VELTO_TEST_PYTHON)
  find_program(VELTO_TEST_PYTHON python3)
endif()
set(VELTO_TEST_BIN_DIR ${CMAKE_BINARY_DIR}/test-bin)
if(VELTO_TEST_PYTHON)
  file(MAKE_DIRECTORY ${VELTO_TEST_BIN_DIR})
  file(CREATE_LINK ${VELTO_TEST_PYTHON} ${VELTO_TEST_BIN_DIR}/python3 SYMBOLIC)
endif()

# velto_test_path(test...): tests that are not GoogleTest programs (their main sets PATH itself) run
# with the tests' python3 first on PATH.
function(velto_test_path)
  set_tests_properties(${ARGN} PROPERTIES ENVIRONMENT_MODIFICATION "PATH=path_list_prepend:${VELTO_TEST_BIN_DIR}")
endfunction()

# velto_add_test(NAME name SOURCES ... LIBS ... [TIMEOUT seconds] [COST seconds] [EACH_CASE_APART]): one
# GoogleTest program. Its main (tests/support) sets the environment the tests rely on.
# The program runs as one ctest test, or as several shards (GoogleTest's own GTEST_TOTAL_SHARDS and
# GTEST_SHARD_INDEX) named name/0, name/1, ...: a sanitized process takes about half a second of processor
# time to start, set up Qt and check for leaks at its exit, which the suite once paid for every case.
# COST: about the seconds the whole program takes in the test build; ctest starts the costliest tests
# first, and a program of more than VELTO_SHARD_SECONDS is cut into shards of about that length so that
# the long programs spread over the cores. A failing case is named in the shard's output
# ("[  FAILED  ] Suite.Case"); one case runs by hand with --gtest_filter=Suite.Case (see README).
# TIMEOUT: seconds for one ctest test (a shard, or a case with EACH_CASE_APART).
# EACH_CASE_APART: each case is a ctest test of its own, in its own process, registered when the tests
# run. The programs that scan through SANE's test backend keep it: its reader threads are cancelled
# asynchronously and now and then take a loader lock with them, so such a case can hang; scripts/test
# runs a timed-out test again, and a case that ends a scan early skips the leak check of its own
# process only.
set(VELTO_SHARD_SECONDS 45)
function(velto_add_test)
  cmake_parse_arguments(T "EACH_CASE_APART" "NAME;TIMEOUT;COST" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  # The sources of a test program compile as one unit: each of them spends most of its compile time
  # on the same GoogleTest, Qt and library headers. Helpers private to a source file therefore need
  # names of their own within the program.
  set_target_properties(${T_NAME} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 0)
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} velto_test_main velto_test_support GTest::gtest GTest::gmock)
  if(T_EACH_CASE_APART)
    if(NOT T_TIMEOUT)
      set(T_TIMEOUT 600)
    endif()
    set(cost)
    if(T_COST)
      set(cost COST ${T_COST})
    endif()
    gtest_discover_tests(${T_NAME}
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 60
      PROPERTIES TIMEOUT ${T_TIMEOUT} ${cost})
    return()
  endif()
  set(shards 1)
  if(T_COST)
    math(EXPR shards "(${T_COST} + ${VELTO_SHARD_SECONDS} - 1) / ${VELTO_SHARD_SECONDS}")
  endif()
  if(NOT T_TIMEOUT)
    # A shard of 45 s takes a quarter of an hour on a machine whose cores are all taken several times
    # over (ctest runs a timed-out test again); a hung shard, run three times, still ends within a CI run.
    set(T_TIMEOUT 1200)
  endif()
  math(EXPR last "${shards} - 1")
  foreach(index RANGE ${last})
    if(shards EQUAL 1)
      set(test ${T_NAME})
    else()
      set(test ${T_NAME}/${index})
    endif()
    add_test(NAME ${test} COMMAND ${T_NAME})
    set_tests_properties(${test} PROPERTIES TIMEOUT ${T_TIMEOUT}
      ENVIRONMENT "GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${index}")
    if(T_COST)
      math(EXPR cost "(${T_COST} + ${shards} - 1) / ${shards}")
      set_tests_properties(${test} PROPERTIES COST ${cost})
    endif()
  endforeach()
endfunction()

# velto_test_cost(seconds test...): ctest starts the tests of the highest COST first. A fresh clone has
# no timings of an earlier run, and ctest would start the tests in the order of their folders: a case of
# a minute or two that starts last leaves the other cores idle while it runs. The long tests therefore
# carry about the seconds they take in the test build.
function(velto_test_cost seconds)
  set_tests_properties(${ARGN} PROPERTIES COST ${seconds})
endfunction()

# --- fuzz harnesses (tests/fuzz) ---
# VELTO_FUZZ=ON (clang only, scripts/fuzz) instruments every library for libFuzzer and links each
# harness with libFuzzer's own main; otherwise each harness is linked with a small replay driver.
option(VELTO_FUZZ "Build the fuzz harnesses with libFuzzer (clang only; see scripts/fuzz)" OFF)
if(VELTO_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# velto_add_fuzz_harness(NAME name SOURCES ... LIBS ...): one harness defining LLVMFuzzerTestOneInput
# (and optionally LLVMFuzzerInitialize), in tests/fuzz/<name>/ beside its seeds/, regressions/ and
# corpus/ folders (corpus/: what earlier fuzz runs found, kept minimised by scripts/fuzz), and an
# optional libFuzzer dictionary file "dictionary". The ordinary test build replays every file of the
# three folders through the entry point as the ctest test fuzz_<name>; the fuzz build makes the
# libFuzzer program fuzz_<name>.
function(velto_add_fuzz_harness)
  cmake_parse_arguments(F "" "NAME" "SOURCES;LIBS" ${ARGN})
  set(target fuzz_${F_NAME})
  add_executable(${target} ${F_SOURCES})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${target} PRIVATE ${F_LIBS})
  if(VELTO_FUZZ)
    target_link_options(${target} PRIVATE -fsanitize=fuzzer)
  else()
    target_link_libraries(${target} PRIVATE velto_fuzz_replay)
    add_test(NAME fuzz_${F_NAME}
      COMMAND ${target} ${CMAKE_CURRENT_SOURCE_DIR}/seeds ${CMAKE_CURRENT_SOURCE_DIR}/regressions
            ${CMAKE_CURRENT_SOURCE_DIR}/corpus)
    set_tests_properties(fuzz_${F_NAME} PROPERTIES TIMEOUT 300 LABELS fuzz)
  endif()
endfunction()
