/* What the rest of the program asks of netplay. This program has no netplay
 * session: no session is ever active and stalls are not reported. */
#ifndef QUILLON_LAUNCHER_NETPLAY_H
#define QUILLON_LAUNCHER_NETPLAY_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

int netplay_session_active(void);
/* A frame-time stall of the emulation thread, under a label. */
void netplay_note_stall(const char* label, uint32_t milliseconds);

#ifdef __cplusplus
}
#endif

#endif
