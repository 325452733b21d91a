# The APU object, the SPC700 core, the boot ROM, the global lock and the
# audio statistics.
find_package(Threads REQUIRED)
target_sources(quillon_audio PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/apu.c
  ${CMAKE_CURRENT_LIST_DIR}/spc.c
  ${CMAKE_CURRENT_LIST_DIR}/ipl.c
  ${CMAKE_CURRENT_LIST_DIR}/global_lock.c
  ${CMAKE_CURRENT_LIST_DIR}/audio_stats.c
)
target_link_libraries(quillon_audio PUBLIC quillon_state Threads::Threads)
