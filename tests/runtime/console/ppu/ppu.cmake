quillon_test(ppu_registers_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/ppu_registers_test.cpp
  LIBS quillon_ppu)
quillon_test(ppu_differential_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/ppu_differential_test.cpp
  LIBS quillon_ppu)
quillon_test(ppu_render_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/ppu_render_test.cpp
  LIBS quillon_ppu)
if(TARGET quillon_png)
  target_link_libraries(ppu_render_test PRIVATE quillon_png)
  target_compile_definitions(ppu_render_test PRIVATE PPU_TEST_HAVE_PNG=1)
endif()
quillon_test(ppu_screen_profile_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/ppu_screen_profile_test.cpp
  LIBS quillon_ppu quillon_screen_profile)
quillon_bench(ppu_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/ppu_bench.cpp LIBS quillon_ppu)
if(TARGET quillon_png)
  quillon_test(png_writer_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/png_writer_test.cpp
    LIBS quillon_png)
endif()
quillon_test(ppu_env_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/ppu_env_test.cpp
  LIBS quillon_ppu)
quillon_test(ppu_widescreen_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/ppu_widescreen_test.cpp
  LIBS quillon_ppu)
quillon_test(ppu_sprite_rows_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/ppu_sprite_rows_test.cpp
  LIBS quillon_ppu)
quillon_test(ppu_sprite_sizes_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/ppu_sprite_sizes_test.cpp
  LIBS quillon_ppu)
quillon_test(ppu_mosaic_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/ppu_mosaic_test.cpp
  LIBS quillon_ppu)
quillon_test(ppu_hires_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/ppu_hires_test.cpp
  LIBS quillon_ppu)
quillon_test(ppu_row_cache_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/ppu_row_cache_test.cpp
  LIBS quillon_ppu)
quillon_test(line_capture_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/line_capture_test.cpp
  LIBS quillon_ppu)
quillon_test(line_history_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/line_history_test.cpp
  LIBS quillon_ppu)
quillon_bench(line_capture_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/line_capture_bench.cpp
  LIBS quillon_ppu)
