quillon_test(ppu_registers_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/ppu_registers_test.cpp
  LIBS quillon_ppu)
quillon_test(ppu_differential_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/ppu_differential_test.cpp
  LIBS quillon_ppu)
