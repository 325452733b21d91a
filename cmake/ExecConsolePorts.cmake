# The execution core and the console core meet at two declared ports: exec
# reaches the console only through runtime/exec/console_link.h (implemented
# over the console's records by runtime/link/console_link.c, and
# runtime/link/bridge_console.c for the bridge's per-instruction view), the
# console reaches exec only through runtime/console/console_cpu.h. Fails
# naming every other source of either folder (subfolders too) that includes a
# header of the other.
# Arguments: -DSRC=<tree root>
cmake_minimum_required(VERSION 3.20)
if(NOT DEFINED SRC)
  message(FATAL_ERROR "ExecConsolePorts: SRC is not set")
endif()

set(exec_ports console_link.h console_link.c bridge_console.c)
set(console_ports console_cpu.h)
set(strays "")

# side: the folder scanned; other: the folder it may not include outside its ports.
function(scan side other ports)
  file(GLOB_RECURSE files RELATIVE "${SRC}" "${SRC}/runtime/${side}/*.c" "${SRC}/runtime/${side}/*.h"
    "${SRC}/runtime/${side}/*.cpp")
  foreach(f IN LISTS files)
    get_filename_component(name "${f}" NAME)
    if(name IN_LIST ports)
      continue()
    endif()
    file(STRINGS "${SRC}/${f}" hits REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"](runtime/|\\.\\./)${other}/")
    if(hits)
      list(APPEND strays "${f} includes runtime/${other}/")
    endif()
  endforeach()
  set(strays "${strays}" PARENT_SCOPE)
endfunction()

scan(exec console "${exec_ports}")
scan(console exec "${console_ports}")
if(strays)
  list(JOIN strays "\n  " text)
  message(FATAL_ERROR "outside the exec/console ports:\n  ${text}")
endif()
message(STATUS "exec and console meet only at their ports")
