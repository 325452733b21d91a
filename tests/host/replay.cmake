# Replay recording and playback end to end on host-test.
if(TARGET host-test)
  quillon_test(host_replay_e2e_test SOURCES replay_e2e_test.cpp LIBS quillon_host_base SHARDS 3)
  add_dependencies(host_replay_e2e_test host-test script_e2e)
  target_compile_definitions(host_replay_e2e_test PRIVATE
    HOST_TEST_EXE="$<TARGET_FILE:host-test>"
    REPLAY_E2E_IMAGE="${CMAKE_CURRENT_BINARY_DIR}/script_e2e.sfc")
  foreach(shard 1 2 3)
    set_property(TEST host_replay_e2e_test_${shard} APPEND PROPERTY ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
  endforeach()
endif()
