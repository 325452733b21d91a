# Tests of run_frame, machine_reset and SnesInit on the real machine and the
# real bridge, with the console's stand-ins of the other neighbours.
if(TARGET quillon_init AND TARGET quillon_run_frame)
  snes_test_image(run_frame_image CONFIG ${CMAKE_SOURCE_DIR}/tests/roms/lorom32k.cfg
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/run_frame_image.s
    INCLUDES ${CMAKE_SOURCE_DIR}/tests/roms)
  set(RUN_FRAME_TEST_LIBS quillon_machine_core)
  foreach(t run_frame_test run_frame_process_test run_frame_watchdog_test)
    quillon_test(${t} SOURCES ${CMAKE_CURRENT_LIST_DIR}/${t}.cpp LIBS ${RUN_FRAME_TEST_LIBS})
    add_dependencies(${t} run_frame_image)
    target_compile_definitions(${t} PRIVATE
      RUN_FRAME_IMAGE_PATH="${CMAKE_CURRENT_BINARY_DIR}/run_frame_image.sfc")
  endforeach()
  set_tests_properties(run_frame_watchdog_test PROPERTIES LABELS slow)
endif()
if(TARGET quillon_init AND TARGET quillon_run_frame)
  quillon_bench(run_frame_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/run_frame_bench.cpp
    LIBS ${RUN_FRAME_TEST_LIBS})
  if(TARGET run_frame_bench)
    add_dependencies(run_frame_bench run_frame_image)
    target_compile_definitions(run_frame_bench PRIVATE
      RUN_FRAME_IMAGE_PATH="${CMAKE_CURRENT_BINARY_DIR}/run_frame_image.sfc")
  endif()
endif()
