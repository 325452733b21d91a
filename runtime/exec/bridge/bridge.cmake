# quillon_bridge: the interpreter bridge (loop, entries, memory callbacks,
# hooks, save block, idle detection). The machine comes from
# quillon_bridge_console in programs and from a test machine in tests.
add_library(quillon_bridge ${QUILLON_LIBRARY_KIND}
  ${CMAKE_CURRENT_LIST_DIR}/bridge.c
  ${CMAKE_CURRENT_LIST_DIR}/bridge_bus.c
  ${CMAKE_CURRENT_LIST_DIR}/bridge_entries.c
  ${CMAKE_CURRENT_LIST_DIR}/bridge_exec.c
  ${CMAKE_CURRENT_LIST_DIR}/bridge_hooks.c
  ${CMAKE_CURRENT_LIST_DIR}/bridge_records.c
  ${CMAKE_CURRENT_LIST_DIR}/bridge_resume.c
  ${CMAKE_CURRENT_LIST_DIR}/bridge_switches.c
  ${CMAKE_CURRENT_LIST_DIR}/bridge_wait_loops.c)
target_include_directories(quillon_bridge PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(quillon_bridge PUBLIC quillon_exec quillon_interp quillon_audio)

if(EXISTS ${CMAKE_SOURCE_DIR}/runtime/console/snes.h)
  add_library(quillon_bridge_console ${QUILLON_LIBRARY_KIND} ${CMAKE_SOURCE_DIR}/runtime/link/bridge_console.c)
  target_include_directories(quillon_bridge_console PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(quillon_bridge_console PUBLIC quillon_bridge quillon_console)
endif()
