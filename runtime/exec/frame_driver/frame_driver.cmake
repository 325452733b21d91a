# quillon_frame_driver: the frame driver, over the interpreter bridge and the
# console core (the execution core itself does not depend on the console).
if(EXISTS ${CMAKE_SOURCE_DIR}/runtime/console/snes.h AND EXISTS ${CMAKE_SOURCE_DIR}/runtime/console/savestate/savestate.h)
  add_library(quillon_frame_driver ${QUILLON_LIBRARY_KIND}
    ${CMAKE_CURRENT_LIST_DIR}/frame_driver.c
    ${CMAKE_CURRENT_LIST_DIR}/frame_driver_state.c
    ${CMAKE_CURRENT_LIST_DIR}/frame_driver_overclock.c)
  target_include_directories(quillon_frame_driver PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(quillon_frame_driver PUBLIC quillon_bridge_console quillon_savestate
    quillon_console quillon_bridge quillon_exec)
endif()

# quillon_variant_driver: the slice frame driver a game variant may run
# with, over the beam driver's interrupt push and the console's HDMA walker.
if(TARGET quillon_frame_driver)
  add_library(quillon_variant_driver ${QUILLON_LIBRARY_KIND} ${CMAKE_CURRENT_LIST_DIR}/variant_driver.c)
  target_include_directories(quillon_variant_driver PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(quillon_variant_driver PUBLIC quillon_frame_driver quillon_bridge_console quillon_console
    quillon_ppu quillon_bridge quillon_exec quillon_replay)
endif()
