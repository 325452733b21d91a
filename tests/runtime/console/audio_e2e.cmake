# End to end on the real machine through run_frame: a test image that
# uploads its own sound program (roms_e2e/), run by the frame driver under
# the test GameOps. The save-state end-to-end tests run the same image.
if(TARGET frame_driver_test_machine)
  snes_test_image(e2e_tone CONFIG ${CMAKE_SOURCE_DIR}/tests/roms/lorom32k.cfg
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/roms_e2e/e2e_tone.s
    INCLUDES ${CMAKE_SOURCE_DIR}/tests/roms ${CMAKE_SOURCE_DIR}/tests/runtime/exec/frame_driver_roms)
  set(E2E_TEST_LIBS frame_driver_test_machine quillon_machine_core)
  quillon_test(audio_e2e_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/audio_e2e_test.cpp
    LIBS ${E2E_TEST_LIBS})
  add_dependencies(audio_e2e_test e2e_tone)
  target_compile_definitions(audio_e2e_test PRIVATE
    E2E_IMAGE_PATH="${CMAKE_CURRENT_BINARY_DIR}/e2e_tone.sfc")
endif()
