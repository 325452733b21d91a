# The machine around the CPU (quillon_console) with its picture processor;
# tests and programs link the stand-ins of quillon_console_seams until the
# neighbouring modules land. The audio unit (quillon_audio) is real.
add_library(quillon_console STATIC
  ${CMAKE_CURRENT_LIST_DIR}/snes.c
  ${CMAKE_CURRENT_LIST_DIR}/snes_bus.c
  ${CMAKE_CURRENT_LIST_DIR}/cart.c
  ${CMAKE_CURRENT_LIST_DIR}/input.c
  ${CMAKE_CURRENT_LIST_DIR}/dma.c
  ${CMAKE_CURRENT_LIST_DIR}/mmio.c
  ${CMAKE_CURRENT_LIST_DIR}/apu_sync.c
  ${CMAKE_CURRENT_LIST_DIR}/hdma_walker.c
  ${CMAKE_CURRENT_LIST_DIR}/journal.c
  ${CMAKE_CURRENT_LIST_DIR}/journal_render.c
  ${CMAKE_CURRENT_LIST_DIR}/console_settings.c
  ${CMAKE_CURRENT_LIST_DIR}/services_overclock.c
  ${CMAKE_CURRENT_LIST_DIR}/services_observers.c
  ${CMAKE_CURRENT_LIST_DIR}/services_dsp_capture.c
  ${CMAKE_CURRENT_LIST_DIR}/services_frame.c)
target_include_directories(quillon_console PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(quillon_console PUBLIC quillon_state quillon_exec quillon_audio quillon_ppu quillon_bmp
  quillon_coproc)

# The one BMP writer, shared with the host's frame dump.
add_library(quillon_bmp STATIC ${CMAKE_CURRENT_LIST_DIR}/services_bmp.c)
target_include_directories(quillon_bmp PUBLIC ${CMAKE_SOURCE_DIR})

add_library(quillon_console_seams STATIC
  ${CMAKE_CURRENT_LIST_DIR}/seams_link.c
  ${CMAKE_CURRENT_LIST_DIR}/seams_coproc.c
  ${CMAKE_CURRENT_LIST_DIR}/seams_coproc_irq.c)
target_include_directories(quillon_console_seams PUBLIC ${CMAKE_SOURCE_DIR})
include(${CMAKE_CURRENT_LIST_DIR}/run_frame.cmake)
