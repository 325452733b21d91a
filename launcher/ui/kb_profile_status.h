/* The keyboard-profile page's launcher-wide status line (what became of the
 * last profile operation, shown for 3 seconds) and its cache of profile
 * names. The clock is ImGui's time; tests install their own. */
#ifndef QUILLON_LAUNCHER_UI_KB_PROFILE_STATUS_H
#define QUILLON_LAUNCHER_UI_KB_PROFILE_STATUS_H

#include <stdbool.h>
#include <stdint.h>

#include "input/keyboard_profiles.h"
#include "launcher/record/launcher_model.h"

#ifdef __cplusplus
extern "C" {
#endif

#define KB_PROFILE_CACHE_NAMES 64

typedef struct KbProfileStatus {
  char text[1600]; /* a failed write names its folder or file */
  uint8_t error;
  double expiry; /* seconds of the clock */
  int32_t load_result; /* non-zero: "Load from file" loaded keys */
  double load_expiry;
} KbProfileStatus;

typedef struct KbProfileCache {
  int32_t player; /* 0-based; -1 before the first refresh */
  uint32_t hash;  /* keyboard_binds_hash of that player's keys */
  uint8_t stale;
  KeyboardProfileName names[KB_PROFILE_CACHE_NAMES];
  int32_t count;
  KeyboardProfileName chosen;
  KeyboardProfileName current; /* the profile equal to the current keys */
} KbProfileCache;

typedef double (*KbProfileClockFn)(void);
/* Null restores ImGui's clock (0 without a GUI context). */
void kb_profile_clock_set(KbProfileClockFn clock);

KbProfileStatus* kb_profile_status(void);
KbProfileCache* kb_profile_cache(void);
/* kind 0 success ("%s: %s" of action and name), 1..5 the named refusals,
 * anything else a read or write failure: the reason the profile store gave
 * for a failed write (keyboard_profile_failure), else a line of its own. */
void kb_profile_status_set(int kind, const char* action, const char* name);
/* The result of a "Load from file" completion. */
void kb_profile_load_result_set(int loaded);
/* What the status draws now: its text (null once expired) and whether in
 * warn (else accent2); the same for the load result's line. */
const char* kb_profile_status_line(bool* warn);
const char* kb_profile_load_line(bool* warn);
const char* kb_profile_cache_find(const char* name);
void kb_profile_cache_refresh(const LauncherModel* model, int player);
/* Tests: the record and cache back to their start. */
void kb_profile_reset_for_test(void);

#ifdef __cplusplus
}
#endif

#ifdef __cplusplus
struct LauncherTheme;
void qvx_draw_kb_profile_status(const LauncherTheme* theme);
#endif

#endif
