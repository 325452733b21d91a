# Run-ahead and rewind end to end on host-test.
snes_test_image(runahead_e2e CONFIG ${CMAKE_SOURCE_DIR}/tests/roms/lorom32k.cfg
  SOURCES roms/runahead_e2e.s
  INCLUDES ${CMAKE_SOURCE_DIR}/tests/roms ${CMAKE_SOURCE_DIR}/tests/runtime/console/roms_e2e)
if(TARGET host-test)
  quillon_test(host_runahead_e2e_test
    SOURCES runahead_e2e_test.cpp
    LIBS quillon_host_base)
  add_dependencies(host_runahead_e2e_test host-test runahead_e2e)
  target_compile_definitions(host_runahead_e2e_test PRIVATE
    HOST_TEST_EXE="$<TARGET_FILE:host-test>"
    RUNAHEAD_E2E_IMAGE="${CMAKE_CURRENT_BINARY_DIR}/runahead_e2e.sfc")
  set_property(TEST host_runahead_e2e_test PROPERTY ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
endif()

if(TARGET quillon_host_machine)
  quillon_test(host_time_travel_test
    SOURCES loop/time_travel_host_test.cpp
    LIBS quillon_host_machine)
  add_dependencies(host_time_travel_test runahead_e2e)
  target_compile_definitions(host_time_travel_test PRIVATE
    RUNAHEAD_E2E_IMAGE="${CMAKE_CURRENT_BINARY_DIR}/runahead_e2e.sfc")
  set_property(TEST host_time_travel_test PROPERTY ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
endif()
