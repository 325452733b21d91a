# The host's process-wide state and its start-up/shutdown.
add_library(quillon_host_state ${QUILLON_LIBRARY_KIND} loop/host_state.cpp loop/host_runtime.cpp loop/host_switches.cpp)
target_include_directories(quillon_host_state PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(quillon_host_state PUBLIC quillon_host_base)

if(TARGET quillon_host_output AND TARGET quillon_audio_sdl AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/loop/window.cmake)
  add_library(quillon_host_main ${QUILLON_LIBRARY_KIND} loop/host_main.cpp loop/content_prep.cpp loop/relaunch.cpp
    loop/ingame_launcher.cpp loop/mods_notice.cpp loop/mods_roots.cpp loop/video_start.cpp)
  target_include_directories(quillon_host_main PUBLIC ${CMAKE_SOURCE_DIR})
  # The window host's main loop, input and worker (host/loop/window.cmake, read
  # after this file).
  target_link_libraries(quillon_host_main PUBLIC quillon_host_state quillon_host_config quillon_host_rom
    quillon_host_window quillon_host_output quillon_host_dump quillon_audio_sdl quillon_box_process SDL3::SDL3)
endif()

# The state dump over the console.
if(TARGET quillon_console AND TARGET quillon_ppu AND TARGET quillon_audio)
  add_library(quillon_host_state_dump ${QUILLON_LIBRARY_KIND} diag/state_dump.cpp)
  target_include_directories(quillon_host_state_dump PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(quillon_host_state_dump PUBLIC quillon_host_dump quillon_console quillon_ppu quillon_audio)
endif()

# The machine's libraries call each other, so they form one group that the
# linker reads until nothing new resolves, each named once. Tests that run
# the whole machine link the group alone, their stand-ins after it.
if(TARGET quillon_init AND TARGET quillon_frame_driver)
  set(QUILLON_MACHINE_GROUP
    "$<LINK_GROUP:RESCAN,quillon_init,quillon_run_frame,quillon_frame_driver,quillon_bridge_console,quillon_savestate,quillon_save_record,quillon_console,quillon_ppu,quillon_bridge,quillon_audio,quillon_coproc,quillon_exec_console_link,quillon_exec,quillon_interp,quillon_opcodes,quillon_exec_mode,quillon_replay,quillon_speculative_flag,quillon_cart_header,quillon_bmp,quillon_atomic_file,quillon_regular_file,quillon_checksum,quillon_state>")
  add_library(quillon_machine_core INTERFACE)
  target_link_libraries(quillon_machine_core INTERFACE "${QUILLON_MACHINE_GROUP}")
endif()

# The start-up table over the real machine.
if(TARGET quillon_host_main AND TARGET quillon_machine_core)
  add_library(quillon_host_machine ${QUILLON_LIBRARY_KIND} loop/host_main_runtime.cpp loop/time_travel_host.cpp)
  target_include_directories(quillon_host_machine PUBLIC ${CMAKE_SOURCE_DIR})
  # The whole machine as a program links it: the group, and the mod runtime
  # that answers the console's services. The title's hooks come with the
  # program.
  add_library(quillon_machine INTERFACE)
  target_link_libraries(quillon_machine INTERFACE "${QUILLON_MACHINE_GROUP}" quillon_mods_runtime)
  # Run-ahead and rewind (replay/, read later) come before the machine they
  # call.
  target_link_libraries(quillon_host_machine PUBLIC quillon_host_main quillon_host_crash_exec
    quillon_time_travel_console quillon_mods_catalogue quillon_replay_session quillon_machine)
endif()

# host-test (build/<type>/host-test): the host with a title-independent
# descriptor, running any LoROM test image on the beam frame driver. It is
# the documented headless tool, so every build makes it, tests or not.
# Its built-in trusted plugin "test.frame-counter" gives the mod tests a
# real plugin to activate.
if(TARGET quillon_host_machine)
  add_library(quillon_host_test_plugin ${QUILLON_LIBRARY_KIND} loop/test_frame_counter.cpp)
  target_include_directories(quillon_host_test_plugin PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(quillon_host_test_plugin PUBLIC quillon_mods_runtime)
  # Its title (host_test_setup.cpp; it observes nothing through the game
  # hooks, so the no-op ones come with the libraries) and the libraries in
  # the order the machine needs them, for host-test and for test hosts built
  # on it.
  set(QUILLON_HOST_TEST_SETUP_SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/loop/host_test_setup.cpp CACHE INTERNAL "")
  set(QUILLON_HOST_TEST_LIBS quillon_host_machine quillon_host_test_plugin
    quillon_game_hooks_none CACHE INTERNAL "")
  add_executable(host-test loop/host_test_main.cpp loop/host_test_setup.cpp)
  target_link_libraries(host-test PRIVATE ${QUILLON_HOST_TEST_LIBS})
  set_target_properties(host-test PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
endif()
