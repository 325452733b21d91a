# Tests of the frame driver on the real machine (console core, PPU, bridge)
# with assembled test images.
if(TARGET quillon_frame_driver AND TARGET quillon_init AND TARGET quillon_run_frame)
  set(FD_ROMS ${CMAKE_CURRENT_LIST_DIR}/../frame_driver_roms)
  foreach(img fd_bars fd_bars_dsp1 fd_wait fd_cut fd_emul fd_hdma fd_split fd_joypad fd_poll fd_straddle fd_busy fd_beam fd_beam_irq
    fd_openbus)
    snes_test_image(${img} CONFIG ${CMAKE_SOURCE_DIR}/tests/roms/lorom32k.cfg
      SOURCES ${FD_ROMS}/${img}.s INCLUDES ${CMAKE_SOURCE_DIR}/tests/roms ${FD_ROMS})
  endforeach()

  # A title-independent GameOps over the frame driver, for any LoROM test
  # image.
  add_library(quillon_test_game_ops STATIC ${CMAKE_CURRENT_LIST_DIR}/frame_driver_game_ops.c)
  target_include_directories(quillon_test_game_ops PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(quillon_test_game_ops PUBLIC quillon_frame_driver)

  # The machine the tests run.
  add_library(frame_driver_test_machine STATIC ${CMAKE_CURRENT_LIST_DIR}/frame_driver_machine.cpp)
  target_include_directories(frame_driver_test_machine PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(frame_driver_test_machine PUBLIC quillon_test_game_ops quillon_frame_driver
    quillon_init quillon_run_frame)
  target_compile_definitions(frame_driver_test_machine PUBLIC
    FD_IMAGE_DIR="${CMAKE_CURRENT_BINARY_DIR}")

  # The whole machine as one group; the stand-ins of the layers above come
  # from quillon_test_fakes, last on every test's link line.
  set(FD_TEST_LIBS frame_driver_test_machine quillon_machine_core)
  # The coprocessor tests run the same machine.
  set(FD_TEST_LIBS ${FD_TEST_LIBS} PARENT_SCOPE)
  foreach(t frame_driver_test frame_driver_picture_test frame_driver_state_test frame_driver_services_test
    frame_driver_dsp_capture_test)
    quillon_test(${t} SOURCES ${CMAKE_CURRENT_LIST_DIR}/${t}.cpp LIBS ${FD_TEST_LIBS})
    add_dependencies(${t} fd_bars fd_wait fd_cut fd_emul fd_hdma fd_split fd_joypad fd_poll
      fd_straddle fd_busy)
  endforeach()

  # The fast paths against their reference forms over 600 fields of every
  # image here and of the field benchmark images.
  quillon_test(fast_paths_diff_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/fast_paths_diff_test.cpp
    LIBS ${FD_TEST_LIBS} LABELS slow)
  add_dependencies(fast_paths_diff_test fd_bars fd_wait fd_cut fd_emul fd_hdma fd_split fd_joypad fd_poll
    fd_straddle fd_busy fd_beam fd_beam_irq fd_openbus
    bench_busy_layers bench_busy_backdrop bench_idle_layers)
  target_compile_definitions(fast_paths_diff_test PRIVATE BENCH_IMAGE_DIR="${CMAKE_BINARY_DIR}/tests/roms")
  set_tests_properties(fast_paths_diff_test PROPERTIES TIMEOUT 900)

  # With run-ahead and rewind over the real console.
  set(FD_BENCH_LIBS ${FD_TEST_LIBS})
  if(TARGET quillon_time_travel_console)
    set(FD_BENCH_LIBS quillon_time_travel_console ${FD_TEST_LIBS})
  endif()
  if(TARGET quillon_time_travel_console)
    quillon_test(frame_driver_rewind_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/frame_driver_rewind_test.cpp
      LIBS ${FD_BENCH_LIBS})
    add_dependencies(frame_driver_rewind_test fd_bars)
  endif()
  quillon_bench(frame_driver_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/frame_driver_bench.cpp
    LIBS ${FD_BENCH_LIBS})
  if(TARGET frame_driver_bench)
    add_dependencies(frame_driver_bench fd_bars fd_bars_dsp1 bench_busy_backdrop)
    target_compile_definitions(frame_driver_bench PRIVATE BENCH_IMAGE_DIR="${CMAKE_BINARY_DIR}/tests/roms")
  endif()
endif()

# Tier-2 coverage and its bundle, on the same machine.
if(TARGET frame_driver_test_machine)
  quillon_test(coverage_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/../coverage/coverage_test.cpp LIBS ${FD_TEST_LIBS})
  add_dependencies(coverage_test fd_bars)
endif()

# Mod hooks, operands and the composed provider.
if(TARGET frame_driver_test_machine AND TARGET quillon_modhooks)
  quillon_test(modhooks_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/../modhooks/modhooks_test.cpp
    LIBS quillon_modhooks ${FD_TEST_LIBS})
  add_dependencies(modhooks_test fd_busy)
  quillon_test(modhooks_compose_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/../modhooks/modhooks_compose_test.cpp
    LIBS quillon_modhooks ${FD_TEST_LIBS})
endif()

# The slice frame driver for game variants.
if(TARGET frame_driver_test_machine AND TARGET quillon_variant_driver)
  quillon_test(variant_driver_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/variant_driver_test.cpp
    LIBS quillon_variant_driver ${FD_TEST_LIBS})
  add_dependencies(variant_driver_test fd_busy fd_cut fd_emul fd_split)
endif()
