# Start-up and shutdown as a process: a host over a fake machine, run as a
# child by the tests.
if(TARGET quillon_host_main)
  add_executable(entry_fake_host loop/entry_fake_host.cpp)
  target_link_libraries(entry_fake_host PRIVATE quillon_host_main)
  quillon_test(host_entry_exit_status_test
    SOURCES loop/entry_exit_status_test.cpp
    LIBS quillon_host_base)
  add_dependencies(host_entry_exit_status_test entry_fake_host)
  target_compile_definitions(host_entry_exit_status_test PRIVATE
    ENTRY_FAKE_HOST="$<TARGET_FILE:entry_fake_host>")
  # SDL and the video driver keep allocations past the leak check.
  set_property(TEST host_entry_exit_status_test PROPERTY ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
endif()

if(TARGET quillon_host_state_dump)
  quillon_test(host_entry_state_dump_test
    SOURCES diag/entry_state_dump_test.cpp
    LIBS quillon_host_state_dump quillon_test_console_core)
endif()

quillon_test(host_entry_session_output_test
  SOURCES loop/entry_session_output_test.cpp
  LIBS quillon_host_config)

# The ca65 image of the end-to-end capture test.
snes_test_image(entry_capture CONFIG ${CMAKE_SOURCE_DIR}/tests/roms/lorom32k.cfg
  SOURCES roms/entry_capture.s INCLUDES ${CMAKE_SOURCE_DIR}/tests/roms)

if(TARGET host-test)
  quillon_test(host_entry_capture_e2e_test
    SOURCES capture/entry_capture_e2e_test.cpp
    LIBS quillon_host_base)
  add_dependencies(host_entry_capture_e2e_test host-test entry_capture)
  target_compile_definitions(host_entry_capture_e2e_test PRIVATE
    HOST_TEST_EXE="$<TARGET_FILE:host-test>"
    ENTRY_CAPTURE_IMAGE="${CMAKE_CURRENT_BINARY_DIR}/entry_capture.sfc")
  set_property(TEST host_entry_capture_e2e_test PROPERTY ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
  # Where a run's files go with a settings file in another folder.
  quillon_test(host_working_folder_e2e_test
    SOURCES loop/working_folder_e2e_test.cpp
    LIBS quillon_host_base)
  add_dependencies(host_working_folder_e2e_test host-test entry_capture)
  target_compile_definitions(host_working_folder_e2e_test PRIVATE
    HOST_TEST_EXE="$<TARGET_FILE:host-test>"
    ENTRY_CAPTURE_IMAGE="${CMAKE_CURRENT_BINARY_DIR}/entry_capture.sfc")
  set_property(TEST host_working_folder_e2e_test PROPERTY ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
  # The window's scale against a display it does not fit.
  quillon_test(host_window_fit_e2e_test
    SOURCES loop/window_fit_e2e_test.cpp
    LIBS quillon_gl_fixture LABELS gl)
  add_dependencies(host_window_fit_e2e_test host-test entry_capture)
  target_compile_definitions(host_window_fit_e2e_test PRIVATE
    HOST_TEST_EXE="$<TARGET_FILE:host-test>"
    ENTRY_CAPTURE_IMAGE="${CMAKE_CURRENT_BINARY_DIR}/entry_capture.sfc")
  # The same program on an SA-1 board, its SA-1 held in reset.
  if(TARGET sa1_tone)
    add_dependencies(host_entry_capture_e2e_test sa1_tone)
    target_compile_definitions(host_entry_capture_e2e_test PRIVATE
      SA1_TONE_IMAGE="$<TARGET_PROPERTY:sa1_tone,IMAGE>")
  endif()
endif()

# What reaches the console's ports from SDL virtual gamepads plugged in,
# pressed and pulled out on a schedule while host-test runs.
if(TARGET host-test AND QUILLON_HOST_TEST_SETUP_SOURCE)
  add_executable(pads_e2e_host loop/pads_e2e_host.cpp ${QUILLON_HOST_TEST_SETUP_SOURCE})
  target_link_libraries(pads_e2e_host PRIVATE ${QUILLON_HOST_TEST_LIBS})
  quillon_test(host_pads_e2e_test
    SOURCES loop/pads_e2e_test.cpp
    LIBS quillon_gl_fixture SDL3::SDL3)
  add_dependencies(host_pads_e2e_test pads_e2e_host entry_capture)
  target_compile_definitions(host_pads_e2e_test PRIVATE
    PADS_E2E_HOST="$<TARGET_FILE:pads_e2e_host>"
    ENTRY_CAPTURE_IMAGE="${CMAKE_CURRENT_BINARY_DIR}/entry_capture.sfc")
  set_tests_properties(host_pads_e2e_test PROPERTIES TIMEOUT 300 ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
endif()

# Pictures and boards of the hardware as host-test shows them: hi-res and
# interlaced fields and a SuperFX board.
snes_test_image(superfx_board CONFIG ${CMAKE_SOURCE_DIR}/tests/roms/lorom32k.cfg
  SOURCES roms/superfx_board.s INCLUDES ${CMAKE_SOURCE_DIR}/tests/roms)
snes_test_image(hires_capture CONFIG ${CMAKE_SOURCE_DIR}/tests/roms/lorom32k.cfg
  SOURCES roms/hires_capture.s INCLUDES ${CMAKE_SOURCE_DIR}/tests/roms)
if(TARGET host-test)
  quillon_test(host_entry_hardware_e2e_test
    SOURCES loop/entry_hardware_e2e_test.cpp
    LIBS quillon_host_base)
  add_dependencies(host_entry_hardware_e2e_test host-test superfx_board hires_capture entry_capture)
  target_compile_definitions(host_entry_hardware_e2e_test PRIVATE
    HOST_TEST_EXE="$<TARGET_FILE:host-test>"
    HW_IMAGE_DIR="${CMAKE_CURRENT_BINARY_DIR}")
  set_property(TEST host_entry_hardware_e2e_test PROPERTY ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
  # A board whose coprocessor is built: the DSP-1 commands image.
  if(TARGET dsp1_cmds)
    add_dependencies(host_entry_hardware_e2e_test dsp1_cmds)
    target_compile_definitions(host_entry_hardware_e2e_test PRIVATE
      DSP1_CMDS_IMAGE="$<TARGET_PROPERTY:dsp1_cmds,IMAGE>")
  endif()
  # The SuperFX's runs in the frame dump: superfx_stop.s and its LoROM twin.
  if(TARGET superfx_stop AND TARGET superfx_lorom)
    add_dependencies(host_entry_hardware_e2e_test superfx_stop superfx_lorom)
    target_compile_definitions(host_entry_hardware_e2e_test PRIVATE
      SUPERFX_STOP_IMAGE="$<TARGET_PROPERTY:superfx_stop,IMAGE>"
      SUPERFX_LOROM_IMAGE="$<TARGET_PROPERTY:superfx_lorom,IMAGE>")
  endif()
  # And the SA-1's: both processors of sa1_basic.s.
  if(TARGET sa1_basic)
    add_dependencies(host_entry_hardware_e2e_test sa1_basic)
    target_compile_definitions(host_entry_hardware_e2e_test PRIVATE
      SA1_BASIC_IMAGE="$<TARGET_PROPERTY:sa1_basic,IMAGE>")
  endif()
  # And the S-DD1's: sdd1_dma.s as assembled (its streams then move zeros).
  if(TARGET sdd1_dma)
    add_dependencies(host_entry_hardware_e2e_test sdd1_dma)
    target_compile_definitions(host_entry_hardware_e2e_test PRIVATE
      SDD1_DMA_IMAGE="$<TARGET_PROPERTY:sdd1_dma,IMAGE>")
  endif()
  # And the Cx4's: the chip's vectors while it is busy.
  if(TARGET cx4_vectors)
    add_dependencies(host_entry_hardware_e2e_test cx4_vectors)
    target_compile_definitions(host_entry_hardware_e2e_test PRIVATE
      CX4_VECTORS_IMAGE="$<TARGET_PROPERTY:cx4_vectors,IMAGE>")
  endif()
endif()

if(TARGET host-test)
  quillon_bench(host_entry_capture_bench SOURCES capture/entry_capture_bench.cpp LIBS quillon_host_base)
  if(TARGET host_entry_capture_bench)
    add_dependencies(host_entry_capture_bench host-test entry_capture)
    target_compile_definitions(host_entry_capture_bench PRIVATE
      HOST_TEST_EXE="$<TARGET_FILE:host-test>"
      ENTRY_CAPTURE_IMAGE="${CMAKE_CURRENT_BINARY_DIR}/entry_capture.sfc")
  endif()
endif()

if(TARGET quillon_host_main)
  quillon_test(host_entry_relaunch_test
    SOURCES loop/entry_relaunch_test.cpp
    LIBS quillon_host_main)
  set_property(TEST host_entry_relaunch_test PROPERTY ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
endif()

# The host wired to the machine (tests/host/wiring.cmake).
include(${CMAKE_CURRENT_LIST_DIR}/../wiring.cmake)

# The headless benchmark of whole fields over the three forms of the field
# benchmark image (tests/roms/bench_field.inc).
if(TARGET host-test)
  quillon_bench(host_field_bench SOURCES field_bench.cpp LIBS quillon_host_base)
  if(TARGET host_field_bench)
    add_dependencies(host_field_bench host-test bench_busy_layers bench_busy_backdrop bench_idle_layers)
    target_compile_definitions(host_field_bench PRIVATE
      HOST_TEST_EXE="$<TARGET_FILE:host-test>"
      BENCH_BUSY_LAYERS_IMAGE="$<TARGET_PROPERTY:bench_busy_layers,IMAGE>"
      BENCH_BUSY_BACKDROP_IMAGE="$<TARGET_PROPERTY:bench_busy_backdrop,IMAGE>"
      BENCH_IDLE_LAYERS_IMAGE="$<TARGET_PROPERTY:bench_idle_layers,IMAGE>")
  endif()
  # The pace with sound on against the sound device's buffer size.
  quillon_bench(host_sound_buffer_bench SOURCES sound_buffer_bench.cpp LIBS quillon_host_base)
  if(TARGET host_sound_buffer_bench)
    add_dependencies(host_sound_buffer_bench host-test bench_busy_layers)
    target_compile_definitions(host_sound_buffer_bench PRIVATE
      HOST_TEST_EXE="$<TARGET_FILE:host-test>"
      BENCH_BUSY_LAYERS_IMAGE="$<TARGET_PROPERTY:bench_busy_layers,IMAGE>")
  endif()
endif()

# Start-up as a user meets it, with both built programs: the terminal, images
# that cannot be used, signals during the fatal error box, per-image saves;
# and an installed copy run by an ordinary user (as root the runs drop to
# uid 65534): where each user's files go, and a start with nowhere to write.
snes_test_image(battery_count CONFIG ${CMAKE_SOURCE_DIR}/tests/roms/lorom32k.cfg
  SOURCES roms/battery_count.s INCLUDES ${CMAKE_SOURCE_DIR}/tests/roms)
if(TARGET host-test AND TARGET vornhollow)
  quillon_test(host_startup_e2e_test
    SOURCES startup_e2e_test.cpp loop/installed_copy_paths_e2e_test.cpp loop/two_copies_e2e_test.cpp
      loop/held_folder_e2e_test.cpp loop/state_message_e2e_test.cpp
      loop/report_names_e2e_test.cpp loop/fat_stick_e2e_test.cpp loop/kept_save_window_e2e_test.cpp
    LIBS quillon_host_base util)
  add_dependencies(host_startup_e2e_test host-test vornhollow entry_capture battery_count)
  target_compile_definitions(host_startup_e2e_test PRIVATE
    HOST_TEST_EXE="$<TARGET_FILE:host-test>"
    VORNHOLLOW_EXE="$<TARGET_FILE:vornhollow>"
    ENTRY_CAPTURE_IMAGE="${CMAKE_CURRENT_BINARY_DIR}/entry_capture.sfc"
    BATTERY_COUNT_IMAGE="${CMAKE_CURRENT_BINARY_DIR}/battery_count.sfc")
  set_property(TEST host_startup_e2e_test PROPERTY ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
  # The start's key-binding lines on the game window's message line, straight
  # into the game and through the launcher's PLAY, on a private Xvfb.
  quillon_test(host_binding_lines_window_e2e_test
    SOURCES loop/binding_lines_window_e2e_test.cpp
    LIBS quillon_gl_fixture LABELS gl)
  add_dependencies(host_binding_lines_window_e2e_test host-test vornhollow battery_count)
  target_compile_definitions(host_binding_lines_window_e2e_test PRIVATE
    HOST_TEST_EXE="$<TARGET_FILE:host-test>"
    VORNHOLLOW_EXE="$<TARGET_FILE:vornhollow>"
    BATTERY_COUNT_IMAGE="${CMAKE_CURRENT_BINARY_DIR}/battery_count.sfc")
  set_tests_properties(host_binding_lines_window_e2e_test PROPERTIES RESOURCE_LOCK launcher_window TIMEOUT 300
    ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
endif()

# A play session's saves on host-test, over an image whose battery RAM
# counts fields: the stop signals, refused and older states, the script's
# slots and refused scripts (in both programs), the autosave's thumbnail.
snes_test_image(field_count CONFIG ${CMAKE_SOURCE_DIR}/tests/roms/lorom32k.cfg
  SOURCES roms/field_count.s INCLUDES ${CMAKE_SOURCE_DIR}/tests/roms)
if(TARGET host-test AND TARGET vornhollow)
  quillon_test(host_play_session_e2e_test
    SOURCES loop/play_session_e2e_test.cpp
    LIBS quillon_host_base)
  add_dependencies(host_play_session_e2e_test host-test vornhollow field_count)
  target_compile_definitions(host_play_session_e2e_test PRIVATE
    HOST_TEST_EXE="$<TARGET_FILE:host-test>"
    VORNHOLLOW_EXE="$<TARGET_FILE:vornhollow>"
    FIELD_COUNT_IMAGE="${CMAKE_CURRENT_BINARY_DIR}/field_count.sfc")
  set_property(TEST host_play_session_e2e_test PROPERTY ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
endif()

# Both programs writing into pipes whose reader has gone.
if(TARGET host-test AND TARGET vornhollow)
  quillon_test(host_closed_output_e2e_test
    SOURCES loop/closed_output_e2e_test.cpp
    LIBS quillon_host_base)
  add_dependencies(host_closed_output_e2e_test host-test vornhollow field_count)
  target_compile_definitions(host_closed_output_e2e_test PRIVATE
    HOST_TEST_EXE="$<TARGET_FILE:host-test>"
    VORNHOLLOW_EXE="$<TARGET_FILE:vornhollow>"
    FIELD_COUNT_IMAGE="${CMAKE_CURRENT_BINARY_DIR}/field_count.sfc")
  set_property(TEST host_closed_output_e2e_test PROPERTY ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
endif()

# The save hotkey, pressed on a screen of its own, into a dead stdout (the
# X helpers of the gpu tests, whose folder is read after this one).
find_package(X11)
if(TARGET host-test AND TARGET vornhollow AND X11_FOUND AND X11_XTest_FOUND)
  quillon_test(host_closed_output_key_e2e_test
    SOURCES loop/closed_output_key_e2e_test.cpp ${CMAKE_SOURCE_DIR}/tests/gpu/x_windows.cpp
            ${CMAKE_SOURCE_DIR}/tests/gpu/xvfb_server.cpp
    LIBS quillon_host_base X11::X11 X11::Xtst)
  add_dependencies(host_closed_output_key_e2e_test host-test vornhollow field_count)
  target_compile_definitions(host_closed_output_key_e2e_test PRIVATE
    HOST_TEST_EXE="$<TARGET_FILE:host-test>"
    VORNHOLLOW_EXE="$<TARGET_FILE:vornhollow>"
    FIELD_COUNT_IMAGE="${CMAKE_CURRENT_BINARY_DIR}/field_count.sfc")
  set_property(TEST host_closed_output_key_e2e_test PROPERTY ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
endif()

# An installed copy run by a user who cannot write the programs' folder.
if(TARGET host-test AND TARGET vornhollow)
  quillon_test(host_installed_copy_e2e_test
    SOURCES loop/installed_copy_e2e_test.cpp
    LIBS quillon_host_base)
  add_dependencies(host_installed_copy_e2e_test host-test vornhollow entry_capture)
  target_compile_definitions(host_installed_copy_e2e_test PRIVATE
    HOST_TEST_EXE="$<TARGET_FILE:host-test>"
    VORNHOLLOW_EXE="$<TARGET_FILE:vornhollow>"
    ENTRY_CAPTURE_IMAGE="${CMAKE_CURRENT_BINARY_DIR}/entry_capture.sfc")
  set_property(TEST host_installed_copy_e2e_test PROPERTY ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
endif()

# How both programs end: crash signals, a file-size limit, a session log on
# a full disk.
if(TARGET host-test AND TARGET vornhollow)
  quillon_test(host_ending_e2e_test
    SOURCES loop/ending_e2e_test.cpp
    LIBS quillon_host_base)
  add_dependencies(host_ending_e2e_test host-test vornhollow field_count)
  target_compile_definitions(host_ending_e2e_test PRIVATE
    HOST_TEST_EXE="$<TARGET_FILE:host-test>"
    VORNHOLLOW_EXE="$<TARGET_FILE:vornhollow>"
    FIELD_COUNT_IMAGE="${CMAKE_CURRENT_BINARY_DIR}/field_count.sfc")
  set_property(TEST host_ending_e2e_test PROPERTY ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
endif()
