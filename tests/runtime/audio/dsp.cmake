# S-DSP tests and benchmark.
quillon_test(dsp_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/dsp_test.cpp LIBS quillon_audio)
quillon_test(dsp_knobs_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/dsp_knobs_test.cpp LIBS quillon_audio)
quillon_bench(dsp_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/dsp_bench.cpp LIBS quillon_audio)
quillon_test(shadow_mixer_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/shadow_mixer_test.cpp LIBS quillon_audio)
