# Tests and benchmark of the interpreter (quillon_interp) and the opcode table.
quillon_test(interp_step_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/interp_step_test.cpp
  LIBS quillon_interp)

quillon_test(interp_cpu_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/interp_cpu_test.cpp
  LIBS quillon_interp)

# Test programs, assembled at build time and run on the flat bus.
set(INTERP_ROMS ${CMAKE_CURRENT_LIST_DIR}/../roms)
foreach(prog arith blockmove stack page1)
  snes_test_image(interp_${prog} CONFIG ${INTERP_ROMS}/interp_flat.cfg
    SOURCES ${INTERP_ROMS}/interp_${prog}.s MAP none INCLUDES ${INTERP_ROMS})
endforeach()
quillon_test(interp_program_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/interp_program_test.cpp
  LIBS quillon_interp)
add_dependencies(interp_program_test interp_arith interp_blockmove interp_stack interp_page1)
target_compile_definitions(interp_program_test PRIVATE
  INTERP_ROM_DIR="${CMAKE_CURRENT_BINARY_DIR}")

quillon_bench(interp_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/interp_bench.cpp
  LIBS quillon_interp)

quillon_test(interp_diag_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/interp_diag_test.cpp
  LIBS quillon_interp)
