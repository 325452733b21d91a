# The host output path.
quillon_test(audio_out_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/audio_out_test.cpp LIBS quillon_audio)
if(TARGET quillon_audio_sdl)
  quillon_test(audio_out_sdl_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/audio_out_sdl_test.cpp
    LIBS quillon_audio_sdl)
endif()
quillon_test(msu_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/msu_test.cpp LIBS quillon_audio)
quillon_test(pcm_voice_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/pcm_voice_test.cpp LIBS quillon_audio)
quillon_test(audio_stats_stderr_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/../audio_stats_stderr_test.cpp LIBS quillon_audio)
quillon_test(audio_window_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/audio_window_test.cpp LIBS quillon_audio)
quillon_bench(audio_out_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/audio_out_bench.cpp LIBS quillon_audio)
# MSU-1 packs come with mods: the data file and tracks with the registers,
# mixing and seeks under libFuzzer.
quillon_fuzz(msu_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/msu_fuzz.cpp LIBS quillon_audio SECONDS 30 MAX_LEN 262144)
