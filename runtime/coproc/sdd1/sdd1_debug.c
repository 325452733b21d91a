/*
 * Looks up two environment variables, caching each answer in a function static where -1 means not
 * asked yet.
 */
#include "runtime/coproc/sdd1/sdd1_debug.h"

#include <stdlib.h>

int sdd1_debug_on(void) {
  static int on = -1;
  if (on < 0) on = getenv("QUILLON_SDD1_DEBUG") != NULL;
  return on;
}

int sdd1_mmc_map_on(void) {
  static int on = -1;
  if (on < 0) {
    const char* v = getenv("QUILLON_MMC_MAP");
    on = v && v[0] && v[0] != '0';
  }
  return on;
}
