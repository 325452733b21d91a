/* What the console fakes (console_fakes.c) answer and record, for the tests
 * to set and inspect. */
#ifndef QUILLON_TESTS_SUPPORT_CONSOLE_SEAM_LOG_H
#define QUILLON_TESTS_SUPPORT_CONSOLE_SEAM_LOG_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct ConsoleSeamLog {
  uint32_t wram_hook_calls;
  uint32_t interp_offset; /* what interp_access_offset answers when set */
  int interp_offset_set;
  int bridge_running;
  uint32_t mod_cart_ram;
  int32_t frame_number;   /* what runtime_frame_number answers */
  int runahead;           /* what runahead_active answers */
  int frame_thread;       /* what runtime_on_frame_thread answers */
  int speculative;        /* what speculative_run_active answers */
} ConsoleSeamLog;

ConsoleSeamLog* console_seam_log(void);
void console_seam_log_clear(void);

#ifdef __cplusplus
}
#endif

#endif
