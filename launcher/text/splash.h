/* The game's start-up splash: a small launcher window that shows the title
 * and the host's status text while the host works, until poll answers. */
#ifndef QUILLON_LAUNCHER_TEXT_SPLASH_H
#define QUILLON_LAUNCHER_TEXT_SPLASH_H

#include <stddef.h>

#include "launcher/record/launcher_model.h"

/* (user, cancel 0/1, status out, its size) -> 0 to go on, else the result. */
typedef int (*LauncherSplashPoll)(void* user, int cancel, char* status, size_t size);

/* -1 for a null poll, or when the window cannot open (poll is then asked
 * with cancel every 16 ms until it answers); else poll's answer. */
int run_startup_splash(const LauncherHostConfig* config, const char* title, LauncherSplashPoll poll, void* user);

#endif
