# Coverage capture and the frame dumps of the runtime through the hosts:
# host-test with QUILLON_TIER2 and QUILLON_FRAME_BMP*, and a host whose
# descriptor asks for the coverage bundle.
if(TARGET quillon_host_machine AND TARGET host-test)
  add_executable(coverage_host coverage_host.cpp)
  target_link_libraries(coverage_host PRIVATE quillon_host_machine)

  quillon_test(host_coverage_e2e_test
    SOURCES coverage_e2e_test.cpp
    LIBS quillon_host_base)
  add_dependencies(host_coverage_e2e_test host-test coverage_host entry_capture)
  target_compile_definitions(host_coverage_e2e_test PRIVATE
    HOST_TEST_EXE="$<TARGET_FILE:host-test>"
    COVERAGE_HOST_EXE="$<TARGET_FILE:coverage_host>"
    ENTRY_CAPTURE_IMAGE="${CMAKE_CURRENT_BINARY_DIR}/entry_capture.sfc")
  set_property(TEST host_coverage_e2e_test PROPERTY ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
endif()
