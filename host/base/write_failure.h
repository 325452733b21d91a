/* How a failed write of one of the user's files (settings, key bindings,
 * rom.cfg) is told: one line on stderr, also on the terminal the session log
 * took, and kept as the last such line for the launcher to show (all on
 * the main thread). */
#ifndef QUILLON_HOST_WRITE_FAILURE_H
#define QUILLON_HOST_WRITE_FAILURE_H

#ifdef __cplusplus
extern "C" {
#endif

/* The line (without its line end) is written and kept. */
void write_failure_tell(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
/* Tells that the settings file at path, which its reader could not take
 * whole (user_file_refuse), is not rewritten, and why. */
void write_failure_tell_unread(const char* path);
/* Why a write of path failed, as the line should give it: with no folder
 * to keep this user's files, a file in the working folder fails for the
 * reason the start gave (user_folder_problem), not for the missing file of
 * the removed folder it stands in; else user_file_status_text. */
const char* write_failure_reason(const char* path, int status, int err);
/* The last line told, "" when none was. */
const char* write_failure_last(void);
/* Forgets it (tests). */
void write_failure_clear(void);

#ifdef __cplusplus
}
#endif

#endif
