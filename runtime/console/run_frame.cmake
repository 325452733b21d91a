# quillon_run_frame: one guest field and the machine reset.
add_library(quillon_run_frame ${QUILLON_LIBRARY_KIND}
  ${CMAKE_CURRENT_LIST_DIR}/run_frame.c
  ${CMAKE_CURRENT_LIST_DIR}/speculative_run.c)
target_include_directories(quillon_run_frame PUBLIC ${CMAKE_SOURCE_DIR})
# It and quillon_init call each other. Shared libraries may not depend on
# each other in a cycle, so there the field loop leaves quillon_init to its
# users' links.
if(QUILLON_LIBRARY_KIND STREQUAL "SHARED")
  target_link_libraries(quillon_run_frame INTERFACE quillon_init)
else()
  target_link_libraries(quillon_run_frame PUBLIC quillon_init)
endif()
target_link_libraries(quillon_run_frame PUBLIC quillon_console quillon_bridge_console quillon_bridge
  quillon_savestate quillon_ppu quillon_audio quillon_exec)
