# quillon_modhooks: mod hooks and operands over the interpreter bridge and
# the cartridge map, and the composed mod provider. Offered to the mod
# runtime; nothing else in the program calls them.
# The composition needs nothing but the provider table, so the mod runtime's
# tests link it alone.
add_library(quillon_modhooks_compose ${QUILLON_LIBRARY_KIND} ${CMAKE_CURRENT_LIST_DIR}/modhooks_compose.c)
target_include_directories(quillon_modhooks_compose PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(quillon_modhooks_compose PUBLIC quillon_mods_api)
if(TARGET quillon_bridge_console)
  add_library(quillon_modhooks ${QUILLON_LIBRARY_KIND}
    ${CMAKE_CURRENT_LIST_DIR}/modhooks.c
    ${CMAKE_CURRENT_LIST_DIR}/modhooks_operands.c)
  target_include_directories(quillon_modhooks PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(quillon_modhooks PUBLIC quillon_mods_api quillon_modhooks_compose quillon_bridge_console
    quillon_bridge quillon_interp quillon_console)
endif()
