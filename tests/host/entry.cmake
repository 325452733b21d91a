# Start-up and shutdown as a process: a host over a fake machine, run as a
# child by the tests.
if(TARGET quillon_host_main)
  add_executable(entry_fake_host entry_fake_host.cpp)
  target_link_libraries(entry_fake_host PRIVATE quillon_host_main)
  quillon_test(host_entry_exit_status_test
    SOURCES entry_exit_status_test.cpp
    LIBS quillon_host_base)
  add_dependencies(host_entry_exit_status_test entry_fake_host)
  target_compile_definitions(host_entry_exit_status_test PRIVATE
    ENTRY_FAKE_HOST="$<TARGET_FILE:entry_fake_host>")
  # SDL and the video driver keep allocations past the leak check.
  set_property(TEST host_entry_exit_status_test PROPERTY ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
endif()
