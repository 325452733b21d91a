# Save states, save folders and the battery save. The program links the real
# PPU (quillon_ppu) and audio unit (quillon_audio) beside it.
if(TARGET quillon_checksum)
  # The save folder's record of its image and who holds the folder, which
  # the launcher reads too.
  add_library(quillon_save_record ${QUILLON_LIBRARY_KIND} ${CMAKE_CURRENT_LIST_DIR}/save_record.c
    ${CMAKE_CURRENT_LIST_DIR}/save_lock_probe.c ${CMAKE_CURRENT_LIST_DIR}/save_lock.c
    ${CMAKE_CURRENT_LIST_DIR}/battery_kept.c ${CMAKE_CURRENT_LIST_DIR}/battery_aside.c)
  target_include_directories(quillon_save_record PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(quillon_save_record PUBLIC quillon_checksum quillon_atomic_file quillon_regular_file)
  add_library(quillon_savestate ${QUILLON_LIBRARY_KIND}
    ${CMAKE_CURRENT_LIST_DIR}/savestate.c
    ${CMAKE_CURRENT_LIST_DIR}/savestate_audio.c
    ${CMAKE_CURRENT_LIST_DIR}/state_identity.c
    ${CMAKE_CURRENT_LIST_DIR}/saves.c
    ${CMAKE_CURRENT_LIST_DIR}/save_owner.c
    ${CMAKE_CURRENT_LIST_DIR}/split_states.c
    ${CMAKE_CURRENT_LIST_DIR}/continued.c
    ${CMAKE_CURRENT_LIST_DIR}/battery_rescue.c)
  target_include_directories(quillon_savestate PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(quillon_savestate PUBLIC quillon_save_record quillon_console quillon_checksum quillon_state
    quillon_atomic_file quillon_regular_file quillon_folders)
endif()
