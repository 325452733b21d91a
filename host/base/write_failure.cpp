#include "host/base/write_failure.h"

#include <cstdarg>
#include <cstdio>

#include "host/base/terminal.h"

namespace {

char g_last[1600];

}  // namespace

extern "C" {

void write_failure_tell(const char* fmt, ...) {
  char line[sizeof g_last];
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(line, sizeof line, fmt, args);
  va_end(args);
  terminal_warn(stderr, "%s\n", line);
  std::snprintf(g_last, sizeof g_last, "%s", line);
}

const char* write_failure_last(void) {
  return g_last;
}

void write_failure_clear(void) {
  g_last[0] = 0;
}

}  // extern "C"
