# Save-state and save-folder tests: a machine with the real audio unit and
# PPU, and the console's stand-ins of the other neighbours.
if(TARGET quillon_savestate AND TARGET quillon_audio AND TARGET quillon_ppu)
  set(SAVESTATE_TEST_LIBS quillon_savestate quillon_console quillon_ppu quillon_audio
    quillon_exec_console_link quillon_exec quillon_console quillon_console_seams
    quillon_exec quillon_exec_console_link quillon_checksum)
  quillon_test(savestate_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/savestate_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/savestate_machine.cpp ${CMAKE_CURRENT_LIST_DIR}/savestate_cart.cpp
    LIBS ${SAVESTATE_TEST_LIBS})
  quillon_test(saves_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/saves_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/savestate_machine.cpp ${CMAKE_CURRENT_LIST_DIR}/savestate_cart.cpp
    LIBS ${SAVESTATE_TEST_LIBS})
endif()
if(TARGET quillon_savestate AND TARGET quillon_audio AND TARGET quillon_ppu)
  quillon_bench(savestate_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/savestate_bench.cpp
    ${CMAKE_CURRENT_LIST_DIR}/savestate_machine.cpp LIBS ${SAVESTATE_TEST_LIBS})
endif()

# The fuzz target: only in a clang tree (QUILLON_SAVESTATE_FUZZER). The
# ordinary tree runs it as a slow test that builds such a tree beside it.
if(QUILLON_SAVESTATE_FUZZER AND CMAKE_CXX_COMPILER_ID MATCHES "Clang"
   AND TARGET quillon_savestate AND TARGET quillon_audio AND TARGET quillon_ppu)
  add_executable(savestate_fuzz ${CMAKE_CURRENT_LIST_DIR}/savestate_fuzz.cpp
    ${CMAKE_CURRENT_LIST_DIR}/savestate_machine.cpp)
  target_link_libraries(savestate_fuzz PRIVATE ${SAVESTATE_TEST_LIBS})
  target_link_options(savestate_fuzz PRIVATE -fsanitize=fuzzer)
elseif(TARGET quillon_savestate AND NOT QUILLON_SAVESTATE_FUZZER)
  find_program(QUILLON_CLANG clang)
  if(QUILLON_CLANG)
    add_test(NAME savestate_fuzz COMMAND ${CMAKE_COMMAND} -DSRC=${CMAKE_SOURCE_DIR}
      -DBIN=${CMAKE_BINARY_DIR}/savestate_fuzz_tree -DSECONDS=60
      -P ${CMAKE_CURRENT_LIST_DIR}/savestate_fuzz_run.cmake)
    set_tests_properties(savestate_fuzz PROPERTIES LABELS slow TIMEOUT 1800)
  endif()
endif()
