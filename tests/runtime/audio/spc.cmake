# SPC700 core and APU tests.
quillon_test(spc_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/spc_test.cpp LIBS quillon_audio)
quillon_test(spc_trace_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/spc_trace_test.cpp LIBS quillon_audio)
quillon_test(apu_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/apu_test.cpp LIBS quillon_audio)
quillon_test(apu_fast_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/apu_fast_test.cpp LIBS quillon_audio)
quillon_test(audio_stats_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/audio_stats_test.cpp LIBS quillon_audio)
quillon_test(audio_stats_output_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/audio_stats_output_test.cpp LIBS quillon_audio)
quillon_test(global_lock_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/global_lock_test.cpp LIBS quillon_audio)
quillon_bench(audio_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/audio_bench.cpp LIBS quillon_audio)
