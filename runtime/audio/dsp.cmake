# The S-DSP: native mixer, step core and tables.
target_sources(quillon_audio PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/dsp.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dsp_step.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dsp_tables.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shadow_mixer.cpp
)
target_link_libraries(quillon_audio PUBLIC quillon_state)
