# Helpers shared by every module's CMakeLists.txt.

# The product's libraries are static in the program and shared in the Test
# build: every test executable links the machine and the generated game, and
# static copies of them made the test tree tens of gigabytes. Libraries under
# tests/ stay static, so GoogleTest and the fakes come once per executable.
if(CMAKE_BUILD_TYPE STREQUAL "Test")
  set(QUILLON_LIBRARY_KIND SHARED)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  # Calls and references inside one source bind to its own definitions, as
  # they do in the static program; across libraries the loader still lets a
  # test's definition stand in front.
  add_compile_options(-fno-semantic-interposition)
  # A library's services (the interpreter floor, the host's calls) are
  # implemented by whoever links it: a test that never reaches a member
  # needing one links no implementation, as it did with static archives. The
  # program's own executables keep the full check.
  set(QUILLON_TEST_LINK_OPTIONS -Wl,--allow-shlib-undefined)
else()
  set(QUILLON_LIBRARY_KIND STATIC)
endif()

# quillon_test(<name> SOURCES <files...> LIBS <libs...> [LABELS <labels...>]
#              [SHARDS <n>])
# One GoogleTest executable registered with CTest. The default label is "unit";
# "gl" marks tests that need a display (run under Xvfb), "slow" long ones.
# SHARDS n registers the executable n times (<name>_1 ... <name>_n), each
# running its share of the tests, so that long tables run side by side.
function(quillon_test name)
  cmake_parse_arguments(T "" "SHARDS" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT T_LABELS)
    set(T_LABELS unit)
  endif()
  add_executable(${name} ${T_SOURCES})
  # gtest_main first: it brings gtest in after everything that uses it, once.
  target_link_libraries(${name} PRIVATE GTest::gtest_main ${T_LIBS})
  target_link_options(${name} PRIVATE ${QUILLON_TEST_LINK_OPTIONS})
  set(env "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp")
  if(NOT T_SHARDS)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}"
      WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}" ENVIRONMENT "${env}")
    quillon_test_home(${name})
    return()
  endif()
  math(EXPR last "${T_SHARDS} - 1")
  foreach(i RANGE ${last})
    math(EXPR n "${i} + 1")
    add_test(NAME ${name}_${n} COMMAND ${name})
    set_tests_properties(${name}_${n} PROPERTIES LABELS "${T_LABELS}"
      WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}"
      ENVIRONMENT "${env};GTEST_TOTAL_SHARDS=${T_SHARDS};GTEST_SHARD_INDEX=${i}")
    quillon_test_home(${name}_${n})
  endforeach()
endfunction()

# quillon_test_home(<test>)
# Each test runs with a home folder of its own in the build tree and the XDG
# base folders unset, so the files of the user who runs the tests (a
# remembered image, settings, saves in ~/.local/share) never reach a test,
# and no test leaves its files there. A separate property: the tests that
# set ENVIRONMENT later replace only that.
function(quillon_test_home test)
  set(home "${CMAKE_BINARY_DIR}/test-homes/${test}")
  file(MAKE_DIRECTORY "${home}")
  set_tests_properties(${test} PROPERTIES ENVIRONMENT_MODIFICATION
    "HOME=set:${home};XDG_CONFIG_HOME=unset:;XDG_DATA_HOME=unset:;XDG_STATE_HOME=unset:;XDG_CACHE_HOME=unset:")
endfunction()

# quillon_write_if_changed(<path> <content>)
# Writes a file made at configure time only when its content differs from
# what it holds: a rewrite with the same text would still make everything
# that includes it out of date.
function(quillon_write_if_changed path content)
  if(EXISTS "${path}")
    file(READ "${path}" old)
    if(old STREQUAL content)
      return()
    endif()
  endif()
  file(WRITE "${path}" "${content}")
endfunction()

# quillon_bench(<name> SOURCES <files...> LIBS <libs...>)
# A Google Benchmark executable; not a test. Run it from a Release build.
function(quillon_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT benchmark_FOUND)
    return()
  endif()
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark benchmark::benchmark_main)
  target_link_options(${name} PRIVATE ${QUILLON_TEST_LINK_OPTIONS})
endfunction()

# quillon_fuzz(<name> SOURCES <files...> LIBS <libs...> [SECONDS <n>] [MAX_LEN <bytes>])
# A libFuzzer target for a parser of outside input. In a clang tree
# configured with QUILLON_FUZZERS=ON it is the fuzz executable; an ordinary
# tree runs it as a bounded slow test that builds it in the fuzz targets'
# one clang tree (build/<type>/fuzz), writes the harness's seeds and fuzzes
# for a while. The targets' names are listed in fuzz_targets.txt, so that
# scripts/test.sh builds them all at once before the tests run.
function(quillon_fuzz name)
  cmake_parse_arguments(F "" "SECONDS;MAX_LEN" "SOURCES;LIBS" ${ARGN})
  if(NOT F_SECONDS)
    set(F_SECONDS 60)
  endif()
  if(NOT F_MAX_LEN)
    set(F_MAX_LEN 65536)
  endif()
  if(QUILLON_FUZZERS)
    if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
      add_executable(${name} ${F_SOURCES})
      target_link_libraries(${name} PRIVATE ${F_LIBS})
      target_link_options(${name} PRIVATE -fsanitize=fuzzer ${QUILLON_TEST_LINK_OPTIONS})
    endif()
    return()
  endif()
  find_program(QUILLON_CLANG clang)
  if(NOT QUILLON_CLANG)
    return()
  endif()
  file(RELATIVE_PATH subdir ${CMAKE_BINARY_DIR} ${CMAKE_CURRENT_BINARY_DIR})
  set_property(GLOBAL APPEND PROPERTY QUILLON_FUZZ_TARGETS ${name})
  add_test(NAME ${name} COMMAND ${CMAKE_COMMAND} -DSRC=${CMAKE_SOURCE_DIR}
    -DBIN=${CMAKE_BINARY_DIR}/fuzz -DTARGETS=${name} -DSUBDIR=${subdir} -DSECONDS=${F_SECONDS}
    -DMAX_LEN=${F_MAX_LEN}
    -P ${CMAKE_SOURCE_DIR}/cmake/FuzzRun.cmake)
  set_tests_properties(${name} PROPERTIES LABELS slow TIMEOUT 1800)
endfunction()
