# Tests of quillon_exec. The fake machine stands in for the console core and
# the interpreter bridge; it is never part of a product library.
add_library(exec_fake_machine STATIC ${CMAKE_CURRENT_LIST_DIR}/../fake_machine.cpp)
target_link_libraries(exec_fake_machine PUBLIC quillon_exec)
target_include_directories(exec_fake_machine PUBLIC ${CMAKE_SOURCE_DIR})

quillon_test(exec_recomp_stack_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/recomp_stack_test.cpp
  LIBS exec_fake_machine)

quillon_test(exec_bus_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bus_test.cpp
  LIBS exec_fake_machine)

quillon_test(exec_dispatch_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/dispatch_test.cpp
  LIBS exec_fake_machine)

quillon_test(exec_contract_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/contract_test.cpp
  LIBS exec_fake_machine)

quillon_bench(exec_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/exec_bench.cpp
  LIBS exec_fake_machine)
