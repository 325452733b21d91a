# The console core calling the real mod runtime: the frame tick, the APU-port
# write filter and the cartridge RAM request, on the run_frame test image.
if(TARGET run_frame_image AND TARGET quillon_init AND TARGET quillon_run_frame)
  quillon_test(mods_console_wiring_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/console_wiring_test.cpp
    LIBS quillon_mods_runtime quillon_init quillon_run_frame quillon_bridge_console quillon_bridge
    quillon_savestate quillon_console quillon_ppu quillon_audio quillon_test_fakes
    quillon_exec_console_link quillon_exec quillon_interp quillon_console quillon_test_fakes
    quillon_exec quillon_exec_console_link quillon_checksum quillon_replay quillon_mods_runtime)
  add_dependencies(mods_console_wiring_test run_frame_image)
  target_compile_definitions(mods_console_wiring_test PRIVATE
    RUN_FRAME_IMAGE_PATH="${CMAKE_BINARY_DIR}/tests/runtime/console/run_frame_image.sfc")
endif()
