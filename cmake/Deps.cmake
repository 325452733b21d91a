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

# What the project's libraries link for ImGui (QUILLON_IMGUI). Where those
# libraries are shared (the Test build), ImGui is one shared object of its
# own: a static copy inside each would give each its own context and assert
# handler.
if(TARGET quillon::imgui)
  if(QUILLON_LIBRARY_KIND STREQUAL "SHARED")
    set(no_sources ${CMAKE_BINARY_DIR}/imgui_shared_no_sources.c)
    quillon_write_if_changed(${no_sources} "/* ImGui comes whole from its archive. */\n")
    add_library(quillon_imgui_shared SHARED ${no_sources})
    target_link_libraries(quillon_imgui_shared
      PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,quillon::imgui>"
      PUBLIC SDL3::SDL3 Freetype::Freetype ${CMAKE_DL_LIBS})
    foreach(p INCLUDE_DIRECTORIES COMPILE_DEFINITIONS)
      get_target_property(v quillon::imgui INTERFACE_${p})
      set_property(TARGET quillon_imgui_shared PROPERTY INTERFACE_${p} "${v}")
    endforeach()
    set(QUILLON_IMGUI quillon_imgui_shared)
  else()
    set(QUILLON_IMGUI quillon::imgui)
  endif()
endif()

if(NOT TARGET SDL3::SDL3 OR NOT TARGET quillon::imgui)
  message(WARNING "SDL3 or Dear ImGui not found: run scripts/setup.sh; "
                  "the parts that need them are left out of this build")
endif()
