# Test images are assembled at build time from the project's own 65816 and
# SPC700 sources with ca65/ld65; no image binary is kept in the repository.

find_program(CA65 ca65)
find_program(LD65 ld65)
find_package(Python3 COMPONENTS Interpreter)

# snes_test_image(<target> CONFIG <ld65 config> SOURCES <asm files...>
#                 [OUTPUT <file name>] [MAP lorom|hirom|none] [INCLUDES <dirs...>])
# Builds <file name> (default <target>.sfc) in the current binary dir and a
# target of the same name; the image's path is in the target property IMAGE.
function(snes_test_image target)
  cmake_parse_arguments(I "" "CONFIG;OUTPUT;MAP" "SOURCES;INCLUDES" ${ARGN})
  if(NOT CA65 OR NOT LD65)
    message(FATAL_ERROR "ca65/ld65 not found: run scripts/setup.sh")
  endif()
  if(NOT I_OUTPUT)
    set(I_OUTPUT ${target}.sfc)
  endif()
  set(objs)
  set(incflags)
  foreach(inc IN LISTS I_INCLUDES)
    list(APPEND incflags -I ${inc})
  endforeach()
  foreach(src IN LISTS I_SOURCES)
    get_filename_component(abs ${src} ABSOLUTE)
    get_filename_component(stem ${src} NAME_WE)
    set(obj ${CMAKE_CURRENT_BINARY_DIR}/${target}_${stem}.o)
    add_custom_command(OUTPUT ${obj}
      COMMAND ${CA65} ${incflags} -I ${CMAKE_CURRENT_SOURCE_DIR} --create-dep ${obj}.d -o ${obj} ${abs}
      DEPENDS ${abs}
      DEPFILE ${obj}.d
      COMMENT "ca65 ${src}")
    list(APPEND objs ${obj})
  endforeach()
  get_filename_component(cfg ${I_CONFIG} ABSOLUTE)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${I_OUTPUT})
  if(NOT I_MAP)
    set(I_MAP lorom)
  endif()
  set(fix)
  if(NOT I_MAP STREQUAL "none")
    set(fix COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/scripts/snes_checksum.py ${I_MAP} ${out})
  endif()
  add_custom_command(OUTPUT ${out}
    COMMAND ${LD65} -C ${cfg} -o ${out} ${objs}
    ${fix}
    DEPENDS ${objs} ${cfg}
    COMMENT "ld65 ${I_OUTPUT}")
  add_custom_target(${target} ALL DEPENDS ${out})
  set_target_properties(${target} PROPERTIES IMAGE ${out})
endfunction()
