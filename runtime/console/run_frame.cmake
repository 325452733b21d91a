# quillon_run_frame: one guest field and the machine reset.
add_library(quillon_run_frame STATIC
  ${CMAKE_CURRENT_LIST_DIR}/run_frame.c
  ${CMAKE_CURRENT_LIST_DIR}/speculative_run.c)
target_include_directories(quillon_run_frame PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(quillon_run_frame PUBLIC quillon_init quillon_console quillon_bridge_console quillon_bridge
  quillon_savestate quillon_ppu quillon_audio quillon_exec)
