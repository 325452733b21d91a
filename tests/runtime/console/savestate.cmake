# Save-state and save-folder tests: a machine with the real audio unit and
# PPU; the neighbours' stand-ins are in savestate_machine.cpp.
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
