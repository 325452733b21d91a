# The DSP-1 on the machine: the images of roms/ on the frame driver's test
# machine.
if(TARGET frame_driver_test_machine)
  set(COPROC_ROMS ${CMAKE_CURRENT_SOURCE_DIR}/roms)
  set(COPROC_INC ${CMAKE_SOURCE_DIR}/tests/roms ${COPROC_ROMS})
  foreach(img dsp1_cmds dsp1_loop superfx_stop superfx_lorom superfx_idle superfx_idle_lorom
              superfx_ops superfx_ops_nocache superfx_plot
              sa1_basic sa1_idle sa1_units sdd1_dma cx4_vectors cx4_loop cx4_program)
    snes_test_image(${img} CONFIG ${CMAKE_SOURCE_DIR}/tests/roms/coproc_lorom32k.cfg
      SOURCES ${COPROC_ROMS}/${img}.s INCLUDES ${COPROC_INC})
  endforeach()
  # The host's capture image with the SA-1's header (its lorom_header.inc
  # comes first on the include path).
  snes_test_image(sa1_tone CONFIG ${CMAKE_SOURCE_DIR}/tests/roms/coproc_lorom32k.cfg
    SOURCES ${CMAKE_SOURCE_DIR}/tests/host/roms/entry_capture.s
    INCLUDES ${COPROC_ROMS}/sa1_tone ${COPROC_INC})
  snes_test_image(dsp1_hirom CONFIG ${CMAKE_SOURCE_DIR}/tests/roms/coproc_hirom64k.cfg MAP hirom
    SOURCES ${COPROC_ROMS}/dsp1_hirom.s INCLUDES ${COPROC_INC})
  snes_test_image(dsp1_lorom_large CONFIG ${CMAKE_SOURCE_DIR}/tests/roms/coproc_lorom2m.cfg
    SOURCES ${COPROC_ROMS}/dsp1_lorom_large.s INCLUDES ${COPROC_INC})

  set(COPROC_MACHINE_LIBS ${FD_TEST_LIBS})
  if(TARGET quillon_time_travel_console)
    set(COPROC_MACHINE_LIBS quillon_time_travel_console ${FD_TEST_LIBS})
  endif()
  quillon_test(dsp1_machine_test SOURCES dsp1_machine_test.cpp
    LIBS dsp1_reference upd77c25_asm ${COPROC_MACHINE_LIBS})
  add_dependencies(dsp1_machine_test dsp1_cmds dsp1_loop dsp1_hirom dsp1_lorom_large fd_bars)
  target_compile_definitions(dsp1_machine_test PRIVATE
    COPROC_IMAGE_DIR="${CMAKE_CURRENT_BINARY_DIR}")

  quillon_test(gsu_machine_test SOURCES gsu_machine_test.cpp LIBS ${COPROC_MACHINE_LIBS})
  add_dependencies(gsu_machine_test superfx_stop superfx_lorom superfx_ops superfx_ops_nocache superfx_plot)
  target_compile_definitions(gsu_machine_test PRIVATE
    COPROC_IMAGE_DIR="${CMAKE_CURRENT_BINARY_DIR}")

  quillon_bench(gsu_machine_bench SOURCES gsu_machine_bench.cpp LIBS ${COPROC_MACHINE_LIBS})
  if(TARGET gsu_machine_bench)
    add_dependencies(gsu_machine_bench superfx_idle superfx_idle_lorom)
    target_compile_definitions(gsu_machine_bench PRIVATE COPROC_IMAGE_DIR="${CMAKE_CURRENT_BINARY_DIR}")
  endif()

  quillon_test(sdd1_machine_test SOURCES sdd1_machine_test.cpp
    LIBS sdd1_encoder ${COPROC_MACHINE_LIBS})
  add_dependencies(sdd1_machine_test sdd1_dma fd_bars)
  target_compile_definitions(sdd1_machine_test PRIVATE
    COPROC_IMAGE_DIR="${CMAKE_CURRENT_BINARY_DIR}")

  quillon_test(cx4_machine_test SOURCES cx4_machine_test.cpp LIBS ${COPROC_MACHINE_LIBS})
  add_dependencies(cx4_machine_test cx4_vectors cx4_loop cx4_program fd_bars)
  target_compile_definitions(cx4_machine_test PRIVATE
    COPROC_IMAGE_DIR="${CMAKE_CURRENT_BINARY_DIR}")

  quillon_test(sa1_machine_test SOURCES sa1_machine_test.cpp LIBS ${COPROC_MACHINE_LIBS})
  add_dependencies(sa1_machine_test sa1_basic sa1_idle sa1_units fd_bars)
  target_compile_definitions(sa1_machine_test PRIVATE
    COPROC_IMAGE_DIR="${CMAKE_CURRENT_BINARY_DIR}")
endif()
