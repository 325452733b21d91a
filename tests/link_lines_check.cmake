# cmake -DREPORT=<file> -P link_lines_check.cmake: fails naming every line of
# the report (see cmake/LinkLines.cmake).
file(READ "${REPORT}" report)
if(report)
  message(FATAL_ERROR "A project library named again on a link line:\n${report}")
endif()
