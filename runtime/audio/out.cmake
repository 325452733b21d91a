# The host output path: resampler and pull, the host callback with
# back-pressure, MSU-1 and the host PCM voices.
target_sources(quillon_audio PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/audio_out.c
)
target_sources(quillon_audio PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/audio_out_host.c
)
