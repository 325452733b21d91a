/* Where stdout and stderr go: on a terminal both are redirected into a
 * per-process session log unless console output is asked for. */
#ifndef QUILLON_HOST_SESSION_LOG_H
#define QUILLON_HOST_SESSION_LOG_H

#include <stdbool.h>
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

void session_log_open(const char* session_name, const char* title_prefix);
int session_log_create_file(const char* dir, char* out_path, size_t size);
bool fd_is_file_or_pipe(int fd);
/* Async-signal-safe, for SIGPIPE: a stdout or stderr left on a pipe whose
 * reader has gone is pointed at the session log (when the other stream
 * holds one), so the lines after the break are kept there. */
void session_log_take_broken_streams(void);
/* A write to the session log failed with err (a full disk, a file-size
 * limit, a device error, a stick pulled): the streams the log took go back
 * to the terminal they replaced, where one line says why, and the log is no
 * longer written. A broken pipe or an interrupted call leaves the log as it
 * is. True when the streams went back. */
bool session_log_write_failed(int err);

#ifdef __cplusplus
}
#endif

#endif
