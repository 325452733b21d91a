# host-test under valgrind's memcheck (the sanitizers cannot see a read of
# uninitialised bytes). memcheck cannot run a sanitized program, so the run
# uses a host-test of its own tree, build/<type>/memcheck, which
# scripts/test.sh builds before the tests; the fixture builds it if needed.
find_program(QUILLON_VALGRIND valgrind)
find_package(Python3 COMPONENTS Interpreter)
if(QUILLON_VALGRIND AND Python3_Interpreter_FOUND AND TARGET host-test)
  set(memcheck_tree ${CMAKE_BINARY_DIR}/memcheck)
  add_test(NAME host_memcheck_tree COMMAND ${CMAKE_COMMAND} -DSRC=${CMAKE_SOURCE_DIR}
    -DBIN=${memcheck_tree} -P ${CMAKE_SOURCE_DIR}/cmake/MemcheckTree.cmake)
  set_tests_properties(host_memcheck_tree PROPERTIES FIXTURES_SETUP memcheck_tree LABELS slow TIMEOUT 3600)
  add_test(NAME host_memcheck_test COMMAND ${Python3_EXECUTABLE}
    ${CMAKE_CURRENT_SOURCE_DIR}/loop/memcheck_run.py ${QUILLON_VALGRIND} ${memcheck_tree}/host-test
    ${CMAKE_CURRENT_BINARY_DIR}/script_e2e.sfc ${CMAKE_CURRENT_BINARY_DIR}/memcheck_run)
  set_tests_properties(host_memcheck_test PROPERTIES FIXTURES_REQUIRED memcheck_tree LABELS slow TIMEOUT 1800)
endif()
