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

# What a user sees of the menu: host-test driven through the virtual pad,
# its window read back under the GL fixture's Xvfb (tests/gpu defines the
# fixture after this folder; the names resolve when the build is generated).
# The session host defines the netplay session interface itself.
if(TARGET host-test AND TARGET quillon_gpu)
  add_executable(save-menu-e2e-host ui/save_menu_e2e_host.cpp ${QUILLON_HOST_TEST_SETUP_SOURCE})
  add_executable(save-menu-e2e-session-host ui/save_menu_e2e_host.cpp ${QUILLON_HOST_TEST_SETUP_SOURCE})
  target_compile_definitions(save-menu-e2e-session-host PRIVATE SAVE_MENU_E2E_SESSION)
  foreach(t save-menu-e2e-host save-menu-e2e-session-host)
    target_link_libraries(${t} PRIVATE ${QUILLON_HOST_TEST_LIBS} quillon_gl_fixture)
  endforeach()
  quillon_test(host_save_menu_e2e_test
    SOURCES ui/save_menu_e2e_test.cpp
    LIBS quillon_gl_fixture LABELS gl)
  add_dependencies(host_save_menu_e2e_test save-menu-e2e-host save-menu-e2e-session-host runahead_e2e)
  target_compile_definitions(host_save_menu_e2e_test PRIVATE
    SAVE_MENU_E2E_HOST="$<TARGET_FILE:save-menu-e2e-host>"
    SAVE_MENU_E2E_SESSION_HOST="$<TARGET_FILE:save-menu-e2e-session-host>"
    SAVE_MENU_E2E_IMAGE="${CMAKE_CURRENT_BINARY_DIR}/runahead_e2e.sfc")
  set_tests_properties(host_save_menu_e2e_test PROPERTIES TIMEOUT 60 ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
endif()
