# SDL3 and Dear ImGui: the system's SDL3 or the copies scripts/setup.sh builds
# into .deps/prefix (already on CMAKE_PREFIX_PATH). Gives SDL3::SDL3 and
# quillon::imgui when present; a tree without them still configures, so the
# modules that need neither can be built before set-up has run.
find_package(SDL3 3.2 CONFIG QUIET)
if(NOT TARGET SDL3::SDL3)
  find_package(PkgConfig QUIET)
  if(PKG_CONFIG_FOUND)
    pkg_check_modules(QUILLON_SDL3 QUIET IMPORTED_TARGET sdl3>=3.2)
    if(QUILLON_SDL3_FOUND)
      add_library(SDL3::SDL3 ALIAS PkgConfig::QUILLON_SDL3)
    endif()
  endif()
endif()

if(TARGET SDL3::SDL3)
  find_package(quillon_imgui CONFIG QUIET)
endif()

if(NOT TARGET SDL3::SDL3 OR NOT TARGET quillon::imgui)
  message(WARNING "SDL3 or Dear ImGui not found: run scripts/setup.sh; "
                  "the parts that need them are left out of this build")
endif()
