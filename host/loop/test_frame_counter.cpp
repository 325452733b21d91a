/*
 * Registration hands activate to the mod runtime; activation zeroes the count and registers
 * count_field, which counts and writes.
 */
#include "host/loop/test_frame_counter.h"

#include <cstdio>
#include <cstdlib>

#include "mods/mod_runtime.h"

namespace {

unsigned g_fields = 0;

void count_field(void) {
  g_fields++;
  const char* path = std::getenv("QUILLON_TEST_FRAME_COUNT_FILE");
  if (!path || !path[0]) return;
  // Mode "w" truncates, so the file holds just the latest count; a failed open skips this write
  // and counting goes on.
  if (FILE* f = std::fopen(path, "w")) {
    std::fprintf(f, "%u\n", g_fields);
    std::fclose(f);
  }
}

void activate(void) {
  g_fields = 0;
  snes_mod_register_frame_callback(count_field);
}

}  // namespace

extern "C" void test_frame_counter_register(void) { snes_mod_register_activation_plugin("test.frame-counter", activate); }
