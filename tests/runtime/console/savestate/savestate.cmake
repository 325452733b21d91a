# Save-state and save-folder tests: a machine with the real audio unit and
# PPU, and the console's stand-ins of the other neighbours.
if(TARGET quillon_savestate AND TARGET quillon_audio AND TARGET quillon_ppu)
  set(SAVESTATE_TEST_LIBS quillon_savestate quillon_test_console_core)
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

# The fuzz target: states are whole machines, so inputs up to 16 MiB.
if(TARGET quillon_savestate AND TARGET quillon_audio AND TARGET quillon_ppu)
  quillon_fuzz(savestate_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/savestate_fuzz.cpp
    ${CMAKE_CURRENT_LIST_DIR}/savestate_machine.cpp LIBS ${SAVESTATE_TEST_LIBS} MAX_LEN 16777216)
endif()

# The save folder's battery save (with what an interrupted publication
# leaves) and a slot file through the slot command, under libFuzzer. Slot
# files are whole machines, so inputs up to 2 MiB.
if(TARGET quillon_savestate AND TARGET quillon_audio AND TARGET quillon_ppu)
  quillon_fuzz(saves_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/saves_fuzz.cpp
    ${CMAKE_CURRENT_LIST_DIR}/savestate_machine.cpp ${CMAKE_CURRENT_LIST_DIR}/savestate_cart.cpp
    LIBS ${SAVESTATE_TEST_LIBS} SECONDS 30 MAX_LEN 2097152)
endif()

# The save folder's probe of who holds it reads the kernel's list of locks.
if(TARGET quillon_save_record)
  quillon_fuzz(save_lock_probe_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/save_lock_probe_fuzz.cpp
    LIBS quillon_save_record SECONDS 20 MAX_LEN 512)
endif()
