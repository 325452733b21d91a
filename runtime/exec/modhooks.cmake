# quillon_modhooks: mod hooks and operands over the interpreter bridge and
# the cartridge map, and the composed mod provider. Offered to the mod
# runtime; nothing else in the program calls them.
if(TARGET quillon_bridge_console)
  add_library(quillon_modhooks STATIC
    ${CMAKE_CURRENT_LIST_DIR}/modhooks.c
    ${CMAKE_CURRENT_LIST_DIR}/modhooks_operands.c
    ${CMAKE_CURRENT_LIST_DIR}/modhooks_compose.c)
  target_include_directories(quillon_modhooks PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(quillon_modhooks PUBLIC quillon_mods_api quillon_bridge_console quillon_bridge
    quillon_interp quillon_console)
endif()
