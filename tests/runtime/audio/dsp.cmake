# S-DSP tests and benchmark.
quillon_test(dsp_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/dsp_test.cpp LIBS quillon_audio)
quillon_test(dsp_knobs_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/dsp_knobs_test.cpp LIBS quillon_audio)
quillon_bench(dsp_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/dsp_bench.cpp LIBS quillon_audio)
quillon_test(shadow_mixer_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/shadow_mixer_test.cpp LIBS quillon_audio)
# The native mixer against the scalar model it was optimised from, with the
# default switches and with the other ones (read once per process).
quillon_test(dsp_diff_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/dsp_diff_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dsp_reference_mixer.cpp LIBS quillon_audio)
quillon_test(dsp_diff_knobs_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/dsp_diff_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dsp_reference_mixer.cpp LIBS quillon_audio)
target_compile_definitions(dsp_diff_knobs_test PRIVATE DSP_DIFF_KNOBS=1)
