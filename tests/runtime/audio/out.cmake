# The host output path.
quillon_test(audio_out_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/audio_out_test.cpp LIBS quillon_audio)
