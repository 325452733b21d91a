# Start-up of the execution core: the execution-mode report.
add_library(quillon_exec_mode ${QUILLON_LIBRARY_KIND} ${CMAKE_CURRENT_LIST_DIR}/exec_mode.c)
target_include_directories(quillon_exec_mode PUBLIC ${CMAKE_SOURCE_DIR})

# quillon_init: GameOps attach, SnesInit and the execution reports. It and
# the field loop (quillon_run_frame) call each other.
if(EXISTS ${CMAKE_SOURCE_DIR}/runtime/console/snes.h)
  add_library(quillon_init ${QUILLON_LIBRARY_KIND}
    ${CMAKE_CURRENT_LIST_DIR}/init.c
    ${CMAKE_CURRENT_LIST_DIR}/coverage/coverage.c
    ${CMAKE_CURRENT_LIST_DIR}/coverage/coverage_journal.c
    ${CMAKE_SOURCE_DIR}/runtime/link/coverage_bridge.c
    ${CMAKE_CURRENT_LIST_DIR}/coverage/coverage_bundle.c)
  target_include_directories(quillon_init PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(quillon_init PUBLIC quillon_run_frame quillon_savestate quillon_bridge_console quillon_bridge
    quillon_console quillon_ppu quillon_audio quillon_replay quillon_exec_mode quillon_checksum quillon_atomic_file
    quillon_folders quillon_user_folder quillon_exec quillon_interp)
endif()
