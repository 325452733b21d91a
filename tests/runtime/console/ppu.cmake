quillon_test(ppu_registers_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/ppu_registers_test.cpp
  LIBS quillon_ppu)
