/* The launcher opened over a running game (titles whose descriptor sets
 * ingame_launcher): the guest stays frozen while it runs; closing it resumes
 * play with the edited settings applied, or restarts the program when a
 * change cannot be taken by a running game. */
#ifndef QUILLON_HOST_LOOP_INGAME_LAUNCHER_H
#define QUILLON_HOST_LOOP_INGAME_LAUNCHER_H

#include <stdbool.h>

#ifdef __cplusplus
extern "C" {
#endif

/* When the OpenLauncher command asked for it: runs the launcher and answers
 * true (the main loop then starts its pass again, or ends when stopped). */
bool ingame_launcher_step(void);

#ifdef __cplusplus
}
#endif

#endif
