/* What still reaches the user's terminal once the session log has taken
 * stdout and stderr: the text the user asked for (the usage) goes to the
 * stdout the program was started with, and while an echo is open every line
 * written to stderr (start-up's warnings and errors) is also written to the
 * terminal that stderr was. Without a redirection all of this is plain
 * stdout and stderr. */
#ifndef QUILLON_HOST_TERMINAL_H
#define QUILLON_HOST_TERMINAL_H

#include <stdbool.h>
#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The session log, before it replaces a descriptor: keeps a copy of the
 * stdout it replaces (out_fd, -1 when stdout stays) and of the stderr it
 * replaces when that is a terminal (err_fd, -1 otherwise). */
void terminal_keep(int out_fd, int err_fd);
/* Forgets what terminal_keep kept (tests). */
void terminal_forget(void);

/* Puts the terminal kept for stdout (out) and for stderr (err) back on
 * descriptors 1 and 2, when one was kept; the echo then ends, stderr being
 * the terminal itself. True when a descriptor was put back. */
bool terminal_take_back(bool out, bool err);
/* The stdout the program was started with. */
FILE* terminal_stdout(void);
/* Whether stderr was a terminal that the session log replaced. */
bool terminal_echo_available(void);
/* Between begin and end everything written through stderr also goes to the
 * terminal. Pairs nest; both do nothing without a terminal to echo to. */
void terminal_echo_begin(void);
void terminal_echo_end(void);
/* One line for the terminal alone, when there is one to echo to (a copy of
 * something the log already has). */
void terminal_echo_line(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
/* The text as it is, for the terminal alone when there is one to echo to;
 * plain write(), so the crash handler can call it. */
void terminal_echo_text(const char* text);
/* fprintf to the stream, and the same text to the terminal when there is one
 * to echo to. */
void terminal_warn(FILE* stream, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

#ifdef __cplusplus
}
#endif

#endif
