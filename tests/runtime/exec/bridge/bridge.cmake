# Tests of the interpreter bridge, on an assembled image and a small machine
# of their own (never part of a product library).
snes_test_image(bridge_image CONFIG ${CMAKE_SOURCE_DIR}/tests/roms/lorom32k.cfg
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bridge_image.s
  INCLUDES ${CMAKE_SOURCE_DIR}/tests/roms)

add_library(bridge_test_machine STATIC ${CMAKE_CURRENT_LIST_DIR}/bridge_test_machine.cpp)
target_link_libraries(bridge_test_machine PUBLIC quillon_bridge quillon_exec quillon_audio)
target_include_directories(bridge_test_machine PUBLIC ${CMAKE_SOURCE_DIR})
# The bridge asks its machine for the beam and the IRQ line, the machine runs
# the bridge's bus: one group with what they use below them, each named once.
add_library(bridge_test_link INTERFACE)
target_link_libraries(bridge_test_link INTERFACE
  "$<LINK_GROUP:RESCAN,quillon_bridge,bridge_test_machine,quillon_exec,quillon_interp,quillon_audio,quillon_opcodes,quillon_checksum,quillon_state>"
  Threads::Threads)

# The bridge's image holds the title's wait loops at their addresses: the
# tests declare the title's table.
foreach(t bridge_test bridge_cap_test)
  quillon_test(${t} SOURCES ${CMAKE_CURRENT_LIST_DIR}/${t}.cpp
    LIBS bridge_test_link quillon_title_wait_loops)
  add_dependencies(${t} bridge_image)
  target_compile_definitions(${t} PRIVATE BRIDGE_IMAGE_PATH="${CMAKE_CURRENT_BINARY_DIR}/bridge_image.sfc")
endforeach()

quillon_bench(bridge_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/bridge_bench.cpp
  LIBS bridge_test_link)
add_dependencies(bridge_bench bridge_image)
target_compile_definitions(bridge_bench PRIVATE BRIDGE_IMAGE_PATH="${CMAKE_CURRENT_BINARY_DIR}/bridge_image.sfc")

if(TARGET quillon_init AND TARGET quillon_run_frame)
  quillon_bench(bridge_console_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/bridge_console_bench.cpp
    LIBS quillon_machine_core)
  if(TARGET bridge_console_bench)
    add_dependencies(bridge_console_bench bridge_image)
    target_compile_definitions(bridge_console_bench PRIVATE
      BRIDGE_IMAGE_PATH="${CMAKE_CURRENT_BINARY_DIR}/bridge_image.sfc")
  endif()
endif()
