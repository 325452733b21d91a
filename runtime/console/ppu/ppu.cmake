# The picture processor and its helpers.
add_library(quillon_ppu ${QUILLON_LIBRARY_KIND}
  ${CMAKE_CURRENT_LIST_DIR}/ppu.c
  ${CMAKE_CURRENT_LIST_DIR}/ppu_render.c
  ${CMAKE_CURRENT_LIST_DIR}/ppu_render_windows.c
  ${CMAKE_CURRENT_LIST_DIR}/ppu_render_bg.c
  ${CMAKE_CURRENT_LIST_DIR}/ppu_render_obj.c
  ${CMAKE_CURRENT_LIST_DIR}/ppu_reference.c
  ${CMAKE_CURRENT_LIST_DIR}/line_capture.c
  ${CMAKE_CURRENT_LIST_DIR}/line_capture_frame.c
  ${CMAKE_CURRENT_LIST_DIR}/line_capture_fit.c
  ${CMAKE_CURRENT_LIST_DIR}/line_capture_sample.c)
target_include_directories(quillon_ppu PUBLIC ${CMAKE_SOURCE_DIR})
# The line capture hashes VRAM snapshots with FNV-1a 64.
target_link_libraries(quillon_ppu PUBLIC quillon_state quillon_checksum m)

add_library(quillon_screen_profile ${QUILLON_LIBRARY_KIND} ${CMAKE_CURRENT_LIST_DIR}/ppu_screen_profile.c)
target_include_directories(quillon_screen_profile PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(quillon_screen_profile PUBLIC m)

# The PNG writer needs the checksum module's CRC-32.
if(TARGET quillon_checksum)
  add_library(quillon_png ${QUILLON_LIBRARY_KIND} ${CMAKE_CURRENT_LIST_DIR}/png_writer.c)
  target_include_directories(quillon_png PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(quillon_png PUBLIC quillon_checksum)
endif()
