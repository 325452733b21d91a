/* A sound device that stops while the game plays (a sound server that
 * dies, a pipe whose reader left, a file-size limit on a file driver): SDL
 * says so once with an audio-device-removed event for the game's stream,
 * and goes on calling the stream at its pace into nothing, so the game
 * plays on silently. The main loop and the modal screens hand their events
 * here; the main loop says the line once, on the message line and in the
 * log. */
#ifndef QUILLON_HOST_LOOP_AUDIO_LOSS_H
#define QUILLON_HOST_LOOP_AUDIO_LOSS_H

#include <stdbool.h>

#ifdef __cplusplus
extern "C" {
#endif

union SDL_Event;

/* True when the event is the loss of the game's playback device (the
 * stream g_host holds); the line is then pending. */
bool audio_loss_event(const union SDL_Event* event);
/* The pending line, once; null when none is. */
const char* audio_loss_take(void);
/* Forgets a pending line (tests). */
void audio_loss_reset(void);

#ifdef __cplusplus
}
#endif

#endif
