# The host's commands and the input script.
if(TARGET quillon_host_commands)
  quillon_test(host_commands_test
    SOURCES commands_test.cpp script_test.cpp
    LIBS quillon_host_commands)
  set_property(TEST host_commands_test PROPERTY ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
endif()
