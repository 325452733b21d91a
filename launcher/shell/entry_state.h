/* The launcher entry's small process-wide services: boot-timing marks, the
 * in-game and hidden switches, the assets folder of a base path, the
 * command-line filter for hosts, the skip choice and the version text. The
 * relaunch path lives in launcher/record/launcher_relaunch.h. */
#ifndef QUILLON_LAUNCHER_SHELL_ENTRY_STATE_H
#define QUILLON_LAUNCHER_SHELL_ENTRY_STATE_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* One "[boot-timing]" line when PSX_LAUNCHER_BOOT_TIMING (else
 * KVT_BOOT_TIMING) is set and does not begin with "0"; decided once. */
void launcher_boot_mark(const char* label);
/* Tests: decide again at the next mark. */
void launcher_boot_timing_reset_for_test(void);

/* Over a running game: closing the window quits only video, gamepad and
 * sensor instead of all of SDL. */
void launcher_set_ingame_mode(bool on);
bool launcher_ingame_mode(void);
/* The launcher window starts hidden. */
void launcher_set_hidden(bool on);
bool launcher_hidden(void);

/* The assets folder of a base path: "<base>/assets" when that folder exists,
 * else the base without trailing separators. The length written, 0 (and an
 * empty destination) on failure. */
size_t launcher_assets_dir(const char* base, char* destination, size_t size);

/* Takes "--launcher" (1), "--no-launcher" and "--skip-launcher" (2) out of
 * argv up to a "--"; the last one wins; 0 when none was given. */
int parse_launcher_args(int* argc, char** argv);
/* True for choice 2, false for choice 1, else the default. */
bool launcher_should_skip(int choice, bool fallback);

/* At most 127 characters; null or empty clears it. */
void launcher_set_version_text(const char* text);
const char* launcher_version_text(void);

#ifdef __cplusplus
}
#endif

#endif
