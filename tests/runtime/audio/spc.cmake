# SPC700 core and APU tests.
quillon_test(spc_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/spc_test.cpp LIBS quillon_audio)
