# The host's commands and the input script.
if(TARGET quillon_host_commands)
  quillon_test(host_commands_test
    SOURCES loop/commands_test.cpp loop/script_test.cpp
    LIBS quillon_host_commands)
  set_property(TEST host_commands_test PROPERTY ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
  # The rewind request and the film strip's keys in the main loop.
  quillon_test(host_rewind_request_test
    SOURCES loop/rewind_request_test.cpp
    LIBS quillon_host_commands)
  set_property(TEST host_rewind_request_test PROPERTY ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
endif()

# The input script end to end on host-test.
snes_test_image(script_e2e CONFIG ${CMAKE_SOURCE_DIR}/tests/roms/lorom32k.cfg
  SOURCES roms/script_e2e.s INCLUDES ${CMAKE_SOURCE_DIR}/tests/roms)
if(TARGET host-test)
  quillon_test(host_script_e2e_test
    SOURCES loop/script_e2e_test.cpp
    LIBS quillon_host_base)
  add_dependencies(host_script_e2e_test host-test script_e2e)
  target_compile_definitions(host_script_e2e_test PRIVATE
    HOST_TEST_EXE="$<TARGET_FILE:host-test>"
    SCRIPT_E2E_IMAGE="${CMAKE_CURRENT_BINARY_DIR}/script_e2e.sfc")
  set_property(TEST host_script_e2e_test PROPERTY ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
endif()

# The --script file is the user's: the reader and the runner under libFuzzer.
if(TARGET quillon_host_commands)
  quillon_fuzz(host_script_fuzz SOURCES loop/script_fuzz.cpp LIBS quillon_host_commands SECONDS 30 MAX_LEN 16384)
endif()
