# Tests and benchmark of the interpreter (quillon_interp) and the opcode table.
quillon_test(interp_step_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/interp_step_test.cpp
  LIBS quillon_interp)
