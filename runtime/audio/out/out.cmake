# The host output path: resampler and pull, the host callback with
# back-pressure, MSU-1 and the host PCM voices.
target_sources(quillon_audio PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/audio_out.c
)
target_sources(quillon_audio PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/audio_out_host.c
  ${CMAKE_CURRENT_LIST_DIR}/msu.c
  ${CMAKE_CURRENT_LIST_DIR}/pcm_voice.c
  ${CMAKE_CURRENT_LIST_DIR}/audio_window.c
)
# The SDL3 device stream, when SDL3 is available.
if(TARGET SDL3::SDL3)
  add_library(quillon_audio_sdl ${QUILLON_LIBRARY_KIND} ${CMAKE_CURRENT_LIST_DIR}/audio_out_sdl.c)
  target_include_directories(quillon_audio_sdl PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(quillon_audio_sdl PUBLIC quillon_audio SDL3::SDL3)
endif()
