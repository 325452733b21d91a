# The host output path.
quillon_test(audio_out_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/audio_out_test.cpp LIBS quillon_audio)
if(TARGET quillon_audio_sdl)
  quillon_test(audio_out_sdl_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/audio_out_sdl_test.cpp
    LIBS quillon_audio_sdl)
endif()
