# Colour emoji and country flags in launcher text.
if(TARGET quillon_launcher_emoji)
  set(emoji_dir ${CMAKE_CURRENT_LIST_DIR})
  # Sequences, runs, the pixel steps and the flag sheet, without a font.
  quillon_test(launcher_emoji_sequences_test
    SOURCES ${emoji_dir}/emoji_sequence_test.cpp ${emoji_dir}/emoji_raster_test.cpp ${emoji_dir}/flag_atlas_test.cpp
    LIBS quillon_launcher_emoji quillon_stb_image_write)
  # The colour font back end over Debian's colour emoji font.
  quillon_test(launcher_emoji_font_test SOURCES ${emoji_dir}/emoji_font_test.cpp
    LIBS quillon_launcher_emoji quillon_stb_image_write)
  # The back end is decided once per process: the "none" outcome has a
  # binary of its own, started with a plain font named.
  quillon_test(launcher_emoji_none_test SOURCES ${emoji_dir}/emoji_none_test.cpp
    LIBS quillon_launcher_emoji quillon_stb_image_write)
  quillon_fuzz(flag_atlas_fuzz SOURCES ${emoji_dir}/flag_atlas_fuzz.cpp LIBS quillon_launcher_emoji quillon_stb_image_write MAX_LEN 65536)
  quillon_bench(launcher_emoji_run_bench SOURCES ${emoji_dir}/emoji_run_bench.cpp LIBS quillon_launcher_emoji)
endif()
