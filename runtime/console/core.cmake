# The machine around the CPU (quillon_console) with its picture processor.
# What it calls of the layers above is declared in console_services.h: the
# program links the real modules, the tests the fakes of tests/support/. The
# audio unit (quillon_audio) is real.
add_library(quillon_console ${QUILLON_LIBRARY_KIND}
  ${CMAKE_CURRENT_LIST_DIR}/snes.c
  ${CMAKE_CURRENT_LIST_DIR}/snes_bus.c
  ${CMAKE_CURRENT_LIST_DIR}/cart.c
  ${CMAKE_CURRENT_LIST_DIR}/input.c
  ${CMAKE_CURRENT_LIST_DIR}/dma/dma.c
  ${CMAKE_CURRENT_LIST_DIR}/mmio.c
  ${CMAKE_CURRENT_LIST_DIR}/apu_sync.c
  ${CMAKE_CURRENT_LIST_DIR}/dma/hdma_walker.c
  ${CMAKE_CURRENT_LIST_DIR}/journal.c
  ${CMAKE_CURRENT_LIST_DIR}/journal_render.c
  ${CMAKE_CURRENT_LIST_DIR}/console_settings.c
  ${CMAKE_CURRENT_LIST_DIR}/services/services_overclock.c
  ${CMAKE_CURRENT_LIST_DIR}/services/services_observers.c
  ${CMAKE_CURRENT_LIST_DIR}/services/services_dsp_capture.c
  ${CMAKE_CURRENT_LIST_DIR}/services/services_frame.c)
target_include_directories(quillon_console PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(quillon_console PUBLIC quillon_env_value quillon_state quillon_exec quillon_audio quillon_ppu quillon_bmp
  quillon_coproc quillon_speculative_flag quillon_cart_header)

# The cartridge header's choice and board rules: what a loaded image's SRAM
# size will be, asked by the launcher before any machine exists.
add_library(quillon_cart_header ${QUILLON_LIBRARY_KIND} ${CMAKE_CURRENT_LIST_DIR}/cart_header.c)
target_include_directories(quillon_cart_header PUBLIC ${CMAKE_SOURCE_DIR})

# Whether a speculative run is in progress: asked by the port observers, set
# by the field loop's speculative run (quillon_run_frame). A library of its
# own below the machine, so that the console links it wherever it goes.
add_library(quillon_speculative_flag ${QUILLON_LIBRARY_KIND} ${CMAKE_CURRENT_LIST_DIR}/speculative_flag.c)
target_include_directories(quillon_speculative_flag PUBLIC ${CMAKE_SOURCE_DIR})

# The one BMP writer, shared with the host's frame dump.
add_library(quillon_bmp ${QUILLON_LIBRARY_KIND} ${CMAKE_CURRENT_LIST_DIR}/services/services_bmp.c)
target_include_directories(quillon_bmp PUBLIC ${CMAKE_SOURCE_DIR})
include(${CMAKE_CURRENT_LIST_DIR}/run_frame.cmake)
