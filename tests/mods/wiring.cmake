# The console core calling the real mod runtime: the frame tick, the APU-port
# write filter and the cartridge RAM request, on the run_frame test image.
if(TARGET run_frame_image AND TARGET quillon_init AND TARGET quillon_run_frame)
  quillon_test(mods_console_wiring_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/console_wiring_test.cpp
    LIBS quillon_machine_core quillon_mods_runtime)
  add_dependencies(mods_console_wiring_test run_frame_image)
  target_compile_definitions(mods_console_wiring_test PRIVATE
    RUN_FRAME_IMAGE_PATH="${CMAKE_BINARY_DIR}/tests/runtime/console/run_frame_image.sfc")
endif()
