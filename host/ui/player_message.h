/* The one way a line the player must act on (a state saved, loaded or not,
 * a screenshot written or not, a write another copy refuses) reaches the
 * window: whole on the message line, or on the open save-state menu's
 * status line, where a toast would sit on the menu's title bar. */
#ifndef QUILLON_HOST_PLAYER_MESSAGE_H
#define QUILLON_HOST_PLAYER_MESSAGE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The line in the window only, for ms milliseconds (the message line's
 * 2,000 when 0 or negative); the caller has said it on the terminal. */
void player_message_show(const char* line, int32_t ms);
/* The line in the window only, below what the message line shows now (a
 * message at the start beside the one before it), the whole then shown for
 * ms milliseconds; on the open save-state menu's status line as above. */
void player_message_more(const char* line, int32_t ms);
/* The line on the terminal (stdout, and the player's terminal when the
 * session log took stdout), in the session log and in the window, for
 * 8 seconds. */
void player_tell(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

#ifdef __cplusplus
}
#endif

#endif
