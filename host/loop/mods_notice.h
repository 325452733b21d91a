/* Why the mod runtime did not start, in a user's words, and where the line
 * goes: always the session log, the terminal only when packages are
 * installed (without any, nobody asked for mods). */
#ifndef QUILLON_HOST_LOOP_MODS_NOTICE_H
#define QUILLON_HOST_LOOP_MODS_NOTICE_H

#include <stdbool.h>
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The reason: without an expected image digest, that the build was made
 * without it and how to build with it (the title's hint), or, for a program
 * without a hint, that it names no digest at all; otherwise the runtime's
 * error. */
void mods_unavailable_text(const char* error, const char* expected_sha256, const char* digest_hint, char* out,
                           size_t size);
/* Whether root/packages holds an installed package. */
bool mods_packages_installed(const char* root);
/* "mods: unavailable: <reason>" on stdout (the session log), and on the
 * terminal when packages are installed under root. */
void mods_unavailable_report(const char* reason, const char* root);

/* "mods: package set aside: <folder>: <reason>" for every package folder
 * the runtime could not load, then "mods: <line>" for each of the start's
 * notices (leftovers cleared, enabled features whose package is gone), on
 * stdout (the session log) and on the terminal: these need the user. */
void mods_set_aside_report(const struct RecompLauncherCModProvider* provider);

/* The message line for the features a start leaves out (the runtime's
 * lines, "enabled feature "F" of package "P" is left out of this run (see
 * the launcher's Mods view): REASON"), short enough for the four lines the
 * message line holds over the game's picture, so the reason shows:
 * "mods: "F" (P) left out: REASON", then " (and N more)". */
void mods_left_out_message(const char* lines, char* out, size_t size);

#ifdef __cplusplus
}
#endif

#endif
