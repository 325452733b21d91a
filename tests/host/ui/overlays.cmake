quillon_test(host_overlay_test
  SOURCES base/overlay_test.cpp
  LIBS quillon_host_base)
quillon_test(host_hud_test
  SOURCES ui/hud_test.cpp
  LIBS quillon_host_hud)
quillon_test(host_save_menu_test
  SOURCES ui/save_menu_test.cpp
  LIBS quillon_host_save_menu)
if(TARGET quillon_host_save_menu_host)
  quillon_test(host_hud_sdl_test
    SOURCES ui/hud_sdl_test.cpp
    LIBS quillon_host_save_menu_host)
endif()
if(TARGET quillon_host_save_menu_host)
  quillon_test(host_save_menu_host_test
    SOURCES ui/save_menu_host_test.cpp
    LIBS quillon_host_save_menu_host)
endif()

# Thumbnails lie beside the save states in the user's folder: the reader
# and the menu that draws them under libFuzzer.
quillon_fuzz(host_thumbnail_fuzz SOURCES ui/thumbnail_fuzz.cpp LIBS quillon_host_save_menu SECONDS 30 MAX_LEN 65536)

# The menu's session branches, over this test's own definitions of the
# netplay session interface.
quillon_test(host_save_menu_session_test
  SOURCES ui/save_menu_session_test.cpp
  LIBS quillon_host_save_menu)
set_tests_properties(host_save_menu_session_test PROPERTIES TIMEOUT 60)
