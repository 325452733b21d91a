quillon_test(exec_mode_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/exec_mode_test.cpp
  LIBS quillon_exec_mode)
