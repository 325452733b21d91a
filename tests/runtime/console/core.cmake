# Tests of the machine around the CPU, linked with the real PPU and the
# stand-ins of the neighbouring modules.
set(CONSOLE_TEST_LIBS quillon_test_console_core)

quillon_test(console_cart_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/cart_test.cpp LIBS ${CONSOLE_TEST_LIBS})
quillon_test(console_beam_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/beam_test.cpp LIBS ${CONSOLE_TEST_LIBS})
quillon_test(console_bus_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/bus_test.cpp LIBS ${CONSOLE_TEST_LIBS})
quillon_test(console_input_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/input_test.cpp LIBS ${CONSOLE_TEST_LIBS})
quillon_test(console_dma_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/dma/dma_test.cpp LIBS ${CONSOLE_TEST_LIBS})
quillon_test(console_wiring_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/wiring_test.cpp LIBS ${CONSOLE_TEST_LIBS})
quillon_test(console_apu_sync_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/apu_sync_test.cpp LIBS ${CONSOLE_TEST_LIBS})
quillon_test(console_audio_path_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/audio_path_test.cpp LIBS ${CONSOLE_TEST_LIBS})
quillon_test(console_port_log_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/services/port_log_test.cpp LIBS ${CONSOLE_TEST_LIBS})
quillon_bench(console_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/console_bench.cpp LIBS ${CONSOLE_TEST_LIBS})
quillon_test(console_journal_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/journal_test.cpp LIBS ${CONSOLE_TEST_LIBS})
include(${CMAKE_CURRENT_LIST_DIR}/run_frame.cmake)
quillon_test(console_dma_bulk_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/dma/dma_bulk_test.cpp LIBS ${CONSOLE_TEST_LIBS})
quillon_test(console_services_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/services/services_test.cpp LIBS ${CONSOLE_TEST_LIBS})
