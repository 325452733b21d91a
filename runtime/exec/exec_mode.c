/*
 * Tallies registered names and fall-backs in file statics and prints the registered names to
 * stderr once, so a name has to be registered before the first execution_mode call to appear in
 * that report.
 */
#include "runtime/exec/exec_mode.h"

#include <stdio.h>
#include <stdlib.h>

#define KEPT_NAMES 32

static uint8_t g_reported;
static uint32_t g_registered;
static const char* g_names[KEPT_NAMES];
static uint32_t g_fallbacks;

static int set_nonempty(const char* v) { return v && v[0]; }

int execution_mode(void) {
  if (g_reported) return 1;
  const char* mode = getenv("QUILLON_EXECUTION_MODE");
  const char* floor = getenv("QUILLON_FORCE_FLOOR");
  /* Any non-empty mode value ends the run, even "0", while a floor value passes when it is empty
     or begins with "0". */
  if (set_nonempty(mode) || (set_nonempty(floor) && floor[0] != '0')) {
    fprintf(stderr,
            "[execution_mode] runtime execution overrides are retired; build "
            "QUILLON_ENGINE_PATH=lle or qa-stop explicitly\n");
    exit(2);
  }
  fprintf(stderr,
          "[execution_mode] path=%s build_profile=%s debug_rings=%d interpreter_fallback=linked "
          "optimized=%s publishes=%s registered=%u\n",
          "hle", "quick", 0, "allowed", "optimized", (unsigned)g_registered);
  /* Names beyond the table are counted but not stored: with 40 registered, the report says 40 and
     lists 32. */
  uint32_t listed = g_registered < KEPT_NAMES ? g_registered : KEPT_NAMES;
  for (uint32_t i = 0; i < listed; i++)
    fprintf(stderr, "[execution_mode]   optimization[%u]=%s\n", (unsigned)i, g_names[i]);
  g_reported = 1;
  return 1;
}

uint32_t execution_mode_note_fallback(const char* name) {
  uint32_t n = ++g_fallbacks;
  /* Totals 1 to 8 are logged, then 256, 512 and so on; 9 to 255 are counted silently. */
  if (n <= 8 || n % 256 == 0)
    fprintf(stderr, "[execution_mode] FALLBACK to floor: %s (total %u)\n",
            name ? name : "(unnamed)", (unsigned)n);
  return n;
}

uint32_t execution_mode_fallback_count(void) { return g_fallbacks; }

void execution_mode_register(const char* name) {
  if (!name || !name[0]) return;
  if (g_registered < KEPT_NAMES) g_names[g_registered] = name;
  g_registered++;
  fprintf(stderr, "[execution_mode] registered optimization: %s\n", name);
}

uint32_t execution_mode_registered_count(void) { return g_registered; }

const char* execution_mode_qa_name(int mode) {
  switch (mode) {
    case 1: return "on";
    case 2: return "qa-stop";
    case 3: return "verify";
    case 4: return "auto";
    default: return "off";
  }
}
