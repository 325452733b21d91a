/* A closed terminal or a lost SSH session sends SIGHUP, Ctrl+\ SIGQUIT, a
 * CPU time limit SIGXCPU; SIGUSR1, SIGUSR2, SIGIO, SIGPWR, SIGSTKFLT,
 * SIGVTALRM, SIGPROF and the real-time signals mean nothing else to the
 * program (the last three keep a handler a profiler or library set before
 * them): each ends it as SIGTERM does
 * (the main loop's quit, then the battery save), with a line naming the
 * signal, rather than dying on the spot with the session's saves unwritten.
 * Output whose reader has gone (`| head` that has ended, a pager quit) sends
 * SIGPIPE, and a write past the file-size limit (`ulimit -f`, systemd's
 * LimitFSIZE=) SIGXFSZ: neither ends anything. The write fails with EPIPE or
 * EFBIG and says so as any failed write does; after a broken pipe the
 * stream's later lines go to the session log when the other stream holds
 * one, and the run, with its saves, goes on. */
#ifndef QUILLON_HOST_HANGUP_H
#define QUILLON_HOST_HANGUP_H

#ifdef __cplusplus
extern "C" {
#endif

/* Hands those signals on to whatever handles SIGTERM at that moment (SDL's
 * quit request while it runs). One that was ignored when the program
 * started (nohup) stays ignored. */
void stop_signals_end_like_terminate(void);
/* The first calls of main: SIGPIPE and SIGXFSZ end nothing. They are
 * caught by handlers that do nothing rather than ignored, so the programs
 * this one starts (tools, dialogs, itself again) begin with the defaults as
 * usual. One ignored by whoever started the program stays ignored. */
void closed_output_is_harmless(void);
void file_size_limit_fails_writes(void);

#ifdef __cplusplus
}
#endif

#endif
