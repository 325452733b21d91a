/* The door through which a host enters the launcher: one call runs it on
 * the caller's thread (the one owning SDL's video) and answers an entry code
 * with the game image to boot. */
#ifndef QUILLON_LAUNCHER_SHELL_ENTRY_H
#define QUILLON_LAUNCHER_SHELL_ENTRY_H

#include <stddef.h>

#include "launcher/launcher_outcome.h"
#include "launcher/record/launcher_model.h"

struct SDL_Window;

/* One launcher run: the netplay hand-off when RECOMP_NETPLAY_LAUNCH names a
 * launch record, else the window (the host's OpenGL window when given, else
 * one of its own), config.ini into the settings, the model, the theme and
 * the frame loop; the edited settings go back to the settings and
 * config.ini. The image to boot lands in output (untouched when its size is
 * 0). */
int run_launcher_window(SDL_Window* host_window, const char* title, LauncherSettings* settings,
                        LauncherHostConfig* host, const char* base_path, const char* game_image_path,
                        char* output, size_t output_size);
int run_launcher_standalone(const char* title, LauncherSettings* settings, LauncherHostConfig* host,
                            const char* base_path, const char* game_image_path, char* output, size_t output_size);
/* 2 at once for a null window. */
int run_launcher_in_window(SDL_Window* host_window, const char* title, LauncherSettings* settings,
                           LauncherHostConfig* host, const char* base_path, const char* game_image_path,
                           char* output, size_t output_size);

/* The netplay hand-off of a launch record at path: 0 on success, 1 on
 * failure (one stderr line each way, and the ".status" reply beside it). */
int launcher_netplay_handoff(const char* record_path, LauncherSettings* settings, const LauncherHostConfig* host,
                             const char* game_image_path, char* output, size_t output_size);

#endif
