# The layer compositor, and the virtual-pad self-test end to end on host-test
# and on a host whose title binds the save-state menu to a pad input.
quillon_test(host_compositor_test
  SOURCES video/compositor_test.cpp
  LIBS quillon_host_compositor)

if(TARGET host-test)
  add_executable(selftest-host ui/selftest_host.cpp)
  add_executable(selftest-binding-host ui/selftest_host.cpp)
  target_compile_definitions(selftest-binding-host PRIVATE SELFTEST_PAD_BINDING)
  foreach(t selftest-host selftest-binding-host)
    target_link_libraries(${t} PRIVATE quillon_host_machine)
  endforeach()
  foreach(t host_selftest_e2e_test host_selftest_failure_e2e_test)
    string(REPLACE "host_" "" file ${t})
    quillon_test(${t}
      SOURCES ui/${file}.cpp
      LIBS quillon_host_base)
    add_dependencies(${t} host-test selftest-host selftest-binding-host script_e2e)
    target_compile_definitions(${t} PRIVATE
      HOST_TEST_EXE="$<TARGET_FILE:host-test>"
      SELFTEST_HOST_EXE="$<TARGET_FILE:selftest-host>"
      SELFTEST_BINDING_HOST_EXE="$<TARGET_FILE:selftest-binding-host>"
      SELFTEST_IMAGE="${CMAKE_CURRENT_BINARY_DIR}/script_e2e.sfc")
    set_property(TEST ${t} PROPERTY ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
  endforeach()
endif()

quillon_test(host_player_view_test
  SOURCES video/player_view_test.cpp
  LIBS quillon_host_player_view)
# SDL's video drivers keep allocations past the leak check.
set_property(TEST host_player_view_test PROPERTY ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
