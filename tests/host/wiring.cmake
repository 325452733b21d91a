# The seams between the window host and the machine: players 3-8, the state
# trace, the render-skip byte, the APU frame stretch, the worker's counters
# and the paused audio open.
snes_test_image(wiring_pads CONFIG ${CMAKE_SOURCE_DIR}/tests/roms/lorom32k.cfg
  SOURCES roms/wiring_pads.s INCLUDES ${CMAKE_SOURCE_DIR}/tests/roms)

if(TARGET quillon_host_machine)
  add_executable(wiring_host wiring_host.cpp)
  target_link_libraries(wiring_host PRIVATE quillon_host_machine)

  quillon_test(host_wiring_e2e_test
    SOURCES wiring_e2e_test.cpp
    LIBS quillon_host_base)
  add_dependencies(host_wiring_e2e_test wiring_host wiring_pads)
  target_compile_definitions(host_wiring_e2e_test PRIVATE
    WIRING_HOST_EXE="$<TARGET_FILE:wiring_host>"
    WIRING_PADS_IMAGE="${CMAKE_CURRENT_BINARY_DIR}/wiring_pads.sfc")
  set_property(TEST host_wiring_e2e_test PROPERTY ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
endif()

if(TARGET quillon_host_machine)
  quillon_test(host_wiring_machine_test
    SOURCES wiring_machine_test.cpp
    LIBS quillon_host_machine
    LABELS unit tsan)
  add_dependencies(host_wiring_machine_test wiring_pads)
  target_compile_definitions(host_wiring_machine_test PRIVATE
    WIRING_PADS_IMAGE="${CMAKE_CURRENT_BINARY_DIR}/wiring_pads.sfc")
  set_property(TEST host_wiring_machine_test PROPERTY ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
endif()

if(TARGET quillon_audio_sdl)
  quillon_test(host_wiring_audio_test
    SOURCES wiring_audio_test.cpp
    LIBS quillon_audio_sdl)
  set_property(TEST host_wiring_audio_test PROPERTY ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
endif()

# The HD line capture the host keeps attached to the machine's PPU.
if(TARGET quillon_host_machine)
  quillon_test(host_hd_capture_test
    SOURCES hd_capture_test.cpp
    LIBS quillon_host_machine)
  add_dependencies(host_hd_capture_test mode7_floor)
  target_compile_definitions(host_hd_capture_test PRIVATE
    MODE7_FLOOR_IMAGE="$<TARGET_PROPERTY:mode7_floor,IMAGE>")
  set_property(TEST host_hd_capture_test PROPERTY ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
endif()

# Where the host keeps the mod runtime's files.
quillon_test(host_mods_roots_test SOURCES mods_roots_test.cpp ${CMAKE_SOURCE_DIR}/host/loop/mods_roots.cpp
  LIBS quillon_host_base)
# The start's mod notices and the message line of features left out.
quillon_test(host_mods_notice_test SOURCES mods_notice_test.cpp ${CMAKE_SOURCE_DIR}/host/loop/mods_notice.cpp
  LIBS quillon_host_base quillon_mods_api)

# The host starting the mod runtime (a title with a game id).
if(TARGET quillon_host_machine)
  add_executable(mods_host mods_host.cpp)
  target_link_libraries(mods_host PRIVATE quillon_host_machine quillon_host_test_plugin)
  quillon_test(host_mods_e2e_test
    SOURCES mods_e2e_test.cpp
    LIBS quillon_mods_catalogue util)
  add_dependencies(host_mods_e2e_test mods_host wiring_pads)
  target_compile_definitions(host_mods_e2e_test PRIVATE
    MODS_HOST_EXE="$<TARGET_FILE:mods_host>"
    WIRING_PADS_IMAGE="${CMAKE_CURRENT_BINARY_DIR}/wiring_pads.sfc")
  set_property(TEST host_mods_e2e_test PROPERTY ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
  # host-test, which runs any image, gives its own reason for no mods.
  if(TARGET host-test)
    add_dependencies(host_mods_e2e_test host-test)
    target_compile_definitions(host_mods_e2e_test PRIVATE HOST_TEST_EXE="$<TARGET_FILE:host-test>")
  endif()
endif()
