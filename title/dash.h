/* Dash (the hero walks at step speed 2 while the dash button is held) and
 * battle fast-forward (two or three guest fields per shown picture on the
 * battle screen). Both read their settings from the environment on every
 * call. */
#ifndef QUILLON_TITLE_DASH_H
#define QUILLON_TITLE_DASH_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define DASH_STEP_SPEED 0x1928u
#define DASH_MOVE_BYTE 0x1926u
#define DASH_MAP_STATE 0x1991u

typedef struct DashCounters {
  uint64_t held_fields;
  uint64_t presses;
  uint64_t fast_steps;
  uint64_t left_alone;
  uint64_t row_streaming_steps;
  uint64_t fast_forward_fields;
} DashCounters;

extern DashCounters g_dash_counters;

/* The per-pass hook: runs between passes, never while guest fields run. */
void dash_field_step(void);
/* The store filter of the step speed byte. */
uint8_t dash_store_filter(uint32_t offset, uint8_t value);
/* Guest fields the next shown picture advances (1 to 3). */
int battle_speed_fields(void);

void dash_exit_report(void);
void battle_speed_exit_report(void);

/* Back to the state before the first pass (the filter counts as not installed). */
void dash_reset_for_test(void);

#ifdef __cplusplus
}
#endif

#endif
