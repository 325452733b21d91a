/* A closed terminal or a lost SSH session sends SIGHUP: the program ends as
 * on SIGTERM (the main loop's quit, then the battery save), rather than
 * dying on the spot with the session's saves unwritten. */
#ifndef QUILLON_HOST_HANGUP_H
#define QUILLON_HOST_HANGUP_H

#ifdef __cplusplus
extern "C" {
#endif

/* Hands SIGHUP on to whatever handles SIGTERM at that moment (SDL's quit
 * request while it runs). A SIGHUP that was ignored when the program
 * started (nohup) stays ignored. */
void hangup_ends_like_terminate(void);

#ifdef __cplusplus
}
#endif

#endif
