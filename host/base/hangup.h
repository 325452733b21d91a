/* A closed terminal or a lost SSH session sends SIGHUP: the program ends as
 * on SIGTERM (the main loop's quit, then the battery save), rather than
 * dying on the spot with the session's saves unwritten. Output whose reader
 * has gone (`| head` that has ended, a pager quit) sends SIGPIPE: that ends
 * nothing; the write fails with EPIPE, the line is dropped there, the
 * stream's later lines go to the session log when the other stream holds
 * one, and the run, with its saves, goes on. */
#ifndef QUILLON_HOST_HANGUP_H
#define QUILLON_HOST_HANGUP_H

#ifdef __cplusplus
extern "C" {
#endif

/* Hands SIGHUP on to whatever handles SIGTERM at that moment (SDL's quit
 * request while it runs). A SIGHUP that was ignored when the program
 * started (nohup) stays ignored. */
void hangup_ends_like_terminate(void);
/* The first call of main: SIGPIPE ends nothing. It is caught by a handler
 * that does nothing rather than ignored, so the programs this one starts
 * (tools, dialogs, itself again) begin with the default as usual. A SIGPIPE
 * ignored by whoever started the program stays ignored. */
void closed_output_is_harmless(void);

#ifdef __cplusplus
}
#endif

#endif
