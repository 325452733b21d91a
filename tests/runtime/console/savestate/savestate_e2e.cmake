# Save states of a running machine through run_frame, on the image of
# audio_e2e.cmake.
if(TARGET e2e_tone)
  quillon_test(savestate_e2e_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/savestate_e2e_test.cpp
    LIBS ${E2E_TEST_LIBS})
  add_dependencies(savestate_e2e_test e2e_tone)
  target_compile_definitions(savestate_e2e_test PRIVATE
    E2E_IMAGE_PATH="${CMAKE_CURRENT_BINARY_DIR}/e2e_tone.sfc")
endif()
