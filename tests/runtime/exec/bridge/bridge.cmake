# Tests of the interpreter bridge, on an assembled image and a small machine
# of their own (never part of a product library).
snes_test_image(bridge_image CONFIG ${CMAKE_SOURCE_DIR}/tests/roms/lorom32k.cfg
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bridge_image.s
  INCLUDES ${CMAKE_SOURCE_DIR}/tests/roms)

add_library(bridge_test_machine STATIC ${CMAKE_CURRENT_LIST_DIR}/bridge_test_machine.cpp)
target_link_libraries(bridge_test_machine PUBLIC quillon_bridge quillon_exec quillon_audio)
target_include_directories(bridge_test_machine PUBLIC ${CMAKE_SOURCE_DIR})

# The bridge's image holds the title's wait loops at their addresses: the
# tests declare the title's table.
foreach(t bridge_test bridge_cap_test)
  quillon_test(${t} SOURCES ${CMAKE_CURRENT_LIST_DIR}/${t}.cpp
    LIBS quillon_bridge bridge_test_machine quillon_title_wait_loops quillon_exec quillon_interp quillon_audio)
  add_dependencies(${t} bridge_image)
  target_compile_definitions(${t} PRIVATE BRIDGE_IMAGE_PATH="${CMAKE_CURRENT_BINARY_DIR}/bridge_image.sfc")
endforeach()

quillon_bench(bridge_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/bridge_bench.cpp
  LIBS quillon_bridge bridge_test_machine quillon_exec quillon_interp quillon_audio)
add_dependencies(bridge_bench bridge_image)
target_compile_definitions(bridge_bench PRIVATE BRIDGE_IMAGE_PATH="${CMAKE_CURRENT_BINARY_DIR}/bridge_image.sfc")

if(TARGET quillon_init AND TARGET quillon_run_frame)
  quillon_bench(bridge_console_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/bridge_console_bench.cpp
    LIBS quillon_init quillon_run_frame quillon_bridge_console quillon_bridge quillon_savestate quillon_console
    quillon_ppu quillon_audio quillon_test_fakes quillon_exec_console_link quillon_exec quillon_interp
    quillon_console quillon_test_fakes quillon_exec quillon_exec_console_link quillon_checksum quillon_replay)
  if(TARGET bridge_console_bench)
    add_dependencies(bridge_console_bench bridge_image)
    target_compile_definitions(bridge_console_bench PRIVATE
      BRIDGE_IMAGE_PATH="${CMAKE_CURRENT_BINARY_DIR}/bridge_image.sfc")
  endif()
endif()
